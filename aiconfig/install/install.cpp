// install: the game folder is looked up once (each kit file's real name, in any letter case, and
// what lies there), a plan is made from it and the record, checked, then printed (--dry-run) or
// written to the record and carried out one step at a time. Uninstall undoes what the record
// holds (uninstall.cpp).
#include "install/install.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

#include "base/any_case.h"
#include "files.h"
#include "forwarded_exports.h"
#include "install/kit_state.h"
#include "install/record.h"
#include "kit/kit_files.h"
#include "kit/program_version.h"
#include "kit/sha256.h"
#include "output/advice.h"
#include "output/output.h"
#include "output/refusal.h"
#include "output/shell_quote.h"
#include "platform/virtual_store.h"

const char kDryRunEnd[] = "aiconfig: nothing was changed (--dry-run only shows what would be done)";

std::string KitSourceProblem(const std::string& from, const std::string& game) {
  for (const char* name : kit_files::InstalledPaths()) {
    if (!files::Inspect(kit_files::SourceIn(from, *kit_files::FileOf(name))).is_file()) {
      std::string programs;
      for (const char* each : kit_files::InstalledPaths()) {
        if (std::strchr(each, '/') == nullptr) programs += std::string(each) + ", ";
      }
      return from + " lacks " + name + ": give --from the folder of the unpacked kit (it holds " +
             programs.substr(0, programs.size() - 2) + " and Core)";
    }
  }
  if (files::SameEntry(from, game)) {
    return "the kit's folder " + from +
           " is the game folder: unpack the kit in a folder of its own and run its aiconfig, or "
           "give --from that folder";
  }
  return std::string();
}

