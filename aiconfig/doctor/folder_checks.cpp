/*
 * Looks at the parts of a game folder that can stop settings from being read or saved, and turns
 * each finding into a verdict with advice. Every check takes just the folder's path and keeps
 * nothing between calls, so the checks depend on neither their order nor each other. Most look a
 * path up in any letter case, test its state, and return at the first obstacle, so the order of
 * tests inside a check decides which advice is given. A check with nothing to say returns a
 * default DoctorResult, whose empty name makes DiagnoseFolder leave it out. The settings file and
 * the defaults file share one routine that differs only in name, path and the sentence on what the
 * editor does.
 */
#include "doctor/folder_checks.h"

#include <algorithm>

#include "base/any_case.h"
#include "doctor/check_table.h"
#include "files.h"
#include "forwarded_exports.h"
#include "install/install.h"
#include "kit/kit_files.h"
#include "log_lines.h"
#include "output/advice.h"
#include "output/shell_quote.h"
#include "platform/link_target.h"
#include "settings/check.h"
#include "settings/missing_settings.h"
#ifdef _WIN32
#include "platform/virtual_store.h"
#endif

namespace {

// A file an interrupted save left that is older than this is no running save's.
constexpr long long kStaleSaveSeconds = 10 * 60;

// Goes from the outermost trouble to the innermost: a link that leads nowhere, a missing file,
// something that cannot be read as a file, and last the contents. Each step relies on the ones
// before it, so CheckFile is reached only for a path whose state is kFile. editor_does is put into
// the middle of sentences and must read as a clause without a full stop.
DoctorResult SettingsFileCheck(const char* name, const std::string& game_dir, const char* relative,
                               const char* editor_does) {
  const std::string file = any_case::FindPath(game_dir, relative).path;
  const std::string shown = BelowGameFolder(game_dir, file);
  const files::FileState state = files::ReadState(file);
  // A settings file that is a link is read and saved where the link leads.
  std::string target;
  const link_target::Link link = link_target::Read(file, target);
  // Stays empty when the link's target could not be named; the messages below are worded to read
  // well either way.
  const std::string leads_to = target.empty() ? std::string() : " to " + shell_quote::Shown(target);
  // Tested before the state, so that a dangling link gets advice about the link and not the advice
  // for a file that is simply absent.
  if (link == link_target::Link::kDangling) {
    return MakeResult(
        name, Verdict::kFault,
        shown + " is a link" + leads_to +
            (leads_to.empty() ? ", which leads nowhere: " : ", which is not there: ") +
            editor_does +
            "; a save would make that file. Replace the link with "
            "the file from the kit's Core folder.");
  }
  // Added to the messages for a file that was read, with or without remarks, because a save
  // changes the file at the link's end and not an entry in the game folder.
  const std::string through_link =
      link == link_target::Link::kLeads
          ? "; it is a link" + leads_to +
                ": the editor and the game read it and a save writes it "
                "there"
          : std::string();
  if (state == files::FileState::kMissing) {
    return MakeResult(name, Verdict::kFault,
                      shell_quote::Shown(relative) + " is missing: " + editor_does + ". " +
                          InstallAdvice(game_dir));
  }
  // Three kinds of advice share this message: a denied file needs a right, a looping link needs
  // replacing, and anything else, such as a folder of that name, has to be moved away first.
  if (state != files::FileState::kFile) {
    return MakeResult(name, Verdict::kFault,
                      shown + " " + files::Describe(state) + ": " + editor_does + ". " +
                          (state == files::FileState::kDenied
                               ? std::string("Allow your user to read it.")
                               : std::string(state == files::FileState::kLoop
                                                 ? "Replace the link with"
                                                 : "Move it out of the way and copy") +
                                     " the file from the kit's Core folder."));
  }
  // Passing kMaxDetails bounds the findings at the source, so a badly damaged file does not build
  // a long list that would not be printed.
  const CheckReport report = CheckFile(file, kMaxDetails);
  const std::vector<Finding>& findings = report.findings;
  const int status = report.status();
  DoctorResult result;
  result.name = name;
  if (status == 0) {
    result.message = shown + " reads without errors" + through_link;
  } else {
    // Status 2 is a fault, and the message offers reset before check. Any other status but 0 is a
    // warning that offers check alone: the file reads, so there is no reason to replace its
    // values.
    result.verdict = status == 2 ? Verdict::kFault : Verdict::kWarning;
    result.message = shown + (status == 2 ? " does not read completely" : " reads, with remarks") +
                     (status == 2 ? ": to write the defaults, run " +
                                        shell_quote::Command("reset", file) + "; to see why, run "
                                  : ": run ") +
                     shell_quote::Command("check", file) + through_link;
    for (const Finding& finding : findings) result.details.push_back(FormatFinding(file, finding));
    if (report.cut()) result.details.push_back(file + ": " + LeftOutLine(report));
  }
  return result;
}

}  // namespace

