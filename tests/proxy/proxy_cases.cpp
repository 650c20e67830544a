// The proxy's cases: each lays out a game folder of its own below the current directory (a host,
// the proxy and a stand-in game module), runs the host there once, and checks its report and
// the log on disk byte for byte. The programs are taken from the folder of this program. Ends
// with one timing run of the host and a line "N passed, N failed, N skipped".
//
// The cases whose log name is a symbolic link find their game folder planted by run_cases.sh (a
// Windows program under Wine cannot make a Unix link); where it is not there they are skipped.
// `proxy_cases --log-name` prints the log's name for it.
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "forwarded_exports.h"
#include "log_lines.h"
#include "test_files.h"

namespace {

const char kLogName[] = KIT_PROXY_LOG_NAME;
// What run_cases.sh plants beside the case folders: a file of the player's outside any game
// folder, and the name a dangling link leads to, which must not come to exist.
const char kOutsideFile[] = "outside-the-game.txt";
const char kNowhereFile[] = "nowhere-outside.txt";
// The file outside the game folder that the hard link case gives a second name in it.
const char kHardLinkedFile[] = "outside-the-game-linked.txt";
// A pattern for Matches, like the constants below: "#" accepts whatever decimal number the proxy
// logs there, so a line passes without pinning a value that may vary between runs.
const char kOpened[] = "Log opened (#)";
const char kLoadedAny[] = "LoadLibrary(\"VAVIra.dll\") -> #";
const char kProtectTrue[] = "VirtualProtect(...) -> true (#)";
const char kProtectFalse[] = "VirtualProtect(...) -> false (#)";
const char kReplacing[] = "Replacing string \"dark crusade\" with \"winter assault\" (#)";
// Only the start of a line. The cases append the text expected at the slot and then " (#)", so the
// logged text is checked byte for byte.
const char kNotReplacing[] = "NOT replacing string \"dark crusade\" with \"winter assault\"; ";
const char kNotReadable[] =
    "NOT replacing string \"dark crusade\" with \"winter assault\" as the memory is not readable "
    "(#)";
const char kClosing[] = "Log closing (#)";

enum class Module {
  kBoth,
  kNone,
  kWithoutOne,  // every export but the case's left_out
  kStdcall,
  kFastcall,
  kThiscall
};
// kSymbolicLink and kDanglingLink: the log's name is a symbolic link, planted, to the outside
// file or to a name that does not exist; kHardLink: the log's name is a second name of a file
// outside the game folder, made here.
enum class LogSetup { kNone, kEarlierLog, kFolder, kHeld, kSymbolicLink, kDanglingLink, kHardLink };
enum class Outcome { kPassed, kFailed, kSkipped };

struct Case {
  std::string name;
  const char* host;  // proxy_host, proxy_host_edge or proxy_host_bare (see proxy_host.cpp)
  std::string host_args;
  Module module;
  LogSetup log_setup;
  bool loads;
  // Expected log lines without their "\r\n". "#" stands for a decimal number; "{module}" and
  // "{NAME}" for the values the host reports of the game's module and of its export NAME.
  std::vector<std::string> log;
  std::string slot_after;  // hex of the 16 bytes after the load, or "unreadable"
  // proxy_host_code: the protection of its code page after the load, in hex; empty for any that
  // lets the code run. Its function must run after the load either way.
  std::string code_protection = "";
  const char* left_out = nullptr;  // Module::kWithoutOne: the export its stand-in lacks
};

// The proxy's exports, in the order it looks them up in the game's module and logs them.
#define KIT_CASES_EXPORT_NAME(name, ordinal) #name,
const char* const kExportNames[] = {KIT_PROXY_EXPORTS(KIT_CASES_EXPORT_NAME)};
#undef KIT_CASES_EXPORT_NAME

// Bytes are taken as unsigned char because a negative char would be widened with its sign: 0xEE
// would become ffffffee and be cut to "ff" by the three-byte buffer.
std::string Hex(const std::string& bytes) {
  std::string text;
  char digits[3];
  for (unsigned char byte : bytes) {
    snprintf(digits, sizeof digits, "%02x", byte);
    text += digits;
  }
  return text;
}

// The explicit size keeps zero bytes inside or at the end of a literal, which the constructor from
// a plain char pointer would drop.
std::string Bytes(const char* data, size_t size) { return std::string(data, size); }

// The 16 bytes of the slot: `text` and then filler.
std::string Slot(const std::string& text, char filler) {
  // resize pads or cuts to 16. "winter assault" with its zero takes 15 bytes and leaves one filler
  // byte, which reveals a write that runs past the text.
  std::string slot = text;
  slot.resize(16, filler);
  return slot;
}

// '#' matches one or more digits; everything else matches itself.
bool Matches(const std::string& pattern, const std::string& text) {
  // Walks both strings once without backtracking. A "#" takes the longest run of digits, so a
  // pattern must not put a digit or a second "#" directly after one: nothing would be left to
  // match it.
  size_t t = 0;
  for (size_t p = 0; p < pattern.size(); ++p) {
    if (pattern[p] == '#') {
      const size_t start = t;
      while (t < text.size() && text[t] >= '0' && text[t] <= '9') ++t;
      // At least one digit is required, so "(#)" matches "(0)" but not "()".
      if (t == start) return false;
    } else {
      if (t >= text.size() || text[t] != pattern[p]) return false;
      ++t;
    }
  }
  // Text left over after the pattern is a mismatch; without this test a line with extra characters
  // at its end would pass.
  return t == text.size();
}

std::string Replace(std::string text, const std::string& key, const std::string& value) {
  // The search resumes behind the inserted value, so a value that contains the key is not replaced
  // again. The key must not be empty, since an empty one is found at every position and the loop
  // would not end.
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
    text.replace(at, key.size(), value);
  return text;
}

bool Copy(const std::string& from, const std::string& to) {
  return CopyFileA(from.c_str(), to.c_str(), FALSE) != 0;
}

// Works depth first because RemoveDirectoryA only removes an empty folder. Results are not
// checked, and a folder that does not exist is simply passed over.
void RemoveTree(const std::string& folder) {
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = entry.cFileName;
      // These two entries name the folder itself and its parent; following them would recurse
      // without end or delete outside the case's folder.
      if (name == "." || name == "..") continue;
      const std::string path = folder + "\\" + name;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        // DeleteFileA refuses a read-only file, so the attributes are reset first.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
      }
    } while (FindNextFileA(search, &entry));
    // The search handle is closed before the folder is removed, because an open search keeps the
    // folder in use.
    FindClose(search);
  }
  RemoveDirectoryA(folder.c_str());
}