namespace {

using kit_record::Kind;
using kit_record::Record;
using kit_record::RecordEntry;
using refusal::Refuse;

constexpr char kCommand[] = "install";

// One of the kit's files and its place in the game folder, looked up once.
struct KitFile {
  std::string source;      // in the kit's folder
  std::string hash;        // of the kit's file
  std::string relative;    // in the game folder: the real names of what exists, in any letter case
  std::string target;      // the game folder joined with relative
  files::Entry now;        // what lies at target now, not followed
  std::string now_hash;    // its SHA-256 when it is a file
  std::uint64_t size = 0;  // of the kit's file
  bool beside = false;     // the kit's settings beside the player's (relative ends in ".new")
  bool settled = false;    // nothing to do: this kit's file is there already, or the player's
                           // settings are the kit's
};

// The game folder as install finds it.
struct GameFolder {
  std::string path;
  std::string core_name;  // the game's Core folder in its real letter case
  std::string core_path;
  bool make_core = false;
  std::vector<KitFile> files;  // in the order of kit_files::InstalledPaths()
};

// Looks the kit's files up in the game folder and in the kit's folder from. Empty, or why install
// refuses.
std::string Resolve(const std::string& game, const std::string& from, GameFolder& folder) {
  folder.path = game;
  // The game's Core folder in whatever letter case it has; a link to a folder is that folder.
  const any_case::Found core = any_case::FindInFolder(game, "Core");
  folder.core_name = core.found() ? core.name : "Core";
  folder.core_path = files::Join(game, folder.core_name);
  const files::Entry core_self = files::Inspect(folder.core_path);
  if (core_self.exists() && !files::InspectFollowing(folder.core_path).is_folder()) {
    return folder.core_path + " is not a folder" +
           (core_self.is_link() ? " (a link that leads to none)" : "");
  }
  folder.make_core = !core_self.exists();
  for (const char* name : kit_files::InstalledPaths()) {
    KitFile file;
    file.source = kit_files::SourceIn(from, *kit_files::FileOf(name));
    file.hash = kit_state::FileHash(file.source);
    if (file.hash.empty()) return file.source + " cannot be read";
    file.size = files::Inspect(file.source).size;
    const std::string kit_name = name;
    const bool in_core = kit_name.compare(0, 5, "Core/") == 0;
    const std::string parent = in_core ? folder.core_name : std::string();
    const std::string parent_path = in_core ? folder.core_path : game;
    std::string file_name = in_core ? kit_name.substr(5) : kit_name;
    any_case::Found found = any_case::FindInFolder(parent_path, file_name);
    if (kit_name == kit_state::kSettings && found.found()) {
      // The player's settings stay; the kit's go beside them when they differ.
      const std::string settings = files::Join(parent_path, found.name);
      if (!files::Inspect(settings).is_file()) return settings + " is not a file";
      std::string unread;
      const std::string settings_hash = kit_state::JudgedHash(settings, unread);
      if (!unread.empty()) return unread;
      if (settings_hash == file.hash) {
        file.settled = true;
        file.relative = kit_state::Relative(parent, found.name);
        file.target = settings;
        folder.files.push_back(file);
        continue;
      }
      file_name = found.name + ".new";
      found = any_case::FindInFolder(parent_path, file_name);
      file.beside = true;
    }
    file.relative = kit_state::Relative(parent, found.found() ? found.name : file_name);
    file.target = files::Join(game, file.relative);
    file.now = files::Inspect(file.target);
    if (file.now.is_file()) {
      std::string unread;
      file.now_hash = kit_state::JudgedHash(file.target, unread);
      if (!unread.empty()) return unread;
    }
    file.settled = file.now.is_file() && file.now_hash == file.hash;
    folder.files.push_back(file);
  }
  return std::string();
}

// One step of the plan: one kit file into place.
struct Step {
  const KitFile* file = nullptr;
  enum Action { kAdd, kReplace, kUpdate } action = kAdd;
  bool keep_changed = false;  // an upgrade over a kit file the player changed (--force): theirs
                              // is kept in the kept folder
};

// What install will do, in order: make Core (right before its first file), then each step.
struct Plan {
  std::string version;  // of the kit being installed; empty when its programs have none
  bool make_core = false;
  std::string core_name;
  std::vector<Step> steps;
  // Core is made right before the step of this index, its first file (steps.size(): after them
  // all): copies outside it come first, so a disk that is full from the start stops the run
  // before anything has changed.
  std::size_t core_before = 0;
  // The bytes of the game folder's disk the run takes at most: each copy, each folder made, the
  // record and its new copy, counted in whole blocks.
  unsigned long long room = 0;
};

// A file or folder's room on a disk: whole blocks of the usual 4 KB.
unsigned long long Blocks(unsigned long long bytes) { return (bytes + 4095) / 4096 * 4096; }

// Makes the plan from the game folder and the record of an earlier install. Empty, or why install
// refuses.
std::string MakePlan(const GameFolder& folder, const Record& record, const InstallOptions& options,
                     Plan& plan) {
  plan.make_core = folder.make_core;
  plan.core_name = folder.core_name;
  for (const KitFile& file : folder.files) {
    if (file.settled) continue;
    if (file.now.exists() && !file.now.is_file()) {
      return file.target + " is a folder or a link, not a file: move it away first";
    }
    Step step;
    step.file = &file;
    const RecordEntry* recorded = record.Find(file.relative);
    if (recorded != nullptr) {
      if (file.now.exists() && !recorded->Has(file.now_hash)) {
        if (!options.force) {
          // The player's settings stay in use whichever way is taken: the one command keeps
          // the changed file and installs the rest.
          const std::string from =
              options.from.empty() ? std::string() : " --from " + shell_quote::Quoted(options.from);
          return file.target +
                 " was changed since the kit installed it: move it away first, or run " +
                 shell_quote::Command("install --force" + from, folder.path) +
                 ", which keeps it in " + kit_state::kKeptFolder +
                 "/ and puts the kit's in its place";
        }
        step.keep_changed = true;
      }
      step.action = Step::kUpdate;
    } else {
      step.action = file.now.exists() ? Step::kReplace : Step::kAdd;
    }
    plan.steps.push_back(step);
  }
  plan.room = Blocks(1) * 2 + (plan.make_core ? Blocks(1) : 0);
  for (const Step& step : plan.steps) {
    plan.room += Blocks(step.file->size) + (step.action == Step::kReplace ? Blocks(1) : 0);
  }
  plan.core_before = plan.steps.size();
  for (std::size_t i = 0; i < plan.steps.size(); ++i) {
    if (kit_state::FolderPart(plan.steps[i].file->relative) == plan.core_name) {
      plan.core_before = i;
      break;
    }
  }
  return std::string();
}

// Checks that every step of the plan can run: the backups' places free and inside the kit's
// folder, no file to replace held open by another program, every folder to change writable by
// this user. Empty, or why install refuses.
std::string CheckPlan(const GameFolder& folder, const Plan& plan) {
  const std::string& game = folder.path;
  for (const Step& step : plan.steps) {
    const KitFile& file = *step.file;
    if (step.action == Step::kReplace) {
      const std::string backup = "backup/" + file.relative;
      if (kit_state::ThroughLink(files::Join(game, kit_state::kFolder), backup)) {
        return kit_state::Path(game, "backup") + " leads through a link elsewhere";
      }
      if (files::Inspect(kit_state::Path(game, backup)).exists()) {
        return kit_state::Path(game, backup) + " is in the way of the backup of " + file.relative;
      }
    }
    // The running aiconfig's own file is moved aside, not refused. A scanner's hold is waited
    // out (HeldOpen).
    if (file.now.exists() && !files::IsRunningProgram(file.target) &&
        files::HeldOpen(file.target)) {
      return refusal::InUse(file.target);
    }
  }
  // The copies need room on the game folder's disk before anything of it moves: refused here,
  // a full disk changes nothing.
  const long long free_bytes = files::FreeBytes(game);
  if (free_bytes >= 0 && static_cast<unsigned long long>(free_bytes) < plan.room) {
    return "the disk of " + game + " is too full: install needs about " +
           std::to_string((plan.room - static_cast<unsigned long long>(free_bytes) + 1023) / 1024) +
           " KB more than it has free (" + std::to_string(free_bytes / 1024) +
           " KB): " + DiskFullAdvice(plan.room - static_cast<unsigned long long>(free_bytes));
  }
  for (const std::string& path : {game, folder.core_path, files::Join(game, kit_state::kFolder)}) {
    if (files::Inspect(path).exists() && !files::IsWritableFolder(path)) {
      return refusal::NotWritable(path);
    }
  }
  return std::string();
}

// The plan in the record, before the first change: each file with every SHA-256 the kit has put
// there, the kit's Core folder when the plan makes it.
void PutInRecord(const Plan& plan, Record& record) {
  record.version = plan.version.empty() ? "unknown" : plan.version;
  record.complete = false;
  if (plan.make_core && record.Find(plan.core_name) == nullptr) {
    record.entries.push_back({Kind::kFolder, plan.core_name, {}});
  }
  for (const Step& step : plan.steps) {
    RecordEntry* recorded = record.Find(step.file->relative);
    if (recorded == nullptr) {
      record.entries.push_back({step.action == Step::kReplace ? Kind::kReplaced : Kind::kAdded,
                                step.file->relative,
                                {}});
      recorded = &record.entries.back();
    }
    if (!recorded->Has(step.file->hash)) recorded->hashes.push_back(step.file->hash);
  }
}

// The lines of the plan, as the run prints each when done and a dry run prints them all.
std::string MadeCoreLine(const Plan& plan) {
  return "made     " + shell_quote::Shown(plan.core_name + "/");
}

std::string StepLine(const Step& step) {
  static const char* const kVerb[] = {"added   ", "replaced", "upgraded"};
  std::string line =
      std::string(kVerb[step.action]) + " " + shell_quote::Shown(step.file->relative);
  if (step.action == Step::kReplace) {
    line += " (the earlier file is kept in " +
            shell_quote::Shown(std::string(kit_state::kFolder) + "/backup") + ")";
  }
  if (step.file->beside) line += " (your own settings file stays as it is)";
  if (step.keep_changed) {
    line += " (yours, changed since the install, is kept in " +
            shell_quote::Shown(std::string(kit_state::kKeptFolder) + "/") + ")";
  }
  return line;
}

// The version of the kit in the folder from, read from its programs' version records (the kit
// being installed, which need not be the running program's).
std::string KitVersion(const std::string& from) {
  for (const kit_files::File& program : kit_files::kFiles) {
    PeVersion version;
    if (program.version_record && program_version::Read(files::Join(from, program.path), version) &&
        version.found) {
      return program_version::Text(version.file_version);
    }
  }
  return std::string();
}

// The kit's version in a message.
std::string Described(const std::string& version) {
  return version.empty() ? "a kit that does not say its version" : version;
}

// The tests' switch, in test builds only (KIT_TEST_HOOKS): AICONFIG_STOP_AFTER_STEP=N ends the
// process at once after step N, as a power cut or a killed run would. A player's program has no
// such switch.
void MaybeStop(int step) {
#ifdef KIT_TEST_HOOKS
  const char* stop = std::getenv("AICONFIG_STOP_AFTER_STEP");
  if (stop != nullptr && std::atoi(stop) == step) {
    std::cout.flush();
    std::_Exit(9);
  }
#else
  (void)step;
#endif
}

// Carries the plan out, the record in place. Each step is one change of the game folder, printed
// when done; a step that fails ends the run (exit 3, or a refusal when nothing has changed yet and
// the record is put back as it was).
class Carrier {
 public:
  Carrier(const GameFolder& folder, const Plan& plan, const std::string& earlier_record,
          std::ostream& out)
      : folder_(folder), plan_(plan), earlier_record_(earlier_record), out_(out) {}

