/*
 * Examines a game folder through a fixed series of checks and reports a verdict, a message and
 * optional details for each. RunDoctor walks the list from DoctorChecks, hands the same folder to
 * each check, prints text as it goes or one JSON object at the end, and derives the exit status
 * from the worst verdict. ModuleCheck serves both libraries, and SettingsFileCheck both settings
 * files. ProxyLog reads the proxy's log through ExplainLogLine, which knows a line by its opening
 * words. Verdicts are compared and passed to std::max, so the enumerators must rise from kOk
 * through kWarning to kFault.
 */
#include "doctor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>

#include "check.h"
#include "commands.h"
#include "doctor_version.h"
#include "files.h"
#include "levels.h"
#include "pe_file.h"
#ifdef _WIN32
#include "text.h"
#include "virtual_store.h"
#endif

namespace {

// Values from the PE file header: the machine type for 32-bit x86 and, below it, the
// characteristics bit that marks a library.
constexpr std::uint16_t kMachineI386 = 0x014C;
constexpr std::uint16_t kFileIsDll = 0x2000;

DoctorResult Result(const char* name, Verdict verdict, const std::string& message) {
  DoctorResult result;
  result.name = name;
  result.verdict = verdict;
  result.message = message;
  return result;
}

// role completes the sentence about the editor's "File error!" message, so it must read on from
// there, as in "at start and shows its own values".
DoctorResult SettingsFileCheck(const char* name, const std::string& game_dir, const char* relative,
                               const char* role) {
  const std::string file = files::Join(game_dir, relative);
  if (!files::Exists(file)) {
    return Result(name, Verdict::kFault,
                  std::string(relative) + " is missing: the editor shows \"File error!\" " + role +
                      ". Copy the file from the kit's Core folder.");
  }
  const std::vector<Finding> findings = CheckFile(file);
  const int status = CheckStatus(findings);
  DoctorResult result;
  // verdict is set only in the else branch, so a clean file relies on the default that
  // DoctorResult gives it.
  result.name = name;
  if (status == 0) {
    result.message = std::string(relative) + " reads without errors";
  } else {
    // Status 2 means that the file does not read completely and is a fault; any other nonzero
    // status is a warning. Findings are listed as details only in these two cases.
    result.verdict = status == 2 ? Verdict::kFault : Verdict::kWarning;
    result.message = std::string(relative) +
                     (status == 2 ? " does not read completely" : " reads, with remarks") +
                     ": run \"aiconfig check " + file + "\"" +
                     (status == 2 ? ", or \"aiconfig reset\" to write the defaults" : "");
    for (const Finding& finding : findings) result.details.push_back(FormatFinding(file, finding));
  }
  return result;
}

DoctorResult SettingsFile(const std::string& game_dir) {
  return SettingsFileCheck("settings-file", game_dir, "Core/AIConfig.ai",
                           "at start and shows its own values");
}

DoctorResult DefaultsFile(const std::string& game_dir) {
  return SettingsFileCheck("defaults-file", game_dir, "Core/AIDefaultConfig.ai",
                           "on Reset and keeps the values shown");
}

// Goes from the outside in: the folder exists, the folder can be written, then the file can be
// written. The first obstacle is the one reported, since the later tests mean little until it is
// gone.
DoctorResult CoreWritable(const std::string& game_dir) {
  const std::string core = files::Join(game_dir, "Core");
  if (!files::IsDirectory(core)) {
    return Result("core-writable", Verdict::kFault,
                  "the Core folder is missing: Apply and OK cannot save (\"File error!\"). Copy "
                  "the kit's Core folder into the game folder.");
  }
  if (!files::IsWritableFolder(core)) {
    return Result("core-writable", Verdict::kFault,
                  "the Core folder cannot be written: Apply and OK fail with \"File error!\". "
                  "Allow your user to write the folder, or move the game out of a protected "
                  "folder.");
  }
  const std::string file = files::Join(core, "AIConfig.ai");
  // A missing AIConfig.ai passes here, because a save can create it in a writable folder;
  // SettingsFile reports its absence.
  if (files::Exists(file) && !files::IsWritableFile(file)) {
    return Result("core-writable", Verdict::kFault,
                  "Core/AIConfig.ai is read-only: Apply and OK fail with \"File error!\". Clear "
                  "its read-only mark.");
  }
  return Result("core-writable", Verdict::kOk, "Core can be written: a save would succeed");
}

// Windows' per-user copy of the settings file, made when a program without administrator rights
// saved into a game folder under Program Files: the game and the editor read that copy instead.
DoctorResult VirtualStoreCopy(const std::string& game_dir) {
#ifdef _WIN32
  // text.h and virtual_store.h are included only under _WIN32, so these calls must stay within the
  // same condition. Elsewhere the function goes straight to its ok result.
  const virtual_store::Copy copy = virtual_store::FindCopy(text::Widen(game_dir));
  if (copy.exists) {
    return Result(
        "virtual-store", Verdict::kWarning,
        "Windows keeps a copy of Core/AIConfig.ai of your own at " + text::Narrow(copy.path) +
            ": the game and the editor, started without administrator rights, read and save "
            "that copy, not the game folder's file. Make the game folder writable for your "
            "account (its Properties, Security) or move the game out of Program Files; then "
            "copy the settings you want into the game folder's Core/AIConfig.ai and delete the "
            "copy.");
  }
#else
  (void)game_dir;  // other systems keep no such copies
#endif
  return Result("virtual-store", Verdict::kOk,
                "no per-user copy of Core/AIConfig.ai elsewhere: the game reads this folder's own "
                "file");
}

// Verdict on one module the game uses: present, a 32-bit Windows library with both functions.
DoctorResult ModuleCheck(const char* name, const std::string& game_dir, const char* file_name,
                         bool want_ordinals, const char* if_missing) {
  const std::string file = files::Join(game_dir, file_name);
  std::string bytes;
  if (!files::ReadAll(file, bytes)) {
    return Result(name, Verdict::kFault, std::string(file_name) + " is missing: " + if_missing);
  }
  const PeFile pe(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  // The header fields are used only after valid() has passed. The tests then narrow from file type
  // to processor, library mark and exports, so the message names the most basic mismatch.
  if (!pe.valid()) {
    return Result(name, Verdict::kFault,
                  std::string(file_name) + " is not a Windows program file: " + if_missing);
  }
  // Both are tested: the machine field names the processor, while PE32+ is the header format of
  // 64-bit programs.
  if (pe.machine() != kMachineI386 || pe.is_pe32_plus()) {
    return Result(name, Verdict::kFault,
                  std::string(file_name) +
                      " is not a 32-bit library: the 32-bit game cannot load it (error 193). "
                      "Use the 32-bit file.");
  }
  if ((pe.characteristics() & kFileIsDll) == 0) {
    return Result(name, Verdict::kFault,
                  std::string(file_name) + " is a program, not a library: " + if_missing);
  }
  const std::vector<PeFile::Export> exports = pe.Exports();
  std::string missing;
  // Each name is paired with its ordinal, which counts only when want_ordinals is set.
  // GetDllVersion exported at ordinal 5 is then treated as missing, although the name is there.
  const std::pair<const char*, std::uint32_t> wanted[] = {{"GetDllInterface", 1},
                                                          {"GetDllVersion", 2}};
  for (const auto& w : wanted) {
    const bool found = std::any_of(exports.begin(), exports.end(), [&](const PeFile::Export& e) {
      return e.name == w.first && (!want_ordinals || e.ordinal == w.second);
    });
    if (!found) {
      // Builds one phrase for the message: with both absent and ordinals wanted it reads
      // "GetDllInterface @1 and GetDllVersion @2".
      if (!missing.empty()) missing += " and ";
      missing += w.first;
      if (want_ordinals) missing += " @" + std::to_string(w.second);
    }
  }
  if (!missing.empty()) {
    return Result(name, Verdict::kFault,
                  std::string(file_name) + " does not export " + missing +
                      " (error 127 at the game's start): " + if_missing);
  }
  return Result(name, Verdict::kOk,
                std::string(file_name) +
                    " is a 32-bit library exporting GetDllInterface and "
                    "GetDllVersion" +
                    (want_ordinals ? " at ordinals 1 and 2" : ""));
}

DoctorResult Proxy(const std::string& game_dir) {
  return ModuleCheck("proxy-library", game_dir, "Ostrel_Dll.dll", true,
                     "copy Ostrel_Dll.dll of the kit's 32-bit build into the game folder.");
}

// Asks for the two functions by name only, unlike Proxy, which also requires ordinals 1 and 2.
DoctorResult GameModule(const std::string& game_dir) {
  return ModuleCheck("game-module", game_dir, "VAVIra.dll", false,
                     "the proxy loads the game's own VAVIra.dll; restore it from the game's "
                     "installation.");
}

DoctorResult Editor(const std::string& game_dir) {
  const std::string file = files::Join(game_dir, "aiconfig_editor.exe");
  std::string bytes;
  if (!files::ReadAll(file, bytes)) {
    return Result("editor", Verdict::kWarning,
                  "aiconfig_editor.exe is not in the game folder: copy it there to edit the "
                  "settings in a window.");
  }
  const PeFile pe(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  // The same header tests as in ModuleCheck, but with the library bit reversed: here a file marked
  // as a library is the wrong kind. A missing editor is only a warning, a wrong one a fault.
  if (!pe.valid() || pe.machine() != kMachineI386 || pe.is_pe32_plus() ||
      (pe.characteristics() & kFileIsDll) != 0) {
    return Result("editor", Verdict::kFault,
                  "aiconfig_editor.exe is not a 32-bit Windows program: copy the one of the "
                  "kit's 32-bit build.");
  }
  return Result("editor", Verdict::kOk, "aiconfig_editor.exe is a 32-bit Windows program");
}

// Code 126 gives "error 126 (the module was not found)"; a code that SystemErrorName does not list
// gives the number alone.
std::string Named(unsigned long code) {
  const std::string name = SystemErrorName(code);
  return "error " + std::to_string(code) + (name.empty() ? "" : " (" + name + ")");
}

// Having no log is not a problem, only a sign that the proxy has not run from this folder.
// Otherwise the worst line decides the verdict and the summary, and all nonempty lines go into the
// details with their explanations.
DoctorResult ProxyLog(const std::string& game_dir) {
  const std::string file = files::Join(game_dir, "VAVIra_Ostrel_log.txt");
  std::string bytes;
  if (!files::ReadAll(file, bytes)) {
    return Result("proxy-log", Verdict::kOk,
                  "no VAVIra_Ostrel_log.txt: the game has not started with the proxy from this "
                  "folder yet");
  }
  DoctorResult result;
  result.name = "proxy-log";
  std::istringstream in(bytes);
  std::string line;
  std::string summary = "the last start of the game with the proxy went well";
  bool closed = false;
  int number = 0;
  while (std::getline(in, line)) {
    // getline splits at LF only, so the CR of a CR LF line end has to be removed before the line
    // is tested for emptiness and explained.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    // Counts nonempty lines only, so the numbers in the details can be lower than the line numbers
    // in the log.
    ++number;
    Verdict verdict = Verdict::kOk;
    const std::string words = ExplainLogLine(line, verdict);
    // Eleven is the length of "Log closing". The two "Log closing as ..." lines match too: a proxy
    // that gave up has still closed its log.
    if (line.compare(0, 11, "Log closing") == 0) closed = true;
    // The strict comparison keeps the first line of the worst verdict. When a failed LoadLibrary
    // is followed by "Log closing as library not found", both are faults and the summary stays
    // with the cause.
    if (verdict > result.verdict) {
      result.verdict = verdict;
      summary = words;
    }
    result.details.push_back(std::to_string(number) + " " + line + ": " + words);
  }
  if (!closed) {
    // max never lowers a fault, and the test below then leaves the fault's summary alone. With no
    // fault, the cut-off log replaces even the summary of an earlier warning. An empty log ends up
    // here too.
    result.verdict = std::max(result.verdict, Verdict::kWarning);
    if (result.verdict == Verdict::kWarning) {
      summary =
          "the log ends before its closing line: the game stopped while the proxy was "
          "loading";
    }
  }
  result.message = "VAVIra_Ostrel_log.txt: " + summary;
  return result;
}

// The number in the last "(...)" of a log line, the thread's last-error code.
unsigned long LastNumber(const std::string& line) {
  // Searching from the end skips the parenthesis after the function name: a line ending in "-> 0
  // (126)" gives 126. Without a parenthesis or digits the result is 0.
  const std::string::size_type open = line.rfind('(');
  if (open == std::string::npos) return 0;
  return std::strtoul(line.c_str() + open + 1, nullptr, 10);
}

// The number after "-> ", a handle or an address.
unsigned long Outcome(const std::string& line) {
  const std::string::size_type arrow = line.find("-> ");
  if (arrow == std::string::npos) return 0;
  // Skips the three characters of "-> ". "-> 0 (126)" gives 0, since strtoul stops at the space; a
  // missing arrow or a word in place of a number also gives 0, which callers take as failure.
  return std::strtoul(line.c_str() + arrow + 3, nullptr, 10);
}

bool StartsWith(const std::string& text, const char* prefix) {
  // A text shorter than the prefix compares as unequal, so no length test is needed.
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

}  // namespace

std::string SystemErrorName(unsigned long code) {
  switch (code) {
    case 0:
      return "no error";
    case 2:
      return "the file was not found";
    case 3:
      return "the path was not found";
    case 5:
      return "access denied";
    case 8:
      return "not enough memory";
    case 87:
      return "a parameter is wrong";
    case 126:
      return "the module was not found";
    case 127:
      return "a function was not found";
    case 193:
      return "not a valid 32-bit Windows program file";
    case 487:
      return "the address is not valid";
    case 998:
      return "invalid access to memory";
    case 1114:
      return "a library's start-up failed";
    case 14001:
      return "the side-by-side configuration is wrong";
    // The empty string tells Named to leave out the parentheses.
    default:
      return std::string();
  }
}

std::string ExplainLogLine(const std::string& line, Verdict& verdict) {
  // Starts from ok, so the branches below set a verdict only when it is worse. The prefixes are
  // tried in order, and the two "Log closing as ..." tests must stay above the plain "Log closing"
  // test, which would otherwise claim those lines and call them a success.
  verdict = Verdict::kOk;
  const unsigned long error = LastNumber(line);
  if (StartsWith(line, "Log opened")) return "the proxy started and opened its log";
  if (StartsWith(line, "LoadLibrary(")) {
    if (Outcome(line) != 0) return "the game's VAVIra.dll was loaded";
    verdict = Verdict::kFault;
    return "VAVIra.dll could not be loaded: " + Named(error);
  }
  if (StartsWith(line, "Log closing as library not found")) {
    verdict = Verdict::kFault;
    return "the proxy gave up, so the game could not start: put the game's own VAVIra.dll in "
           "the game folder beside Ostrel_Dll.dll";
  }
  if (StartsWith(line, "GetProcAddress(")) {
    const std::string::size_type quote = line.find('"');
    // Takes the text between the first two quotes. In GetProcAddress("GetDllVersion") they stand
    // at 15 and 29, so the length is 29 - 15 - 1 = 13. If the second quote is missing, the length
    // becomes huge and substr stops at the end of the line.
    const std::string function =
        quote == std::string::npos ? "a function"
                                   : line.substr(quote + 1, line.find('"', quote + 1) - quote - 1);
    if (Outcome(line) != 0) return function + " was found in VAVIra.dll";
    verdict = Verdict::kFault;
    return function + " is missing from VAVIra.dll: " + Named(error);
  }
  if (StartsWith(line, "Log closing as functions not found")) {
    verdict = Verdict::kFault;
    return "the proxy gave up, so the game could not start: the VAVIra.dll found is not the "
           "game's own; restore it from the game's installation";
  }
  if (StartsWith(line, "VirtualProtect(")) {
    // This outcome is the word true, not a number, so Outcome would return 0 for success as well.
    if (line.find("-> true") != std::string::npos) {
      return "the game's text was made writable";
    }
    verdict = Verdict::kWarning;
    return "the game's text could not be made writable: " + Named(error) +
           "; the proxy tried to replace it all the same";
  }
  if (StartsWith(line, "Replacing string")) return "the text was found and replaced";
  if (StartsWith(line, "NOT replacing string")) {
    verdict = Verdict::kWarning;
    // Cuts out the text found in the game, from after the first "; " up to the last " (". ";
    // winter assault (5)" leaves "winter assault", and parentheses earlier in the text survive.
    // Without a semicolon, found stays empty.
    const std::string::size_type semicolon = line.find("; ");
    std::string found;
    if (semicolon != std::string::npos) {
      found = line.substr(semicolon + 2);
      const std::string::size_type open = found.rfind(" (");
      if (open != std::string::npos) found.resize(open);
    }
    // The message differs for this text, but the verdict stays the warning set above.
    if (found == "winter assault") {
      return "the text was not replaced: it read \"winter assault\" already";
    }
    return "the text was not replaced: the game holds \"" + found +
           "\" at that place, not \"dark crusade\"; this is another version of the game, which "
           "the proxy does not change";
  }
  if (StartsWith(line, "Log closing")) return "the proxy finished its work and closed the log";
  // Reached only when no known opening matched, so a new kind of log line needs its own branch
  // above or it will be reported as foreign.
  verdict = Verdict::kWarning;
  return "a line the proxy does not write: the log is not the proxy's own";
}

const std::vector<DoctorCheck>& DoctorChecks() {
  // Built on the first call and kept for the rest of the program, so the returned reference stays
  // valid. The order here is the order of the report.
  static const std::vector<DoctorCheck> checks = {
      SettingsFile, DefaultsFile, CoreWritable, VirtualStoreCopy, Proxy,
      GameModule,   Editor,       KitVersions,  ProxyBuild,       ProxyLog};
  return checks;
}

namespace {
const char* VerdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::kFault:
      return "fault";
    case Verdict::kWarning:
      return "warning";
    case Verdict::kOk:
      // kOk leaves the switch and shares the final return, which also covers a value outside the
      // enumerators.
      break;
  }
  return "ok";
}
}  // namespace

int RunDoctor(const std::string& game_dir, bool json, std::ostream& out) {
  Verdict worst = Verdict::kOk;
  // ordered_json keeps keys in the order they are added, so name, verdict, message and details
  // come out as written below.
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (DoctorCheck check : DoctorChecks()) {
    const DoctorResult result = check(game_dir);
    worst = std::max(worst, result.verdict);
    if (json) {
      list.push_back({{"name", result.name},
                      {"verdict", VerdictName(result.verdict)},
                      {"message", result.message},
                      {"details", result.details}});
      continue;
    }
    char head[16];
    // Pads to nine characters: "warning:" takes eight and gets one space, "ok:" gets six. The
    // details below are indented by nine spaces to line up with the message, so the two widths
    // belong together.
    std::snprintf(head, sizeof(head), "%-9s",
                  (std::string(VerdictName(result.verdict)) + ":").c_str());
    out << head << result.message << "\n";
    for (const std::string& detail : result.details) out << "         " << detail << "\n";
  }
  // Written only after the loop, because the overall verdict is not known until the last check has
  // run.
  if (json) {
    nlohmann::ordered_json result;
    result["folder"] = game_dir;
    result["verdict"] = VerdictName(worst);
    result["checks"] = list;
    out << result.dump(2) << std::endl;
  }
  out.flush();
  // One warning among otherwise good checks gives 1; a single fault gives 2, whatever the others
  // say.
  return worst == Verdict::kFault ? 2 : worst == Verdict::kWarning ? 1 : 0;
}