// Each host has this long; past it, it is stopped and its case fails.
constexpr DWORD kHostLimitMs = 60000;

// Runs a program and collects what it printed; false when it could not be run or ran past its
// limit (then *timed_out). The pipe is read only when it holds something, so a program that hangs
// without printing or ending cannot block the reader beyond the limit.
bool Run(const std::string& command, const std::string& folder, std::string* output,
         DWORD* exit_code, bool* timed_out = nullptr) {
  if (timed_out != nullptr) *timed_out = false;
  // TRUE makes both pipe ends inheritable, which the child needs for its output handles. The read
  // end is then taken back out of inheritance, so the child receives just the write end.
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE read_end, write_end;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return false;
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write_end;
  startup.hStdError = write_end;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process;
  // CreateProcessA takes a non-const command line, so the command is copied into a writable buffer
  // with its own closing zero.
  std::vector<char> line(command.begin(), command.end());
  line.push_back('\0');
  const BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      folder.c_str(), &startup, &process);
  // The parent's copy of the write end must go. While it stays open the pipe keeps a writer, and
  // PeekNamedPipe would not report it as broken once the child has closed its own.
  CloseHandle(write_end);
  if (!started) {
    CloseHandle(read_end);
    return false;
  }
  // The elapsed time is an unsigned difference, so it stays right even when the tick count wraps
  // to zero during the run.
  const DWORD start = GetTickCount();
  bool ended = false, late = false;
  char buffer[4096];
  for (;;) {
    DWORD waiting = 0;
    const bool open = PeekNamedPipe(read_end, nullptr, 0, nullptr, &waiting, nullptr) != 0;
    if (open && waiting > 0) {
      DWORD got = 0;
      if (!ReadFile(read_end, buffer, waiting < sizeof buffer ? waiting : sizeof buffer, &got,
                    nullptr) ||
          got == 0)
        break;
      output->append(buffer, got);
      // Pending output is drained before any waiting, so a host that prints more than the pipe
      // holds is not left blocked on a full pipe.
      continue;
    }
    if (!open || ended) break;  // the pipe is closed, or empty after the end
    // Once the end is seen, the loop goes round again instead of stopping, to collect what the
    // host printed between the last look at the pipe and its exit. The 20 ms wait also paces the
    // polling.
    ended = WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0;
    if (!ended && GetTickCount() - start > kHostLimitMs) {
      late = true;
      break;
    }
  }
  CloseHandle(read_end);
  if (late) {
    TerminateProcess(process.hProcess, 1);
    // Termination completes asynchronously. Waiting lets the process really end before its exit
    // code is read and its handles are closed.
    WaitForSingleObject(process.hProcess, 5000);
  }
  GetExitCodeProcess(process.hProcess, exit_code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (timed_out != nullptr) *timed_out = late;
  return !late;
}

