#include "doctor/doctor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <sstream>

#include "base/any_case.h"
#include "doctor/kit_checks.h"
#include "files.h"
#include "forwarded_exports.h"
#include "install/install.h"
#include "kit/kit_files.h"
#include "log_lines.h"
#include "output/advice.h"
#include "output/colour.h"
#include "output/document.h"
#include "output/output.h"
#include "output/shell_quote.h"
#include "pe_file.h"
#include "settings/check.h"
#include "settings/missing_settings.h"
#ifdef _WIN32
#include "platform/virtual_store.h"
#endif

namespace {

constexpr std::uint16_t kMachineI386 = 0x014C;
constexpr std::uint16_t kFileIsDll = 0x2000;

// A file an interrupted save left that is older than this is no running save's.
constexpr long long kStaleSaveSeconds = 10 * 60;

DoctorResult Result(const char* name, Verdict verdict, const std::string& message) {
  DoctorResult result;
  result.name = name;
  result.verdict = verdict;
  result.message = message;
  return result;
}

// The one command that puts the kit's missing or old files into the folder, with the player's
// settings kept; where the record shows an install that stopped partway, install refuses until
// uninstall has undone it, so the advice is both.
// Capitalised to start a sentence, or not to follow a colon.
std::string InstallAdvice(const std::string& game_dir, bool sentence = true) {
  if (ReadRecordedInstall(game_dir) == RecordedInstall::kStopped) {
    return std::string(sentence ? "Run " : "run ") + shell_quote::Command("uninstall", game_dir) +
           ", then install again";
  }
  return std::string(sentence ? "From" : "from") + " the unpacked kit's folder, run " +
         shell_quote::KitCommand("install", game_dir);
}

// The part of a path below the game folder: the name a player sees in the folder.
std::string BelowGameFolder(const std::string& game_dir, const std::string& path) {
  const std::string prefix = files::Join(game_dir, "");
  return path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
}

// What to do about a name that is there but cannot be read as a file.
std::string Unreadable(const std::string& name, files::FileState state, const char* remedy) {
  std::string advice;
  switch (state) {
    case files::FileState::kDenied:
      advice = "Allow your user to read it.";
      break;
    case files::FileState::kLoop:
      advice = std::string("Replace the link with the file itself: ") + remedy;
      break;
    default:
      advice = std::string("Move it out of the way: ") + remedy;
      break;
  }
  return name + " " + files::Describe(state) + ". " + advice;
}

DoctorResult SettingsFileCheck(const char* name, const std::string& game_dir, const char* relative,
                               const char* editor_does) {
  const std::string file = any_case::FindPath(game_dir, relative).path;
  const std::string shown = BelowGameFolder(game_dir, file);
  const files::FileState state = files::ReadState(file);
  if (state == files::FileState::kMissing) {
    return Result(
        name, Verdict::kFault,
        std::string(relative) + " is missing: " + editor_does + ". " + InstallAdvice(game_dir));
  }
  if (state != files::FileState::kFile) {
    return Result(name, Verdict::kFault,
                  shown + " " + files::Describe(state) + ": " + editor_does + ". " +
                      (state == files::FileState::kDenied
                           ? std::string("Allow your user to read it.")
                           : std::string(state == files::FileState::kLoop
                                             ? "Replace the link with"
                                             : "Move it out of the way and copy") +
                                 " the file from the kit's Core folder."));
  }
  const CheckReport report = CheckFile(file, kMaxDetails);
  const std::vector<Finding>& findings = report.findings;
  const int status = report.status();
  DoctorResult result;
  result.name = name;
  if (status == 0) {
    result.message = shown + " reads without errors";
  } else {
    result.verdict = status == 2 ? Verdict::kFault : Verdict::kWarning;
    result.message = shown + (status == 2 ? " does not read completely" : " reads, with remarks") +
                     (status == 2 ? ": to write the defaults, run " +
                                        shell_quote::Command("reset", file) + "; to see why, run "
                                  : ": run ") +
                     shell_quote::Command("check", file);
    for (const Finding& finding : findings) result.details.push_back(FormatFinding(file, finding));
    if (report.cut()) result.details.push_back(file + ": " + LeftOutLine(report));
  }
  return result;
}

DoctorResult SettingsFile(const std::string& game_dir) {
  return SettingsFileCheck("settings-file", game_dir, "Core/AIConfig.ai", kMissingSettingsSentence);
}

DoctorResult DefaultsFile(const std::string& game_dir) {
  return SettingsFileCheck("defaults-file", game_dir, "Core/AIDefaultConfig.ai",
                           "the editor shows \"File error!\" on Reset and keeps the values shown");
}

DoctorResult CoreWritable(const std::string& game_dir) {
  const std::string core = any_case::FindPath(game_dir, "Core").path;
  const files::FileState core_state = files::ReadState(core);
  if (core_state != files::FileState::kMissing && core_state != files::FileState::kFolder) {
    return Result("core-writable", Verdict::kFault,
                  BelowGameFolder(game_dir, core) +
                      " is not a folder: Apply and OK cannot save (\"File error!\"). Move it "
                      "out of the way and copy the kit's Core folder into the game folder.");
  }
  if (!files::IsDirectory(core)) {
    return Result("core-writable", Verdict::kFault,
                  "the Core folder is missing: Apply and OK cannot save (\"File error!\"). " +
                      InstallAdvice(game_dir));
  }
  if (!files::IsWritableFolder(core)) {
    if (files::CauseOf(files::LastErrorNumber()) == files::Cause::kReadOnlyDisk) {
      return Result("core-writable", Verdict::kFault,
                    "the Core folder cannot be written (" + files::LastError() +
                        "): Apply and OK fail with \"File error!\"; " + kReadOnlyDiskAdvice + ".");
    }
    return Result("core-writable", Verdict::kFault,
                  "the Core folder cannot be written (" + files::LastError() +
                      "): Apply and OK fail with \"File error!\". Allow your user to write the "
                      "folder, or move the game out of a protected folder.");
  }
  const std::string file = any_case::FindPath(core, "AIConfig.ai").path;
  const std::string shown = BelowGameFolder(game_dir, file);
  const files::FileState state = files::ReadState(file);
  if (state == files::FileState::kFolder || state == files::FileState::kNotAFile) {
    return Result("core-writable", Verdict::kFault,
                  shown + " " + files::Describe(state) +
                      ": Apply and OK fail with \"File error!\". Move it out of the way.");
  }
  if (files::Exists(file) && !files::IsWritableFile(file)) {
    const files::Cause cause = files::CauseOf(files::LastErrorNumber());
    if (cause == files::Cause::kReadOnlyDisk || cause == files::Cause::kInUse) {
      return Result("core-writable", Verdict::kFault,
                    shown + " cannot be written (" + files::LastError() +
                        "): Apply and OK fail with \"File error!\"; " +
                        (cause == files::Cause::kInUse ? kInUseAdvice : kReadOnlyDiskAdvice) + ".");
    }
    if (files::IsMarkedReadOnly(file)) {
      return Result("core-writable", Verdict::kFault,
                    shown +
                        " is read-only: Apply and OK fail with \"File error!\". Clear its "
                        "read-only mark.");
    }
    return Result("core-writable", Verdict::kFault,
                  shown +
                      " may not be written by your user: Apply and OK fail with \"File "
                      "error!\". Give your user the right to write it (it may belong to another "
                      "user, as after a save run as administrator or root).");
  }
  return Result("core-writable", Verdict::kOk,
                BelowGameFolder(game_dir, core) + " can be written: a save would succeed");
}

// Windows' per-user copy of the settings file, made when a program without administrator rights
// saved into a game folder under Program Files: the game and the editor read that copy instead.
DoctorResult VirtualStoreCopy(const std::string& game_dir) {
#ifdef _WIN32
  const virtual_store::Copy copy = virtual_store::FindCopy(files::Widen(game_dir));
  if (copy.exists) {
    return Result(
        "virtual-store", Verdict::kWarning,
        "Windows keeps a copy of Core/AIConfig.ai of your own at " + files::Narrow(copy.path) +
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

// "a", "a and b", "a, b and c".
std::string AndListed(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

// Verdict on one module the game uses: present, a 32-bit Windows library with every function the
// proxy forwards.
DoctorResult ModuleCheck(const char* name, const std::string& game_dir, const char* wanted_name,
                         bool want_ordinals, const char* if_missing) {
  const std::string file_name = any_case::NameIn(game_dir, wanted_name);
  const std::string file = files::Join(game_dir, file_name);
  files::InputFile in;
  const files::FileState state = in.Open(file, true);
  if (state == files::FileState::kMissing) {
    return Result(name, Verdict::kFault, file_name + " is missing: " + if_missing);
  }
  if (state != files::FileState::kFile) {
    return Result(name, Verdict::kFault, Unreadable(file_name, state, if_missing));
  }
  const PeFile pe(in, in.size());
  if (!pe.valid()) {
    return Result(name, Verdict::kFault,
                  std::string(file_name) + " is not a Windows program file: " + if_missing);
  }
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
  if (pe.declared_section_count() > PeFile::kMaxSections) {
    return Result(name, Verdict::kFault,
                  file_name + " has " + std::to_string(pe.declared_section_count()) +
                      " sections, more than the " + std::to_string(PeFile::kMaxSections) +
                      " that Windows XP loads: " + if_missing);
  }
  const std::vector<PeFile::Export> exports = pe.Exports();
  // The proxy's exports in the order of their ordinals, as the game imports them.
  struct Wanted {
    const char* name;
    std::uint32_t ordinal;
  };
#define KIT_WANTED_EXPORT(name, ordinal) {#name, ordinal},
  Wanted wanted[] = {KIT_PROXY_EXPORTS(KIT_WANTED_EXPORT)};
#undef KIT_WANTED_EXPORT
  std::sort(std::begin(wanted), std::end(wanted),
            [](const Wanted& a, const Wanted& b) { return a.ordinal < b.ordinal; });
  std::vector<std::string> missing_names, names, ordinals;
  for (const Wanted& w : wanted) {
    names.push_back(w.name);
    ordinals.push_back(std::to_string(w.ordinal));
    const bool exported = std::any_of(exports.begin(), exports.end(), [&](const PeFile::Export& e) {
      return std::find(e.names.begin(), e.names.end(), w.name) != e.names.end() &&
             (!want_ordinals || e.ordinal == w.ordinal);
    });
    if (!exported) {
      missing_names.push_back(want_ordinals ? names.back() + " @" + ordinals.back() : names.back());
    }
  }
  const std::string missing = AndListed(missing_names);
  if (!missing.empty()) {
    return Result(name, Verdict::kFault,
                  std::string(file_name) + " does not export " + missing +
                      " (error 127 at the game's start): " + if_missing);
  }
  return Result(name, Verdict::kOk,
                std::string(file_name) + " is a 32-bit library exporting " + AndListed(names) +
                    (want_ordinals ? " at ordinals " + AndListed(ordinals) : ""));
}

// The editor and aiconfig need no proxy: only the game loads it, so a folder without it is
// worth a warning only where the proxy's log shows that the game loads it.
DoctorResult Proxy(const std::string& game_dir) {
  const std::string advice = InstallAdvice(game_dir, false);
  if (!any_case::FindInFolder(game_dir, "Ostrel_Dll.dll").found()) {
    if (any_case::FindInFolder(game_dir, "VAVIra_Ostrel_log.txt").found()) {
      return Result("proxy-library", Verdict::kWarning,
                    "Ostrel_Dll.dll is missing, but VAVIra_Ostrel_log.txt shows that the game "
                    "loads it: the game needs it to start. " +
                        InstallAdvice(game_dir));
    }
    return Result("proxy-library", Verdict::kOk,
                  "no Ostrel_Dll.dll: the editor and aiconfig need no proxy; the game needs it "
                  "only for the text it changes (to add it, " +
                      advice + ")");
  }
  return ModuleCheck("proxy-library", game_dir, "Ostrel_Dll.dll", true, advice.c_str());
}

// An install that the record shows stopped partway: install refuses the folder until uninstall
// has undone what it did.
DoctorResult InstallRecord(const std::string& game_dir) {
  switch (ReadRecordedInstall(game_dir)) {
    case RecordedInstall::kStopped:
      return Result("install-record", Verdict::kFault,
                    "an install into this folder stopped partway (.ai-control-kit/record says "
                    "\"state installing\"). " +
                        InstallAdvice(game_dir));
    case RecordedInstall::kNotTheKits:
      return Result("install-record", Verdict::kWarning,
                    ".ai-control-kit/record is not one the kit wrote: install and uninstall "
                    "refuse this folder. Move the .ai-control-kit folder out of the game folder.");
    case RecordedInstall::kNone:
    case RecordedInstall::kInstalled:
      break;
  }
  return DoctorResult();
}

DoctorResult GameModule(const std::string& game_dir) {
  return ModuleCheck("game-module", game_dir, "VAVIra.dll", false,
                     "the proxy loads the game's own VAVIra.dll; restore it from the game's "
                     "installation.");
}

DoctorResult Editor(const std::string& game_dir) {
  const std::string file_name = any_case::NameIn(game_dir, "aiconfig_editor.exe");
  files::InputFile in;
  const files::FileState state = in.Open(files::Join(game_dir, file_name), true);
  if (state == files::FileState::kMissing) {
    return Result("editor", Verdict::kWarning,
                  "aiconfig_editor.exe is not in the game folder, so the settings cannot be "
                  "edited in a window: " +
                      InstallAdvice(game_dir, false));
  }
  if (state != files::FileState::kFile) {
    return Result("editor", Verdict::kFault,
                  Unreadable(file_name, state, "copy the one of the kit's 32-bit build."));
  }
  const PeFile pe(in, in.size());
  if (!pe.valid() || pe.machine() != kMachineI386 || pe.is_pe32_plus() ||
      (pe.characteristics() & kFileIsDll) != 0) {
    return Result("editor", Verdict::kFault,
                  file_name +
                      " is not a 32-bit Windows program: copy the one of the kit's 32-bit "
                      "build.");
  }
  return Result("editor", Verdict::kOk, file_name + " is a 32-bit Windows program");
}

std::string Named(unsigned long code) {
  const std::string name = SystemErrorName(code);
  return "error " + std::to_string(code) + (name.empty() ? "" : " (" + name + ")");
}

DoctorResult ProxyLog(const std::string& game_dir) {
  const std::string file_name = any_case::NameIn(game_dir, "VAVIra_Ostrel_log.txt");
  const std::string file = files::Join(game_dir, file_name);
  const files::FileState state = files::ReadState(file);
  if (state == files::FileState::kMissing) {
    return Result("proxy-log", Verdict::kOk,
                  "no VAVIra_Ostrel_log.txt: the game has not loaded the proxy from this folder "
                  "(a game loads Ostrel_Dll.dll only where it is set up to load it in place of "
                  "VAVIra.dll, as a mod made for it does; installing the kit does not set this "
                  "up)");
  }
  std::string bytes;
  bool cut = false;
  if (state != files::FileState::kFile || !files::ReadEnd(file, kLogTail, bytes, cut)) {
    return Result("proxy-log", Verdict::kWarning,
                  file_name + " " + files::Describe(state) +
                      ": the proxy cannot write its log there. Move it out of the way.");
  }
  return ExplainLog(file_name, bytes, cut);
}

}  // namespace

DoctorResult ExplainLog(const std::string& file_name, const std::string& tail, bool cut) {
  DoctorResult result;
  result.name = "proxy-log";
  std::string bytes = tail;
  if (cut) {
    // The first line read is most likely the end of a longer one.
    const std::string::size_type line_end = bytes.find('\n');
    bytes.erase(0, line_end == std::string::npos ? bytes.size() : line_end + 1);
    result.details.push_back("(only the last " + std::to_string(kLogTail / 1024) +
                             " KB of the log are read)");
  }
  std::istringstream in(bytes);
  std::string line;
  std::string summary = "the last start of the game with the proxy went well";
  bool closed = false;
  int number = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    ++number;
    Verdict verdict = Verdict::kOk;
    const std::string words = ExplainLogLine(line, verdict);
    if (line.compare(0, 11, "Log closing") == 0) closed = true;
    if (verdict > result.verdict) {
      result.verdict = verdict;
      summary = words;
    }
    if (number <= static_cast<int>(kMaxDetails)) {
      result.details.push_back(std::to_string(number) + " " + output::Shortened(line, 200) + ": " +
                               words);
    }
  }
  if (number > static_cast<int>(kMaxDetails)) {
    result.details.push_back("... and " + std::to_string(number - kMaxDetails) +
                             " more lines, not shown");
  }
  if (!closed) {
    result.verdict = std::max(result.verdict, Verdict::kWarning);
    if (result.verdict == Verdict::kWarning) {
      summary =
          "the log ends before its closing line: the game stopped while the proxy was "
          "loading";
    }
  }
  result.message = file_name + ": " + summary;
  return result;
}

namespace {

constexpr char kRestoreModule[] =
    "put the game's own VAVIra.dll back in the game folder, beside Ostrel_Dll.dll (verify the "
    "game's files)";
constexpr char kAllowProxy[] =
    "allow Ostrel_Dll.dll in your antivirus or exploit protection, then start the game again";
constexpr char kNothingToDo[] = "nothing to do: the game works, without the new text";

#define KIT_LOG_ROW(macro) #macro, macro
// The two rows of an export's line: its function found in the game's module, or not.
// clang-format off
#define KIT_LOG_EXPORT_ROWS(name, ordinal)                                                     \
  {"KIT_LOG_GET_PROC_ADDRESS", KIT_LOG_GET_PROC_ADDRESS(name), LogOutcome::kNonZero,           \
   Verdict::kOk, #name " was found in VAVIra.dll", ""},                                        \
  {"KIT_LOG_GET_PROC_ADDRESS", KIT_LOG_GET_PROC_ADDRESS(name), LogOutcome::kZero,              \
   Verdict::kFault, #name " is missing from VAVIra.dll", kRestoreModule},
// clang-format on

}  // namespace

const char kForeignLogLine[] = "a line the proxy does not write: the log is not the proxy's own";
const char kForeignLogLineNext[] = "delete VAVIra_Ostrel_log.txt and start the game again";

const std::vector<LogLineRow>& ProxyLogLines() {
  static const std::vector<LogLineRow> rows = {
      {KIT_LOG_ROW(KIT_LOG_OPENED), LogOutcome::kAny, Verdict::kOk,
       "the proxy started and opened its log", ""},
      {KIT_LOG_ROW(KIT_LOG_LOAD_LIBRARY), LogOutcome::kNonZero, Verdict::kOk,
       "the game's VAVIra.dll was loaded", ""},
      {KIT_LOG_ROW(KIT_LOG_LOAD_LIBRARY), LogOutcome::kZero, Verdict::kFault,
       "VAVIra.dll could not be loaded", kRestoreModule},
      {KIT_LOG_ROW(KIT_LOG_CLOSING_NO_LIBRARY), LogOutcome::kAny, Verdict::kFault,
       "the proxy gave up, so the game could not start: VAVIra.dll could not be loaded",
       kRestoreModule},
      KIT_PROXY_EXPORTS(KIT_LOG_EXPORT_ROWS)  // two rows an export, in the log's order
      {KIT_LOG_ROW(KIT_LOG_CLOSING_NO_FUNCTIONS), LogOutcome::kAny, Verdict::kFault,
       "the proxy gave up, so the game could not start: the VAVIra.dll found is not the game's "
       "own",
       kRestoreModule},
      {KIT_LOG_ROW(KIT_LOG_VIRTUAL_PROTECT), LogOutcome::kTrue, Verdict::kOk,
       "the game's text was made writable", ""},
      {KIT_LOG_ROW(KIT_LOG_VIRTUAL_PROTECT), LogOutcome::kFalse, Verdict::kWarning,
       "the game's memory could not be made writable; the next line says whether the text was "
       "replaced all the same",
       "read the next line"},
      {KIT_LOG_ROW(KIT_LOG_NOT_READABLE), LogOutcome::kAny, Verdict::kWarning,
       "the text was not replaced: there is no readable memory where the game keeps it, so this "
       "is another version of the game (or another program), which the proxy does not change",
       kNothingToDo},
      {KIT_LOG_ROW(KIT_LOG_NOT_REPLACED), LogOutcome::kNewText, Verdict::kOk,
       "the text was not replaced: it read \"winter assault\" already", ""},
      {KIT_LOG_ROW(KIT_LOG_NOT_REPLACED), LogOutcome::kOtherText, Verdict::kWarning,
       "the text was not replaced: the game holds another text (shown after \"; \") where it "
       "keeps \"dark crusade\", so this is another version of the game, which the proxy does "
       "not change",
       kNothingToDo},
      {KIT_LOG_ROW(KIT_LOG_NOT_WRITABLE), LogOutcome::kAny, Verdict::kWarning,
       "the text was not replaced: it is the expected one, but the game's memory could not be "
       "made writable, as an antivirus or exploit protection does (the game's version is not in "
       "question)",
       kAllowProxy},
      {KIT_LOG_ROW(KIT_LOG_REPLACING), LogOutcome::kAny, Verdict::kOk,
       "the text was found and replaced", ""},
      {KIT_LOG_ROW(KIT_LOG_CLOSING), LogOutcome::kAny, Verdict::kOk,
       "the proxy finished its work and closed the log", ""},
  };
  return rows;
}

const std::vector<LogErrorRow>& ProxyLogErrors() {
  static const std::vector<LogErrorRow> rows = {
      {2, "the file was not found: VAVIra.dll is not in the game folder", kRestoreModule},
      {5, "access denied: the system refused, as an antivirus or exploit protection does",
       kAllowProxy},
      {126, "the module was not found: VAVIra.dll, or a library that VAVIra.dll needs, is missing",
       kRestoreModule},
      {127,
       "a function was not found: the VAVIra.dll found is not the game's own (another mod's "
       "file, say)",
       kRestoreModule},
      {193, "not a valid 32-bit Windows program file: VAVIra.dll is damaged or not a 32-bit file",
       kRestoreModule},
      {998,
       "invalid access to memory: there is no usable memory where the game keeps the text, as "
       "in another version of the game",
       kNothingToDo},
  };
  return rows;
}

namespace {

// The pieces of a format between its conversions ("%u", "%lu", "%s", "%.*s"), without its line
// end, and the conversions themselves.
struct FormatPieces {
  std::vector<std::string> literals;  // one more than conversions
  std::vector<std::string> conversions;
};

FormatPieces SplitFormat(const char* format) {
  FormatPieces pieces;
  std::string text = format;
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
    text.resize(text.size() - 2);
  std::string literal;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      literal += text[i];
      continue;
    }
    std::size_t end = i + 1;
    while (end < text.size() && std::strchr("ls.*", text[end]) != nullptr && text[end] != 's') {
      ++end;
    }
    // end is at the conversion's letter ('u' or 's').
    pieces.literals.push_back(literal);
    pieces.conversions.push_back(text.substr(i, end + 1 - i));
    literal.clear();
    i = end;
  }
  pieces.literals.push_back(literal);
  return pieces;
}

bool AllDigits(const std::string& text) {
  return !text.empty() && text.size() <= 20 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether the line is the format's, and the values of its conversions. The literals between the
// conversions are looked for from the line's end, so that a text the line reports may hold
// anything: linear in the line's length.
bool MatchFormat(const FormatPieces& pieces, const std::string& line,
                 std::vector<std::string>& values) {
  const std::vector<std::string>& literals = pieces.literals;
  const std::string& first = literals.front();
  const std::string& last = literals.back();
  const std::size_t count = pieces.conversions.size();
  if (count == 0) return line == first;
  if (line.size() < first.size() + last.size() || line.compare(0, first.size(), first) != 0 ||
      line.compare(line.size() - last.size(), last.size(), last) != 0) {
    return false;
  }
  values.assign(count, std::string());
  std::size_t end = line.size() - last.size();  // the end of conversion i's value
  for (std::size_t i = count - 1; i > 0; --i) {
    const std::string& literal = literals[i];
    if (end < first.size() + literal.size()) return false;
    const std::size_t at = line.rfind(literal, end - literal.size());
    if (at == std::string::npos || at < first.size()) return false;
    values[i] = line.substr(at + literal.size(), end - at - literal.size());
    end = at;
  }
  values[0] = line.substr(first.size(), end - first.size());
  for (std::size_t i = 0; i < count; ++i) {
    if (pieces.conversions[i].back() == 'u' && !AllDigits(values[i])) return false;
  }
  return true;
}

bool OutcomeHolds(LogOutcome outcome, const std::string& value) {
  switch (outcome) {
    case LogOutcome::kAny:
      return true;
    case LogOutcome::kZero:
      return value == "0";
    case LogOutcome::kNonZero:
      return value != "0";
    case LogOutcome::kTrue:
      return value == "true";
    case LogOutcome::kFalse:
      return value == "false";
    case LogOutcome::kNewText:
      return value == "winter assault";
    case LogOutcome::kOtherText:
      return value != "winter assault";
  }
  return false;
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
    default:
      return std::string();
  }
}

std::string ExplainLogLine(const std::string& line, Verdict& verdict) {
  static const std::vector<FormatPieces> formats = [] {
    std::vector<FormatPieces> split;
    for (const LogLineRow& row : ProxyLogLines()) split.push_back(SplitFormat(row.format));
    return split;
  }();
  const std::vector<LogLineRow>& rows = ProxyLogLines();
  std::vector<std::string> values;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!MatchFormat(formats[i], line, values)) continue;
    // The outcome is the first value reported (a handle, an address, "true" or a text) where
    // the line has more than its last-error code.
    const std::string outcome = values.size() > 1 ? values.front() : std::string();
    if (!OutcomeHolds(rows[i].outcome, outcome)) continue;
    const LogLineRow& row = rows[i];
    verdict = row.verdict;
    if (row.verdict == Verdict::kOk) return row.explanation;
    const unsigned long code = std::strtoul(values.back().c_str(), nullptr, 10);
    std::string words = std::string(row.explanation) + ": " + Named(code);
    const char* next = row.next;
    for (const LogErrorRow& error : ProxyLogErrors()) {
      if (error.code != code) continue;
      words = std::string(row.explanation) + ": error " + std::to_string(code) + ", " +
              error.explanation;
      next = error.next;
    }
    return words + "; " + next;
  }
  verdict = Verdict::kWarning;
  return std::string(kForeignLogLine) + "; " + kForeignLogLineNext;
}

namespace {

// Names the game finds in any letter case: where two differ only in letter case, one is unused.
DoctorResult LetterCase(const std::string& game_dir) {
  const char* const names[] = {"Core/AIConfig.ai",    "Core/AIDefaultConfig.ai",
                               "Ostrel_Dll.dll",      "VAVIra.dll",
                               "aiconfig_editor.exe", "VAVIra_Ostrel_log.txt"};
  std::vector<std::string> unused, used;
  for (const char* name : names) {
    const any_case::FoundPath found = any_case::FindPath(game_dir, name);
    for (const std::string& path : found.shadowed) {
      if (std::find(unused.begin(), unused.end(), path) != unused.end()) continue;
      // The entry used instead lies in the same folder, on the path that was found.
      const std::string folder = files::FolderOf(path);
      const std::string::size_type end = found.path.find('/', folder.size() + 1);
      unused.push_back(path);
      used.push_back(found.path.substr(0, end));
    }
  }
  if (unused.empty()) return DoctorResult();
  DoctorResult result = Result(
      "letter-case", Verdict::kWarning,
      "names that differ only in letter case: the game uses one of each and never the other. "
      "Move what you need into the one used and remove the other.");
  for (std::size_t i = 0; i < unused.size(); ++i) {
    result.details.push_back(BelowGameFolder(game_dir, unused[i]) + " is not used; " +
                             BelowGameFolder(game_dir, used[i]) + " is");
  }
  return result;
}

// Files an interrupted save leaves beside the settings file: "AIConfig.ai.<process>-<n>.saving".
DoctorResult SaveLeftovers(const std::string& game_dir) {
  const std::string core = any_case::FindPath(game_dir, "Core").path;
  std::vector<std::string> names;
  if (!files::ListFolder(core, 4096, names)) return DoctorResult();
  DoctorResult result = Result("save-leftovers", Verdict::kWarning, "");
  int old = 0, recent = 0;
  for (const std::string& name : names) {
    const std::string suffix = ".saving";
    if (name.size() <= suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
      continue;
    }
    const std::string path = files::Join(core, name);
    const long long age = files::SecondsSinceWritten(path);
    const bool stale = age > kStaleSaveSeconds;
    (stale ? old : recent) += 1;
    if (result.details.size() < kMaxDetails) {
      result.details.push_back(BelowGameFolder(game_dir, path) +
                               (stale ? ": older than ten minutes, safe to delete"
                                      : ": written in the last ten minutes; a save may be "
                                        "running"));
    }
  }
  if (old + recent == 0) return DoctorResult();
  result.message = std::to_string(old + recent) +
                   (old + recent == 1 ? " file left by a save that did not finish"
                                      : " files left by saves that did not finish") +
                   ": the settings file itself is whole (a save replaces it in one step)." +
                   (old > 0 ? " Delete those older than ten minutes." : "");
  return result;
}

}  // namespace

const std::vector<DoctorCheck>& DoctorChecks() {
  static const std::vector<DoctorCheck> checks = {
      InstallRecord,    SettingsFile, DefaultsFile, CoreWritable, SaveLeftovers,
      VirtualStoreCopy, Proxy,        GameModule,   Editor,       KitVersions,
      ProxyBuild,       ProxyLog,     LetterCase};
  return checks;
}

const char* VerdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::kFault:
      return "fault";
    case Verdict::kWarning:
      return "warning";
    case Verdict::kOk:
      break;
  }
  return "ok";
}

