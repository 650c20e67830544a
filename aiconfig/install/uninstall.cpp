// uninstall: the record read, an undo planned for each recorded path from what lies there now
// (the walk runs backwards, the last step first), the plan checked, then printed (--dry-run) or
// carried out with the record rewritten after each path, so that a stopped run goes on where it
// stopped (on a disk too full for that, where the disk alone tells the next run the path is done).
#include <iostream>
#include <vector>

#include "base/any_case.h"
#include "files.h"
#include "install/install.h"
#include "install/kit_state.h"
#include "install/record.h"
#include "output/output.h"
#include "output/refusal.h"
#include "output/shell_quote.h"

namespace {

bool IsSettings(const kit_record::RecordEntry& entry) {
  return any_case::SameIgnoringCase(entry.path, kit_state::kSettings);
}

using kit_record::Kind;
using kit_record::Record;
using kit_record::RecordEntry;
using refusal::Refuse;

constexpr char kCommand[] = "uninstall";

// What uninstall does with one recorded path.
struct Undo {
  const RecordEntry* entry = nullptr;
  enum { kNothing, kRemove, kRestore, kKeep, kMoveToKept } action = kNothing;
  bool restore_after = false;  // a replaced file whose backup goes back after the move
  std::string kept;            // relative path below the kept folder
};

// What the advice of --force adds when the player's settings, which the kit added and the player
// has saved since, would go to the kept folder too: said, with the way back.
std::string SettingsGoToo(const std::string& game, const Record& record) {
  const RecordEntry* settings = record.Find(kit_state::kSettings);
  if (settings == nullptr) return std::string();
  const std::string path = files::Join(game, settings->path);
  std::string unread;
  const std::string hash = kit_state::JudgedHash(path, unread);
  if (!files::Inspect(path).is_file() || settings->Has(hash)) return std::string();
  return " (your changed " + shell_quote::Shown(settings->path) +
         " goes there too, where the game no longer reads it: to use it again, put it back as " +
         shell_quote::Shown(settings->path) + ")";
}

// The undo of each recorded path, last recorded first. Empty, or why uninstall refuses.
std::string PlanUndo(const std::string& game, const Record& record, bool force,
                     std::vector<Undo>& undos) {
  for (auto it = record.entries.rbegin(); it != record.entries.rend(); ++it) {
    const RecordEntry& entry = *it;
    Undo undo;
    undo.entry = &entry;
    if (entry.kind == Kind::kFolder) {
      undos.push_back(undo);
      continue;
    }
    const std::string target = files::Join(game, entry.path);
    const files::Entry now = files::Inspect(target);
    const bool backup = entry.kind == Kind::kReplaced &&
                        files::Inspect(kit_state::Path(game, "backup/" + entry.path)).is_file();
    std::string unread;
    const std::string hash = kit_state::JudgedHash(target, unread);
    if (!unread.empty()) return unread;
    const bool kits = now.is_file() && entry.Has(hash);
    if (!now.exists()) {
      if (backup) undo.action = Undo::kRestore;
    } else if (kits) {
      undo.action = Undo::kRemove;
      undo.restore_after = backup;
    } else if (entry.kind == Kind::kReplaced && !backup) {
      undo.action = Undo::kNothing;  // the step never ran: this is the file from before
    } else if (!force) {
      if (backup) {
        return shell_quote::Shown(target) +
               " was changed since the install, and the file from before it lies in " +
               shell_quote::Shown(std::string(kit_state::kFolder) + "/backup") +
               ": --force moves yours to " +
               shell_quote::Shown(std::string(kit_state::kKeptFolder) + "/") +
               " and puts that one back" + SettingsGoToo(game, record);
      }
      undo.action = Undo::kKeep;
    } else {
      undo.action = Undo::kMoveToKept;
      undo.restore_after = backup;
    }
    // The running aiconfig's own file is moved aside, not refused.
    if ((undo.action == Undo::kRemove || undo.action == Undo::kMoveToKept) &&
        !files::IsRunningProgram(target) && files::HeldOpen(target)) {
      return refusal::InUse(target);
    }
    undos.push_back(undo);
  }
  if (!files::IsWritableFolder(game)) {
    return refusal::NotWritable(game);
  }
  if (kit_state::ThroughLink(game, kit_state::kKeptFolder)) {
    return shell_quote::Shown(files::Join(game, kit_state::kKeptFolder)) +
           " is a link: move it away first";
  }
  return std::string();
}

// Carries the undos out in order (or, in a dry run, only prints them), each line printed once its
// change is done.
class Undoer {
 public:
  Undoer(const std::string& game, bool dry_run, std::ostream& out)
      : game_(game), dry_run_(dry_run), out_(out) {}