// Turns the "key value" lines into a map, splitting at the first space, so a value may hold
// spaces. A key that occurs several times, such as "call", has its values joined with "|".
std::map<std::string, std::string> ParseReport(const std::string& output) {
  std::map<std::string, std::string> report;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    // A last line without a line end still counts, as when the host stops in the middle of its
    // report.
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(start, end - start);
    // The host's standard output is in text mode on Windows and ends lines with CR LF, so the CR
    // is removed here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t space = line.find(' ');
    if (space == std::string::npos) {
      report[line] = "";
    } else {
      // Relies on the right side being evaluated before report[...] creates the key, which C++17
      // guarantees for +=. The first value then gets no leading "|": values "a" and "b" give
      // "a|b".
      report[line.substr(0, space)] +=
          (report.count(line.substr(0, space)) ? "|" : "") + line.substr(space + 1);
    }
    start = end + 1;
  }
  return report;
}

// The folder of bin/ that holds the case's stand-in VAVIra.dll; empty for none.
std::string ModuleFolder(const Case& test) {
  switch (test.module) {
    case Module::kBoth:
      return "stand_in";
    case Module::kWithoutOne:
      return std::string("stand_in_without_") + test.left_out;
    case Module::kStdcall:
      return "stand_in_stdcall";
    case Module::kFastcall:
      return "stand_in_fastcall";
    case Module::kThiscall:
      return "stand_in_thiscall";
    case Module::kNone:
      break;
  }
  return std::string();
}

class Checker {
 public:
  explicit Checker(const char* name) : name_(name) {}
  void Expect(bool ok, const std::string& what) {
    if (!ok) failures_.push_back(what);
  }
  Outcome Report() const {
    printf("%s %s\n", failures_.empty() ? "PASS" : "FAIL", name_);
    for (const std::string& failure : failures_) printf("    %s\n", failure.c_str());
    return failures_.empty() ? Outcome::kPassed : Outcome::kFailed;
  }
  Outcome Skip(const std::string& reason) const {
    printf("SKIP %s (%s)\n", name_, reason.c_str());
    return Outcome::kSkipped;
  }

 private:
  const char* name_;
  std::vector<std::string> failures_;
};

// Compares the log on disk with the expected lines: each ends in exactly CR LF.
void CheckLog(Checker& check, const std::string& bytes, std::vector<std::string> expected,
              const std::map<std::string, std::string>& report) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      check.Expect(false, "log ends without CR LF: " + bytes.substr(start));
      return;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  check.Expect(lines.size() == expected.size(), "log has " + std::to_string(lines.size()) +
                                                    " lines, expected " +
                                                    std::to_string(expected.size()));
  for (size_t i = 0; i < lines.size() && i < expected.size(); ++i) {
    std::string pattern = expected[i];
    const auto module = report.find("game-module");
    pattern = Replace(pattern, "{module}", module == report.end() ? "?" : module->second);
    for (const char* name : kExportNames) {
      const auto value = report.find(std::string("game-export-") + name);
      pattern = Replace(pattern, std::string("{") + name + "}",
                        value == report.end() ? "?" : value->second);
    }
    check.Expect(lines[i].find('\r') == std::string::npos,
                 "log line " + std::to_string(i + 1) + " holds a stray carriage return");
    check.Expect(Matches(pattern, lines[i]), "log line " + std::to_string(i + 1) + ": \"" +
                                                 lines[i].substr(0, 200) + "\", expected \"" +
                                                 pattern.substr(0, 200) + "\"");
  }
}