// An install that the record shows stopped partway: install refuses the folder until uninstall
// has undone what it did.
DoctorResult InstallRecord(const std::string& game_dir) {
  // Only a stopped install and a foreign record are worth a line. The other two cases are listed
  // without a default label, so that a compiler can warn when a new RecordedInstall value is not
  // handled.
  switch (ReadRecordedInstall(game_dir)) {
    case RecordedInstall::kStopped:
      return MakeResult(kInstallRecordCheck, Verdict::kFault,
                        "an install into this folder stopped partway. " + InstallAdvice(game_dir));
    case RecordedInstall::kNotTheKits:
      return MakeResult(
          kInstallRecordCheck, Verdict::kWarning,
          ".ai-control-kit/record is not one the kit wrote: install and uninstall "
          "refuse this folder. Move the .ai-control-kit folder out of the game folder.");
    case RecordedInstall::kNone:
    case RecordedInstall::kInstalled:
      break;
  }
  return DoctorResult();
}

DoctorResult SettingsFile(const std::string& game_dir) {
  return SettingsFileCheck(kSettingsFileCheck, game_dir,
                           kit_files::PathOf(kit_files::Role::kSettings), kMissingSettingsSentence);
}

DoctorResult DefaultsFile(const std::string& game_dir) {
  return SettingsFileCheck(kDefaultsFileCheck, game_dir,
                           kit_files::PathOf(kit_files::Role::kDefaults),
                           "the editor shows \"File error!\" on Reset and keeps the values shown");
}