namespace {

// The archive holds ten entries; a folder listing more than this holds something else.
constexpr std::size_t kMaxArchiveEntries = 64;

// Whether every entry of dir is one of the archive's in any letter case, its Core folder's
// entries included (prefix: "" for the unpacked folder, "Core/" inside it). Stops at the first
// other entry; a folder that cannot be listed tells nothing, so it is not the archive's.
bool OnlyArchiveEntries(const std::string& dir, const std::string& prefix) {
  std::size_t count = 0;
  bool only = true;
  const bool listed = files::ForEachName(dir, [&](const std::string& name) {
    if (++count > kMaxArchiveEntries) {
      only = false;
    } else if (prefix.empty() && any_case::SameIgnoringCase(name, "Core")) {
      only = OnlyArchiveEntries(files::Join(dir, name), "Core/");
    } else {
      const std::string relative = prefix + name;
      only = std::any_of(std::begin(kit_files::kFiles), std::end(kit_files::kFiles),
                         [&](const kit_files::File& file) {
                           return any_case::SameIgnoringCase(relative, file.path);
                         });
    }
    return only;
  });
  return listed && only;
}

// The folder the kit's archive was unpacked into: the kit's files and nothing else. A game folder
// whose VAVIra.dll is gone still shows itself by what the archive never holds: the proxy's log
// (the game ran there), the install record, any other file of the game's.
bool IsUnpackedKit(const std::string& dir) {
  if (any_case::FindInFolder(dir, "VAVIra.dll").found()) return false;
  for (const char* name : {"aiconfig_editor.exe", "Ostrel_Dll.dll", "Core/AIDefaultConfig.ai"}) {
    if (files::ReadState(any_case::FindPath(dir, name).path) != files::FileState::kFile)
      return false;
  }
  return OnlyArchiveEntries(dir, "");
}

}  // namespace