// The file's identity (volume and index), to tell whether two names lead to one file.
bool FileIdentity(const std::string& path, std::string* identity) {
  const HANDLE file =
      CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information;
  const bool known = GetFileInformationByHandle(file, &information) != 0;
  CloseHandle(file);
  *identity = std::to_string(information.dwVolumeSerialNumber) + ":" +
              std::to_string(information.nFileIndexHigh) + ":" +
              std::to_string(information.nFileIndexLow);
  return known;
}

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

Outcome RunCase(const Case& test, const std::string& bin, const std::string& root) {
  Checker check(test.name.c_str());
  const std::string folder = root + "\\" + test.name;
  const std::string log_path = folder + "\\" + kLogName;
  const std::string outside_path =
      root + "\\" + (test.log_setup == LogSetup::kHardLink ? kHardLinkedFile : kOutsideFile);
  const std::string nowhere_path = root + "\\" + kNowhereFile;
  const bool planted =
      test.log_setup == LogSetup::kSymbolicLink || test.log_setup == LogSetup::kDanglingLink;
  std::string outside_before, outside_identity;
  if (planted) {
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
      return check.Skip("no symbolic link planted: run_cases.sh makes it where ln -s can");
    // The planted name must lead where it should, or the case would prove nothing.
    std::string log_identity;
    if (test.log_setup == LogSetup::kSymbolicLink) {
      check.Expect(test_files::ReadBytes(outside_path, &outside_before) &&
                       !outside_before.empty() && FileIdentity(outside_path, &outside_identity) &&
                       FileIdentity(log_path, &log_identity) && log_identity == outside_identity,
                   "the planted log name does not lead to " + outside_path);
    } else {
      check.Expect(!Exists(log_path) && !Exists(nowhere_path),
                   "the planted dangling link leads to a file that is there");
    }
  } else {
    RemoveTree(folder);
    CreateDirectoryA(folder.c_str(), nullptr);
  }
  if (test.log_setup == LogSetup::kHardLink) {
    outside_before = "a file of the player, outside the game folder\r\n";
    DeleteFileA(outside_path.c_str());
    if (!test_files::WriteBytes(outside_path, outside_before)) {
      check.Expect(false, "could not write " + outside_path);
      return check.Report();
    }
    if (!CreateHardLinkA(log_path.c_str(), outside_path.c_str(), nullptr)) {
      return check.Skip("this file system makes no hard link (error " +
                        std::to_string(GetLastError()) + ")");
    }
    check.Expect(FileIdentity(outside_path, &outside_identity), "no identity of " + outside_path);
  }
  const std::string host = std::string(test.host) + ".exe";
  bool ready = Copy(bin + "\\" + host, folder + "\\" + host) &&
               Copy(bin + "\\Ostrel_Dll.dll", folder + "\\Ostrel_Dll.dll");
  const std::string module = ModuleFolder(test);
  if (!module.empty())
    ready = ready && Copy(bin + "\\" + module + "\\VAVIra.dll", folder + "\\VAVIra.dll");
  const std::string earlier_log =
      "an earlier run's log, longer than the new one so that leftovers would show\r\n" +
      std::string(2000, '=') + "\r\n";
  if (test.log_setup == LogSetup::kEarlierLog)
    ready = ready && test_files::WriteBytes(log_path, earlier_log);
  if (test.log_setup == LogSetup::kFolder)
    ready = ready && CreateDirectoryA(log_path.c_str(), nullptr);
  check.Expect(ready, "could not lay out the game folder");

  std::string output;
  DWORD exit_code = 0;
  const std::string command = "\"" + folder + "\\" + host + "\" " + test.host_args +
                              (test.log_setup == LogSetup::kHeld ? " --hold-log" : "");
  bool timed_out = false;
  const bool ran = ready && Run(command, folder, &output, &exit_code, &timed_out);
  if (timed_out) {
    check.Expect(false, "host ran past its limit of " + std::to_string(kHostLimitMs / 1000) +
                            " s and was stopped; it printed: " + output);
    return check.Report();
  }
  if (!ran || exit_code != 0) {
    check.Expect(false, "host did not run to its end (exit code " + std::to_string(exit_code) +
                            "): " + output);
    return check.Report();
  }
  auto report = ParseReport(output);
  check.Expect(report.count("done") == 1, "host report incomplete");
  // The stand-in offers every export of the proxy's list but the one its case leaves out: a
  // function missing there is named, not left to show as a refused load.
  for (const char* name : kExportNames) {
    if (test.module == Module::kNone) break;
    const bool left_out = test.left_out != nullptr && std::string(test.left_out) == name;
    const std::string& address = report["game-export-" + std::string(name)];
    check.Expect((address == "0") == left_out,
                 "the stand-in " + module + "\\VAVIra.dll " +
                     (left_out ? "exports " : "does not export ") + name +
                     " (tests/proxy/stand_in_module.cpp makes one function an export of "
                     "proxy/forwarded_exports.h)");
  }

  check.Expect(report["load"].rfind(test.loads ? "1 " : "0 ", 0) == 0,
               "load " + report["load"] + ", expected " + (test.loads ? "1" : "0"));
  check.Expect(report["slot"] == test.slot_after,
               "slot " + report["slot"] + ", expected " + test.slot_after);

  if (test.loads) {
    const std::string calls = report["call"];
    bool calls_ok = calls.find("FAIL") == std::string::npos;
#define KIT_CALLED_EXPORT(name, ordinal)                                      \
  calls_ok = calls_ok && calls.find(#name " name ok") != std::string::npos && \
             calls.find(#name " ordinal ok") != std::string::npos;
    KIT_PROXY_EXPORTS(KIT_CALLED_EXPORT)
#undef KIT_CALLED_EXPORT
    check.Expect(calls_ok, "calls: " + calls);
    check.Expect(report["log-after-detach"] == "unchanged",
                 "log after detach: " + report["log-after-detach"]);
    check.Expect(report["game-module-after-free"] != "0" &&
                     report["game-module-after-free"] == report["game-module"],
                 "game module released at detach");
  } else {
    check.Expect(report.count("call") == 0, "calls made after a refused load");
    check.Expect(report["game-module-after-load"] == "0",
                 "game module still loaded after the refused load");
  }

  if (std::string(test.host) == "proxy_host_code") {
    const std::string& protection = report["code-page-protect"];
    const unsigned long protect = strtoul(protection.c_str(), nullptr, 16);
    check.Expect((protect & (PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE |
                             PAGE_EXECUTE_WRITECOPY)) != 0,
                 "code page protection " + protection + ", expected an executable one");
    check.Expect(test.code_protection.empty() || protection == test.code_protection,
                 "code page protection " + protection + ", expected " + test.code_protection);
    check.Expect(report["code-call"] == "600dc0de",
                 "code on the text's page returned " + report["code-call"] + ", expected 600dc0de");
  }

  std::string log;
  const bool log_exists = test_files::ReadBytes(log_path, &log);
  if (test.log_setup == LogSetup::kSymbolicLink || test.log_setup == LogSetup::kHardLink) {
    std::string outside_after, identity_after;
    check.Expect(
        test_files::ReadBytes(outside_path, &outside_after) && outside_after == outside_before,
        "the file outside the game folder was rewritten: " + Hex(outside_after.substr(0, 64)));
    check.Expect(FileIdentity(log_path, &identity_after) && identity_after == outside_identity,
                 "the log's name no longer leads to the outside file");
  }
  switch (test.log_setup) {
    case LogSetup::kFolder: {
      const DWORD attributes = GetFileAttributesA(log_path.c_str());
      check.Expect(
          attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
          "the folder in the log's place is gone");
      break;
    }
    case LogSetup::kHeld:
      check.Expect(log_exists && log.empty(), "held log written: " + Hex(log.substr(0, 64)));
      break;
    case LogSetup::kDanglingLink:
      check.Expect(!Exists(nowhere_path), "the dangling link's target was made: " + nowhere_path);
      check.Expect(!log_exists, "a log was written through the dangling link");
      break;
    case LogSetup::kSymbolicLink:
    case LogSetup::kHardLink:
      break;  // checked above: the file the name leads to kept its bytes
    default:
      check.Expect(log_exists, "no log");
      CheckLog(check, log, test.log, report);
  }
  return check.Report();
}

std::vector<Case> Cases() {
  const std::string dark = Bytes("dark crusade", 13);
  const std::string winter = Bytes("winter assault", 15);
  const std::string game_loaded = "LoadLibrary(\"VAVIra.dll\") -> {module} (#)";
  // The lookup of each export in the game's module: found, or (left_out) not.
  auto looked_up = [&](const char* left_out) {
    std::vector<std::string> lines = {kOpened, game_loaded};
    for (const char* name : kExportNames) {
      const std::string call = std::string("GetProcAddress(hRelicDLL, \"") + name + "\") -> ";
      const bool missing = left_out != nullptr && std::string(left_out) == name;
      lines.push_back(call +
                      (missing ? std::string("0 (127)") : "{" + std::string(name) + "} (#)"));
    }
    return lines;
  };
  auto attached = [&](std::vector<std::string> tail) {
    std::vector<std::string> lines = looked_up(nullptr);
    lines.insert(lines.end(), tail.begin(), tail.end());
    return lines;
  };
  const std::string replaced_slot = Hex(Slot(winter, '\xEE'));
  const std::string dark_slot = Slot(dark, '\xEE');
  const std::string slot_arg = " --slot " + Hex(dark_slot);
  // In proxy_host_edge the text runs on to the end of the image, past which nothing is mapped.
  const std::string unterminated =
      std::string("dark crusade") + std::string(0x642000 - 0x641D04 - 12, 'Q');

  std::vector<Case> cases = {
      {"replaced", "proxy_host", slot_arg, Module::kBoth, LogSetup::kEarlierLog, true,
       attached({kProtectTrue, kReplacing, kClosing}), replaced_slot},
      {"text_differs", "proxy_host", " --slot " + Hex(Slot(Bytes("dark crusades", 14), '\xEE')),
       Module::kBoth, LogSetup::kNone, true,
       attached({kProtectTrue, std::string(kNotReplacing) + "dark crusades (#)", kClosing}),
       Hex(Slot(Bytes("dark crusades", 14), '\xEE'))},
      {"text_without_zero", "proxy_host", " --slot " + Hex(Bytes("dark crusadeX\0", 14)),
       Module::kBoth, LogSetup::kNone, true,
       attached({kProtectTrue, std::string(kNotReplacing) + "dark crusadeX (#)", kClosing}),
       Hex(Slot(Bytes("dark crusadeX", 13), '\0'))},
      {"already_replaced", "proxy_host", " --slot " + Hex(Slot(winter, '\xEE')), Module::kBoth,
       LogSetup::kNone, true,
       attached({kProtectTrue, std::string(kNotReplacing) + "winter assault (#)", kClosing}),
       replaced_slot},
      {"empty_slot", "proxy_host", "", Module::kBoth, LogSetup::kNone, true,
       attached({kProtectTrue, std::string(kNotReplacing) + " (#)", kClosing}),
       Hex(std::string(16, '\0'))},
      {"module_not_found",
       "proxy_host",
       slot_arg,
       Module::kNone,
       LogSetup::kEarlierLog,
       false,
       {kOpened, "LoadLibrary(\"VAVIra.dll\") -> 0 (126)", "Log closing as library not found (#)"},
       Hex(dark_slot)},
      {"log_name_is_folder",
       "proxy_host",
       slot_arg,
       Module::kBoth,
       LogSetup::kFolder,
       true,
       {},
       replaced_slot},
      {"log_held_by_another",
       "proxy_host",
       slot_arg,
       Module::kBoth,
       LogSetup::kHeld,
       true,
       {},
       replaced_slot},
      // The log's name leads to a file outside the game folder: no log, the rest as ever.
      {"log_name_is_link",
       "proxy_host",
       slot_arg,
       Module::kBoth,
       LogSetup::kSymbolicLink,
       true,
       {},
       replaced_slot},
      {"log_name_is_dangling_link",
       "proxy_host",
       slot_arg,
       Module::kBoth,
       LogSetup::kDanglingLink,
       true,
       {},
       replaced_slot},
      {"log_name_is_hard_link",
       "proxy_host",
       slot_arg,
       Module::kBoth,
       LogSetup::kHardLink,
       true,
       {},
       replaced_slot},
      {"text_to_end_of_memory", "proxy_host_edge", " --fill 51 --slot " + Hex("dark crusade"),
       Module::kBoth, LogSetup::kNone, true,
       attached({kProtectTrue, std::string(kNotReplacing) + unterminated + " (#)", kClosing}),
       Hex(Slot("dark crusade", 'Q'))},
      {"nothing_mapped", "proxy_host_bare", "", Module::kBoth, LogSetup::kNone, true,
       attached({kProtectFalse, kNotReadable, kClosing}), "unreadable"},
      // The text on a page of code: it stays executable, and read-only again (0x20,
      // PAGE_EXECUTE_READ) where nothing was written.
      {"replaced_on_code_page", "proxy_host_code", slot_arg, Module::kBoth, LogSetup::kNone, true,
       attached({kProtectTrue, kReplacing, kClosing}), replaced_slot},
      {"text_differs_on_code_page", "proxy_host_code",
       " --slot " + Hex(Slot(Bytes("dark crusades", 14), '\xCC')), Module::kBoth, LogSetup::kNone,
       true, attached({kProtectTrue, std::string(kNotReplacing) + "dark crusades (#)", kClosing}),
       Hex(Slot(Bytes("dark crusades", 14), '\xCC')), "20"},
  };
  // A game module without one of the exports: the proxy names it and refuses the load.
  for (const char* name : kExportNames) {
    std::vector<std::string> lines = looked_up(name);
    lines.push_back("Log closing as functions not found (#)");
    Case without = {std::string("without_") + name,
                    "proxy_host",
                    slot_arg,
                    Module::kWithoutOne,
                    LogSetup::kNone,
                    false,
                    lines,
                    Hex(dark_slot)};
    without.left_out = name;
    cases.push_back(without);
  }
#if defined(__i386__)
  // The exports forward whatever the convention: the stand-ins' functions take their arguments
  // as __stdcall, __fastcall and __thiscall too.
  const std::pair<const char*, Module> conventions[] = {{"stdcall", Module::kStdcall},
                                                        {"fastcall", Module::kFastcall},
                                                        {"thiscall", Module::kThiscall}};
  for (const auto& convention : conventions) {
    cases.push_back({convention.first, "proxy_host", slot_arg + " --convention " + convention.first,
                     convention.second, LogSetup::kNone, true,
                     attached({kProtectTrue, kReplacing, kClosing}), replaced_slot});
  }
#endif
  return cases;
}

// The guide tells players that nothing needs setting for the proxy under Wine or Proton: these
// cases load it as the game does, so they show that only while Wine's overrides name neither
// the proxy nor the game's module (the launcher's default names only Wine's own helpers).
bool WithoutOverridesOfTheModules() {
  char value[4096] = "";
  const DWORD length = GetEnvironmentVariableA("WINEDLLOVERRIDES", value, sizeof(value));
  std::string overrides(value, length < sizeof(value) ? length : 0);
  for (char& c : overrides) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  const bool without = overrides.find("ostrel") == std::string::npos &&
                       overrides.find("vavira") == std::string::npos;
  printf("%s loads_without_overrides (WINEDLLOVERRIDES=%s)\n", without ? "PASS" : "FAIL",
         length == 0 ? "unset" : value);
  return without;
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IONBF, 0);
  if (argc == 2 && strcmp(argv[1], "--log-name") == 0) {
    printf("%s\n", kLogName);
    return 0;
  }
  char bin[MAX_PATH], root[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, bin, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 2;
  *strrchr(bin, '\\') = '\0';
  if (GetCurrentDirectoryA(MAX_PATH, root) == 0) return 2;

  int passed = 0, failed = 0, skipped = 0;
  (WithoutOverridesOfTheModules() ? passed : failed)++;
  for (const Case& test : Cases()) {
    switch (RunCase(test, bin, root)) {
      case Outcome::kPassed:
        ++passed;
        break;
      case Outcome::kFailed:
        ++failed;
        break;
      case Outcome::kSkipped:
        ++skipped;
        break;
    }
  }

  // One run of the host that times loads and calls; its figures are reported, not judged.
  const std::string folder = std::string(root) + "\\timing";
  RemoveTree(folder);
  CreateDirectoryA(folder.c_str(), nullptr);
  Copy(std::string(bin) + "\\proxy_host.exe", folder + "\\proxy_host.exe");
  Copy(std::string(bin) + "\\Ostrel_Dll.dll", folder + "\\Ostrel_Dll.dll");
  Copy(std::string(bin) + "\\stand_in\\VAVIra.dll", folder + "\\VAVIra.dll");
  std::string output;
  DWORD exit_code = 0;
  const std::string command =
      "\"" + folder + "\\proxy_host.exe\" --measure --slot " + Hex(std::string("dark crusade", 13));
  if (Run(command, folder, &output, &exit_code) && exit_code == 0) {
    printf("%s", output.c_str());
  } else {
    printf("timing run failed (%lu): %s\n", exit_code, output.c_str());
  }

  if (passed + failed == 0) {
    printf("FAIL no case ran\n");
    ++failed;
  }
  printf("%d passed, %d failed, %d skipped\n", passed, failed, skipped);
  return failed == 0 ? 0 : 1;
}