// Follows the path a save takes, from the Core folder down to AIConfig.ai, and reports the first
// thing in its way. The later tests assume the earlier ones passed; the verdict is kOk only when
// none of them returned.
DoctorResult CoreWritable(const std::string& game_dir) {
  const std::string core = any_case::PathIn(game_dir, "Core");
  const files::FileState core_state = files::ReadState(core);
  // A missing Core is let through here on purpose, since it gets its own message and install
  // advice just below.
  if (core_state != files::FileState::kMissing && core_state != files::FileState::kFolder) {
    return MakeResult(kCoreWritableCheck, Verdict::kFault,
                      BelowGameFolder(game_dir, core) +
                          " is not a folder: Apply and OK cannot save (\"File error!\"). Move it "
                          "out of the way and copy the kit's Core folder into the game folder.");
  }
  if (!files::IsDirectory(core)) {
    return MakeResult(kCoreWritableCheck, Verdict::kFault,
                      "the Core folder is missing: Apply and OK cannot save (\"File error!\"). " +
                          InstallAdvice(game_dir));
  }
  if (!files::IsWritableFolder(core)) {
    // The cause is read from the error number that the failed write test left behind. Another file
    // call between the two could replace that number, and the message would then name the wrong
    // reason.
    if (files::CauseOf(files::LastErrorNumber()) == files::Cause::kReadOnlyDisk) {
      return MakeResult(kCoreWritableCheck, Verdict::kFault,
                        "the Core folder cannot be written (" + files::LastError() +
                            "): Apply and OK fail with \"File error!\"; " + kReadOnlyDiskAdvice +
                            ".");
    }
    return MakeResult(kCoreWritableCheck, Verdict::kFault,
                      "the Core folder cannot be written (" + files::LastError() +
                          "): Apply and OK fail with \"File error!\". Allow your user to write the "
                          "folder, or move the game out of a protected folder.");
  }
  const std::string file = any_case::PathIn(core, "AIConfig.ai");
  const std::string shown = BelowGameFolder(game_dir, file);
  const files::FileState state = files::ReadState(file);
  if (state == files::FileState::kFolder || state == files::FileState::kNotAFile) {
    return MakeResult(kCoreWritableCheck, Verdict::kFault,
                      shown + " " + files::Describe(state) +
                          ": Apply and OK fail with \"File error!\". Move it out of the way.");
  }
  // Exists comes first because a missing AIConfig.ai does not hinder a save into a writable
  // folder; its absence is reported by SettingsFile instead.
  if (files::Exists(file) && !files::IsWritableFile(file)) {
    const files::Cause cause = files::CauseOf(files::LastErrorNumber());
    // A disk mounted read-only and a file in use come before the read-only mark and the user's
    // rights, because changing either of those would not help while the cause remains.
    if (cause == files::Cause::kReadOnlyDisk || cause == files::Cause::kInUse) {
      return MakeResult(kCoreWritableCheck, Verdict::kFault,
                        shown + " cannot be written (" + files::LastError() +
                            "): Apply and OK fail with \"File error!\"; " +
                            (cause == files::Cause::kInUse ? kInUseAdvice : kReadOnlyDiskAdvice) +
                            ".");
    }
    // Asked only after the cause has been taken, and before the general advice on rights, since
    // clearing the mark is the simpler and more exact remedy.
    if (files::IsMarkedReadOnly(file)) {
      return MakeResult(kCoreWritableCheck, Verdict::kFault,
                        shown +
                            " is read-only: Apply and OK fail with \"File error!\". Clear its "
                            "read-only mark.");
    }
    return MakeResult(
        kCoreWritableCheck, Verdict::kFault,
        shown +
            " may not be written by your user: Apply and OK fail with \"File "
            "error!\". Give your user the right to write it (it may belong to another "
            "user, as after a save run as administrator or root).");
  }
  return MakeResult(kCoreWritableCheck, Verdict::kOk,
                    BelowGameFolder(game_dir, core) + " can be written: a save would succeed");
}

// Files an interrupted save leaves beside the settings file: "AIConfig.ai.<process>-<n>.saving".
DoctorResult SaveLeftovers(const std::string& game_dir) {
  const std::string core = any_case::PathIn(game_dir, "Core");
  std::vector<std::string> names;
  // A Core folder that cannot be listed gives no result here; CoreWritable is the check that
  // speaks about the folder itself.
  if (!files::ListFolder(core, 4096, names)) return DoctorResult();
  DoctorResult result = MakeResult(kSaveLeftoversCheck, Verdict::kWarning, "");
  int old = 0, recent = 0;
  for (const std::string& name : names) {
    const std::string suffix = ".saving";
    // The length test must come first: sizes are unsigned, so for a name shorter than the suffix
    // the subtraction would wrap round, and compare would throw for a position past the end. A
    // name that is just ".saving" is skipped too.
    if (name.size() <= suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
      continue;
    }
    const std::string path = files::Join(core, name);
    const long long age = files::SecondsSinceWritten(path);
    // The limit itself still counts as recent: a file written 600 seconds ago may belong to a
    // running save, one written 601 seconds ago is old.
    const bool stale = age > kStaleSaveSeconds;
    (stale ? old : recent) += 1;
    // Only the detail lines are capped. The counters above go on, so with 150 such files the
    // message says 150 while 100 are listed.
    if (result.details.size() < kMaxDetails) {
      result.details.push_back(BelowGameFolder(game_dir, path) +
                               (stale ? ": older than ten minutes, safe to delete"
                                      : ": written in the last ten minutes; a save may be "
                                        "running"));
    }
  }
  // The warning was prepared before the search, so it has to be dropped when no name matched.
  if (old + recent == 0) return DoctorResult();
  result.message = std::to_string(old + recent) +
                   (old + recent == 1 ? " file left by a save that did not finish"
                                      : " files left by saves that did not finish") +
                   ": the settings file itself is whole (a save replaces it in one step)." +
                   (old > 0 ? " Delete those older than ten minutes." : "");
  return result;
}