  int Run(std::vector<Undo>& undos, Record& record) {
    for (Undo& undo : undos) {
      const int status = Do(undo);
      if (status != 0) return status;
      if (!dry_run_) {
        // Done with this entry, always the last one left (the walk runs backwards): a run
        // stopped from here on does not redo it. A disk too full for the new record is no
        // failure where the next run tells from the disk alone that this entry is done, which
        // is everywhere but a file put back that bears a checksum of the kit's.
        const bool must_forget = MustForget(undo);
        record.entries.pop_back();
        if (!kit_record::Write(game_, record)) {
          const unsigned long error = files::LastErrorNumber();
          if (must_forget || files::CauseOf(error) != files::Cause::kDiskFull) {
            const std::string path = kit_state::Path(game_, "record");
            return Stop("cannot write " + path +
                        refusal::Because(error, path, kit_record::Format(record).size() + 4096));
          }
        }
      }
    }
    if (dry_run_) {
      out_ << kDryRunEnd << std::endl;
      return 0;
    }
    // The kit's own folder: its record, then whatever a stopped run left (a run stopped from
    // here on leaves no record, and the next one removes the rest).
    files::RemoveFile(kit_state::Path(game_, "record"));
    kit_state::RemoveLeftovers(game_);
    const std::string others = kit_state::OtherFiles(game_);
    if (!others.empty()) {
      out_ << "kept     " << shell_quote::Shown(std::string(kit_state::kFolder) + "/")
           << " (it holds " << others << ", which are not the kit's)" << std::endl;
    }
    out_ << "aiconfig: uninstalled from " << shell_quote::Shown(game_) << ": " << removed_
         << " removed, " << restored_ << " restored, " << kept_ << " kept" << std::endl;
    return 0;
  }

 private:
  int Do(Undo& undo) {
    const RecordEntry& entry = *undo.entry;
    const std::string target = files::Join(game_, entry.path);
    if (entry.kind == Kind::kFolder) {
      RemoveFolder(entry.path);
      return 0;
    }
    if (undo.action == Undo::kKeep) {
      ++kept_;
      out_ << "kept     " << shell_quote::Shown(entry.path)
           << " (changed since the install: your own now; --force moves it to "
           << shell_quote::Shown(std::string(kit_state::kKeptFolder) + "/")
           << (IsSettings(entry) ? ", where the game no longer reads it: put it back as " +
                                       shell_quote::Shown(entry.path) + " to use it again"
                                 : std::string())
           << ")" << std::endl;
    } else if (undo.action == Undo::kMoveToKept) {
      undo.kept = kit_state::KeptName(game_, entry.path);
      const std::string kept_folder = files::Join(game_, kit_state::kKeptFolder);
      const std::string kept_path = files::Join(kept_folder, undo.kept);
      if (!dry_run_) {
        std::vector<std::string> made;
        if (undo.kept.empty() ||
            !kit_state::MakeFolders(
                game_, kit_state::FolderPart(std::string(kit_state::kKeptFolder) + "/" + undo.kept),
                &made) ||
            !files::MoveNew(target, kept_path)) {
          // The reason first: the kept folder made for this move goes again when nothing is in
          // it, so that a refusal leaves the game folder as it was.
          const std::string why = "cannot move " + shell_quote::Shown(target) + " to " +
                                  shell_quote::Shown(kept_path) + refusal::BecauseOfLast(target);
          kit_state::RemoveMadeFolders(made);
          return Stop(why);
        }
        changed_ = true;
      }
      ++kept_;
      out_ << "moved    " << shell_quote::Shown(entry.path) << " to "
           << shell_quote::Shown(std::string(kit_state::kKeptFolder) + "/" + undo.kept)
           << " (changed since the install";
      if (IsSettings(entry)) {
        // The player's settings out of the game's reach: said, with the way back.
        out_ << "; your settings, which the game no longer reads there: to use them again, put "
                "that file back as "
             << shell_quote::Shown(entry.path);
      }
      out_ << ")" << std::endl;
    } else if (undo.action == Undo::kRemove) {
      if (!dry_run_) {
        // Looked at again: the player may have saved over the kit's file since the plan.
        std::string unread;
        const std::string hash = kit_state::JudgedHash(target, unread);
        if (!unread.empty()) return Stop(unread);
        if (!(files::Inspect(target).is_file() && entry.Has(hash))) {
          return Stop(target +
                      " changed after uninstall looked (saved meanwhile?); it is left "
                      "as it is");
        }
        // The running aiconfig's own file is moved out of the folder (it cannot be removed
        // while it runs); a read-only mark on the kit's copy is cleared first.
        if (files::IsRunningProgram(target)) {
          if (!files::MoveAside(target, kit_state::Path(game_, kit_state::kAsideName))) {
            return Fail("cannot move the running " + target + " aside", target);
          }
        } else if (!files::MakeWritable(target) || !files::RemoveFile(target)) {
          return Fail("cannot remove " + target, target);
        }
        changed_ = true;
      }
      if (!undo.restore_after) {
        ++removed_;
        out_ << "removed  " << shell_quote::Shown(entry.path) << std::endl;
      }
    }
    if (undo.action == Undo::kRestore || undo.restore_after) {
      const std::string backup = kit_state::Path(game_, "backup/" + entry.path);
      if (!dry_run_) {
        if (!files::MoveNew(backup, target)) {
          return Fail("cannot put " + backup + " back as " + target, backup);
        }
        changed_ = true;
      }
      ++restored_;
      out_ << "restored " << shell_quote::Shown(entry.path) << " (the file from before the install)"
           << std::endl;
    }
    return 0;
  }