  int Run(Record& record) {
    if (!kit_record::Write(game(), record)) {
      // Nothing of the game folder has changed yet.
      return Refuse(kCommand, "cannot write " + kit_state::Path(game(), "record") +
                                  refusal::BecauseOfLast(kit_state::Path(game(), "record")));
    }
    MaybeStop(++step_number_);
    int counts[3] = {0, 0, 0};
    for (std::size_t i = 0; i <= plan_.steps.size(); ++i) {
      if (plan_.make_core && i == plan_.core_before && !MakeCore()) {
        return Fail("cannot make " + folder_.core_path, game());
      }
      if (i == plan_.steps.size()) break;
      const Step& step = plan_.steps[i];
      const int status = Put(step);
      if (status != 0) return status;
      ++counts[step.action];
    }
    record.complete = true;
    if (!kit_record::Write(game(), record)) {
      return Fail("cannot write " + kit_state::Path(game(), "record"),
                  kit_state::Path(game(), "record"));
    }
    out_ << "aiconfig: installed " << Described(plan_.version) << " into "
         << shell_quote::Shown(game()) << ": " << counts[0] << " added, " << counts[1]
         << " replaced, " << counts[2] << " upgraded; to undo it, run "
         << shell_quote::Command("uninstall", game()) << std::endl;
    return 0;
  }