// Windows' per-user copy of the settings file, made when a program without administrator rights
// saved into a game folder under Program Files: the game and the editor read that copy instead.
DoctorResult VirtualStoreCopy(const std::string& game_dir) {
#ifdef _WIN32
  // The lookup takes a wide path, so the folder is widened for it and the path found is narrowed
  // again for the message.
  const virtual_store::Copy copy = virtual_store::FindCopy(files::Widen(game_dir));
  if (copy.exists) {
    return MakeResult(
        kVirtualStoreCopyCheck, Verdict::kWarning,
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
  // Reached on Windows when no copy exists, and on other systems every time, as the lookup is not
  // compiled there.
  return MakeResult(kVirtualStoreCopyCheck, Verdict::kOk,
                    "Windows keeps no copy of " + shell_quote::Shown("Core/AIConfig.ai") +
                        ": the game reads this one");
}

// Names the game finds in any letter case: where two differ only in letter case, one is unused.
DoctorResult LetterCase(const std::string& game_dir) {
  using kit_files::PathOf;
  using kit_files::Role;
  const char* const names[] = {PathOf(Role::kSettings), PathOf(Role::kDefaults),
                               PathOf(Role::kProxy),    KIT_GAME_MODULE,
                               PathOf(Role::kEditor),   KIT_PROXY_LOG_NAME};
  // Two lists kept in step: used[i] is the entry found in place of unused[i], so both must grow
  // together.
  std::vector<std::string> unused, used;
  for (const char* name : names) {
    const any_case::FoundPath found = any_case::FindPath(game_dir, name);
    for (const std::string& path : found.shadowed) {
      // Several of the names can lie in the same folder, so a second folder "core" would turn up
      // once for each name looked up below it. It is reported once.
      if (std::find(unused.begin(), unused.end(), path) != unused.end()) continue;
      // The entry used instead lies in the same folder, on the path that was found.
      const std::string folder = files::FolderOf(path);
      // Cuts the found path down to the entry beside the unused one. With "game/Core/AIConfig.ai"
      // found and "game/core" unused, folder is "game", the search from position 5 stops at the
      // slash at 9, and "game/Core" is kept. When the unused entry is the file itself, no further
      // slash is found, end is npos, and the whole path is kept.
      const std::string::size_type end = found.path.find('/', folder.size() + 1);
      unused.push_back(path);
      used.push_back(found.path.substr(0, end));
    }
  }
  if (unused.empty()) return DoctorResult();
  DoctorResult result = MakeResult(
      kLetterCaseCheck, Verdict::kWarning,
      "names that differ only in letter case: the game uses one of each and never the other. "
      "Move what you need into the one used and remove the other.");
  // Goes by index because each line needs the pair; DiagnoseFolder applies the cap on details
  // afterwards.
  for (std::size_t i = 0; i < unused.size(); ++i) {
    result.details.push_back(BelowGameFolder(game_dir, unused[i]) + " is not used; " +
                             BelowGameFolder(game_dir, used[i]) + " is");
  }
  return result;
}