  // The kit's Core folder goes when nothing else is left in it.
  void RemoveFolder(const std::string& relative) {
    const std::string path = files::Join(game_, relative);
    if (!files::Inspect(path).is_folder()) return;
    if (dry_run_) {
      out_ << "removed  " << shell_quote::Shown(relative + "/")
           << " (once nothing else is left in it)" << std::endl;
    } else if (files::RemoveEmptyFolder(path)) {
      changed_ = true;
      out_ << "removed  " << shell_quote::Shown(relative + "/") << std::endl;
    } else {
      out_ << "kept     " << shell_quote::Shown(relative + "/")
           << " (it holds files that are not the kit's)" << std::endl;
    }
  }

  // True when the next run, were the record to keep this undone entry, would take what stands
  // at its path now for the kit's and remove it: a file put back from the backup that bears one
  // of the entry's checksums (the player had the kit's very file before the install).
  bool MustForget(const Undo& undo) const {
    if (undo.action != Undo::kRestore && !undo.restore_after) return false;
    std::string unread;
    const std::string hash = kit_state::JudgedHash(files::Join(game_, undo.entry->path), unread);
    return !unread.empty() || undo.entry->Has(hash);
  }

  // A failed call: what failed, the system's reason and the advice that fits it (path: the file
  // the call concerned).
  int Fail(const std::string& what, const std::string& path) {
    return Stop(what + refusal::BecauseOfLast(path));
  }

  // Ends the run here: a refusal when nothing has changed yet, else exit 3 with the advice to
  // run it again (the record holds the rest).
  int Stop(const std::string& why) {
    // Stopped by the very first change (a read-only folder): a refusal.
    if (!changed_) return Refuse(kCommand, why);
    std::cerr << "aiconfig: uninstall: " << output::OneLineOf(why)
              << "; the rest is still recorded: once the cause is gone, run "
              << shell_quote::Command("uninstall", game_) << std::endl;
    return 3;
  }

  const std::string& game_;
  const bool dry_run_;
  std::ostream& out_;
  bool changed_ = false;  // whether anything has changed yet
  int removed_ = 0, restored_ = 0, kept_ = 0;
};

}  // namespace

int UninstallKit(const InstallOptions& options, std::ostream& out) {
  const std::string& game = options.game_dir;
  if (!files::InspectFollowing(game).is_folder()) {
    return Refuse(kCommand, shell_quote::Shown(game) + " is not a folder");
  }
  const std::string state = files::Join(game, kit_state::kFolder);
  const std::string nothing_to_undo = "no install is recorded in " + shell_quote::Shown(game) +
                                      " (no " + kit_state::kFolder +
                                      "/record): there is nothing to undo";
  if (!files::Inspect(state).exists()) return Refuse(kCommand, nothing_to_undo);
  kit_state::RunGuard guard(game);
  bool have_record = false;
  Record record;
  const int refused = guard.Start(kCommand, options.dry_run, have_record, record);
  if (refused != 0) return refused;
  if (!have_record) {
    // A run stopped before its record was in place changed nothing else: what it left goes.
    const std::string others = kit_state::OtherFiles(game);
    if (options.dry_run || !others.empty()) {
      return Refuse(kCommand, nothing_to_undo +
                                  (others.empty() ? std::string()
                                                  : "; " + shell_quote::Shown(state) + " holds " +
                                                        others + ", which are not the kit's"));
    }
    out << "removed  " << shell_quote::Shown(std::string(kit_state::kFolder) + "/")
        << " (left by a run that was stopped before it "
        << "changed anything)" << std::endl;
    out << "aiconfig: uninstalled from " << shell_quote::Shown(game)
        << ": nothing else was installed" << std::endl;
    return 0;
  }
  std::vector<Undo> undos;
  const std::string why = PlanUndo(game, record, options.force, undos);
  if (!why.empty()) return Refuse(kCommand, why);
  return Undoer(game, options.dry_run, out).Run(undos, record);
}

RecordedInstall ReadRecordedInstall(const std::string& game_dir) {
  bool exists = false;
  Record record;
  std::string why;
  if (!kit_record::Read(game_dir, exists, record, why)) return RecordedInstall::kNotTheKits;
  if (!exists) return RecordedInstall::kNone;
  return record.complete ? RecordedInstall::kInstalled : RecordedInstall::kStopped;
}