 private:
  const std::string& game() const { return folder_.path; }

  bool MakeCore() {
    if (!files::MakeFolder(folder_.core_path)) return false;
    changed_ = true;
    out_ << MadeCoreLine(plan_) << std::endl;
    MaybeStop(++step_number_);
    return true;
  }

  // One kit file into place: the kit's copied beside the record first, so that a disk too full
  // for it stops the run before anything of the player's has moved; then the file there before
  // moved into backup/ (a replace) or, changed by the player and --force given, into the kept
  // folder; then the copy renamed into place. Before each change the target is looked at again:
  // the player may have saved, or something may have been put there, since the plan was made;
  // then the run stops there, the target as it is.
  int Put(const Step& step) {
    const KitFile& file = *step.file;
    const std::string incoming = kit_state::Path(game(), "incoming");
    std::string changed = ChangedSinceThePlan(file);
    if (!changed.empty()) return Stop(changed);
    // The checksum of the bytes actually copied: a kit file that changed since the plan (another
    // download unpacked over the kit meanwhile) is not put in place under the plan's checksum.
    Sha256 copied;
    if (!files::Copy(file.source, incoming,
                     [&copied](const char* data, std::size_t size) { copied.Add(data, size); })) {
      return Fail("cannot copy " + file.source + " into " + files::Join(game(), kit_state::kFolder),
                  incoming, file.size);
    }
    if (copied.HexDigest() != file.hash) {
      files::RemoveFile(incoming);
      return Stop(file.source +
                  " changed while install was running (is the kit being unpacked "
                  "again?); run install again once it is complete");
    }
    if (step.action == Step::kReplace) {
      const std::string backup = kit_state::Path(game(), "backup/" + file.relative);
      if (!kit_state::MakeFolders(files::Join(game(), kit_state::kFolder),
                                  kit_state::FolderPart("backup/" + file.relative))) {
        return FailWithout(incoming, "cannot make the folder of " + backup, backup);
      }
      changed = ChangedSinceThePlan(file);
      if (!changed.empty()) return StopWithout(incoming, changed);
      if (!files::MoveNew(file.target, backup)) {
        return FailWithout(
            incoming,
            "cannot move " + shell_quote::Shown(file.target) + " to " + shell_quote::Shown(backup),
            file.target);
      }
      changed_ = true;
      // Changed in the moment between the look and the move: it goes back, never over anything.
      const files::Entry moved = files::Inspect(backup);
      std::string unread;
      if (!moved.is_file() || kit_state::JudgedHash(backup, unread) != file.now_hash) {
        if (!files::MoveNew(backup, file.target)) {
          return FailWithout(incoming, "cannot put " + backup + " back as " + file.target, backup);
        }
        return StopWithout(
            incoming, file.target + " changed while install was moving it; it is left as it is");
      }
      MaybeStop(++step_number_);
    }
    if (step.action == Step::kUpdate) {
      changed = ChangedSinceThePlan(file);
      if (!changed.empty()) return StopWithout(incoming, changed);
      if (step.keep_changed) {
        // The player's own version of a kit file, kept where uninstall --force keeps one.
        const int status = Keep(file, incoming);
        if (status != 0) return status;
      } else if (files::IsRunningProgram(file.target)) {
        // The kit's earlier file: the running aiconfig's own is moved aside (it cannot be
        // replaced while it runs), a read-only mark is cleared.
        if (!files::MoveAside(file.target, kit_state::Path(game(), kit_state::kAsideName))) {
          return FailWithout(incoming, "cannot move the running " + file.target + " aside",
                             file.target);
        }
        changed_ = true;
      } else if (files::Inspect(file.target).exists() && !files::MakeWritable(file.target)) {
        // (A kit file the player deleted is simply put back.)
        return FailWithout(incoming, "cannot clear the read-only mark of " + file.target,
                           file.target);
      }
    }
    // A file the plan adds never replaces one that appeared meanwhile; the kit's earlier file of
    // an upgrade, looked at again just now, is replaced.
    const bool placed = step.action == Step::kUpdate && files::Inspect(file.target).exists()
                            ? files::Move(incoming, file.target)
                            : files::MoveNew(incoming, file.target);
    if (!placed) {
      if (files::Inspect(file.target).exists() && step.action != Step::kUpdate) {
        return StopWithout(incoming, file.target +
                                         " was put there by another program after install "
                                         "looked; it is left as it is");
      }
      return FailWithout(incoming, "cannot put " + file.target + " in place", file.target);
    }
    changed_ = true;
    out_ << StepLine(step) << std::endl;
    MaybeStop(++step_number_);
    return 0;
  }