std::vector<DoctorResult> DiagnoseFolder(const std::string& game_dir) {
  std::vector<DoctorResult> results;
  const files::FileState folder = files::ReadState(game_dir);
  if (folder == files::FileState::kFolder && IsUnpackedKit(game_dir)) {
    // The natural first try on Linux: doctor in the folder the archive was unpacked into.
    results.push_back(
        Result("game-folder", Verdict::kFault,
               game_dir +
                   " is the unpacked kit, not a game folder (it holds the kit's files and no "
                   "VAVIra.dll): give the game folder; " +
                   shell_quote::Suggested("find") + " lists those it finds, then run " +
                   shell_quote::Suggested("doctor GAME_DIR") + " or " +
                   shell_quote::Suggested("install GAME_DIR") + " with one of them"));
  } else if (folder == files::FileState::kFolder &&
             !any_case::FindInFolder(game_dir, "Core").found() &&
             !any_case::FindInFolder(game_dir, "VAVIra.dll").found()) {
    // Every check would only repeat that the game's files are not here.
    results.push_back(Result("game-folder", Verdict::kFault,
                             game_dir +
                                 " does not look like a game folder: it holds neither Core nor "
                                 "VAVIra.dll; give the folder that holds the game's files"));
  } else if (folder != files::FileState::kFolder) {
    // Every check would only repeat that nothing is there.
    results.push_back(
        Result("game-folder", Verdict::kFault,
               game_dir + " " +
                   (folder == files::FileState::kFile ? std::string("is a file, not a folder")
                                                      : std::string(files::Describe(folder))) +
                   ": give the game folder, the one that holds Core and "
                   "VAVIra.dll"));
  } else {
    for (DoctorCheck check : DoctorChecks()) {
      DoctorResult result = check(game_dir);
      if (!result.name.empty()) results.push_back(std::move(result));
    }
  }
  for (DoctorResult& result : results) {
    if (result.details.size() > kMaxDetails) {
      const std::size_t more = result.details.size() - kMaxDetails;
      result.details.resize(kMaxDetails);
      result.details.push_back("... and " + std::to_string(more) + " more, not shown");
    }
  }
  return results;
}