  // Moves the player's changed file at the target of an upgrade into the kept folder, under a
  // name of its own there.
  int Keep(const KitFile& file, const std::string& incoming) {
    const std::string name = kit_state::KeptName(game(), file.relative);
    const std::string kept = files::Join(files::Join(game(), kit_state::kKeptFolder), name);
    std::vector<std::string> made;
    if (name.empty() ||
        !kit_state::MakeFolders(
            game(), kit_state::FolderPart(std::string(kit_state::kKeptFolder) + "/" + name),
            &made) ||
        !files::MoveNew(file.target, kept)) {
      // The reason first: the kept folder made for this move goes again when nothing is in it.
      const std::string why = "cannot move " + shell_quote::Shown(file.target) + " to " +
                              shell_quote::Shown(kept) + refusal::BecauseOfLast(file.target);
      kit_state::RemoveMadeFolders(made);
      return StopWithout(incoming, why);
    }
    changed_ = true;
    return 0;
  }

  // A failed step after the copy was made: the copy goes (a full disk gets its room back).
  int FailWithout(const std::string& incoming, const std::string& what, const std::string& path) {
    const std::string because = refusal::BecauseOfLast(path);
    files::RemoveFile(incoming);
    return Stop(what + because);
  }
  int StopWithout(const std::string& incoming, const std::string& why) {
    files::RemoveFile(incoming);
    return Stop(why);
  }

  // Why the target of a step is no longer what the plan found there, "" when it is.
  std::string ChangedSinceThePlan(const KitFile& file) const {
    const files::Entry now = files::Inspect(file.target);
    if (now.kind == file.now.kind && !now.is_file()) return std::string();
    if (now.kind == file.now.kind) {
      // A file held so that it cannot be read is waited for, never taken for a changed one.
      std::string unread;
      const std::string hash = kit_state::JudgedHash(file.target, unread);
      if (!unread.empty()) return unread;
      if (hash == file.now_hash) return std::string();
    }
    if (!file.now.exists()) {
      return file.target + " appeared after install looked (saved meanwhile?); it is left as it is";
    }
    if (now.is_link()) {
      return file.target + " became a link after install looked; it is left as it is";
    }
    return file.target + " changed after install looked (saved meanwhile?); it is left as it is";
  }

  // A failed call: what failed, the system's reason and the advice that fits it (path: the file
  // or folder the call concerned).
  int Fail(const std::string& what, const std::string& path, unsigned long long needed = 0) {
    return Stop(what + refusal::BecauseOfLast(path, needed));
  }

  // Ends the run at this step: a refusal when nothing of the game folder has changed yet (the
  // record put back as it was), else exit 3 and the advice to undo it.
  int Stop(const std::string& why) {
    if (!changed_) {
      files::RemoveFile(kit_state::Path(game(), "incoming"));
      if (earlier_record_.empty()) {
        files::RemoveFile(kit_state::Path(game(), "record"));
      } else {
        kit_record::WriteText(game(), earlier_record_);
      }
      kit_state::RemoveLeftovers(game());
      return Refuse(kCommand, why);
    }
    std::cerr << "aiconfig: install: " << output::OneLineOf(why)
              << "; the folder is partly installed: to undo what was done, run "
              << shell_quote::Command("uninstall", game()) << std::endl;
    return 3;
  }

  const GameFolder& folder_;
  const Plan& plan_;
  const std::string& earlier_record_;
  std::ostream& out_;
  int step_number_ = 0;
  bool changed_ = false;  // whether anything of the game folder has changed yet
};

}  // namespace

int InstallKit(const InstallOptions& options, std::ostream& out) {
  const std::string& game = options.game_dir;
  if (!files::InspectFollowing(game).is_folder()) {
    return Refuse(kCommand, shell_quote::Shown(game) + " is not a folder");
  }
  const std::string from = options.from.empty() ? files::ProgramFolder() : options.from;
  const std::string no_kit = KitSourceProblem(from, game);
  if (!no_kit.empty()) return Refuse(kCommand, no_kit);
  if (!options.force && !any_case::FindInFolder(game, KIT_GAME_MODULE).found()) {
    return Refuse(kCommand, shell_quote::Shown(game) +
                                " holds no " KIT_GAME_MODULE
                                ", so it is not the game's folder; give the folder that holds "
                                "the game's " KIT_GAME_MODULE " (--force installs all the same)");
  }
  const std::string problem = virtual_store::ProtectedFolderProblem(game);
  if (!problem.empty()) return Refuse(kCommand, shell_quote::Shown(game) + ": " + problem);
  // One run at a time, from before the record is read until the run ends; a dry run changes
  // nothing and takes no lock.
  kit_state::RunGuard guard(game);
  bool have_record = false;
  Record record;
  const int refused = guard.Start(kCommand, options.dry_run, have_record, record);
  if (refused != 0) return refused;
  if (have_record && !record.complete) {
    return Refuse(kCommand, "an earlier install into " + shell_quote::Shown(game) +
                                " stopped partway: first run " +
                                shell_quote::Command("uninstall", game) + ", then install again");
  }
  const std::string earlier_record = have_record ? kit_record::Format(record) : std::string();
  const files::Entry state_folder = files::Inspect(files::Join(game, kit_state::kFolder));
  if (state_folder.exists() && !state_folder.is_folder()) {
    return Refuse(kCommand,
                  shell_quote::Shown(files::Join(game, kit_state::kFolder)) + " is not a folder");
  }

  GameFolder folder;
  std::string why = Resolve(game, from, folder);
  if (!why.empty()) return Refuse(kCommand, why);
  if (!options.settings_beside) {
    for (KitFile& file : folder.files) {
      if (file.beside) file.settled = true;
    }
  }
  Plan plan;
  plan.version = KitVersion(from);
  why = MakePlan(folder, record, options, plan);
  if (why.empty()) why = CheckPlan(folder, plan);
  if (!why.empty()) return Refuse(kCommand, why);

  if (plan.steps.empty() && !plan.make_core) {
    out << "aiconfig: " << shell_quote::Shown(game) << " holds this kit's files already ("
        << (plan.version.empty() ? Described(plan.version) : "version " + plan.version)
        << "): nothing to do" << std::endl;
    return 0;
  }
  if (options.dry_run) {
    // The lines the run would print, in its order.
    for (std::size_t i = 0; i <= plan.steps.size(); ++i) {
      if (plan.make_core && i == plan.core_before) out << MadeCoreLine(plan) << "\n";
      if (i < plan.steps.size()) out << StepLine(plan.steps[i]) << "\n";
    }
    out << kDryRunEnd << std::endl;
    return 0;
  }
  PutInRecord(plan, record);
  return Carrier(folder, plan, earlier_record, out).Run(record);
}
