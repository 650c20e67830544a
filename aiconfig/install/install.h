// `install` and `uninstall`: the kit's files into a game folder and out again, leaving the folder
// as it was before the first install.
//
// The kit's files are the editor, the proxy, aiconfig.exe and Core/AIConfig.ai and
// Core/AIDefaultConfig.ai, taken from a folder laid out as the game folder (the unpacked
// archive). In the game folder, names match in any letter case, as the game's own system finds
// them: a game's "core" folder is used, not joined by a second "Core".
//
// What install never does: change the player's Core/AIConfig.ai (when it differs from the kit's,
// the kit's goes beside it as Core/AIConfig.ai.new), or remove a file. A file it replaces is moved
// to GAME_DIR/.ai-control-kit/backup/ (a rename: mode, times and attributes stay). Installing over
// an earlier install is an upgrade: the kit's files are replaced, the backups of what was there
// before the first install stay.
//
// One run at a time: install and uninstall hold GAME_DIR/.ai-control-kit/lock for their whole run
// (files::Lock); a second run refuses at once (exit 2) and names the other from the
// lock's line "aiconfig COMMAND, process N". The system lets go of the lock of a killed run, so the
// next run takes it over. Holding it, a run first removes what a stopped run left in the kit's
// folder: incoming (a copy on its way into place), record.tmp, a moved-aside aiconfig.exe and
// empty folders below backup/.
//
// Install looks the game folder up once (each kit file's real name in any letter case, what lies
// there and its SHA-256), makes a plan from it and the record of an earlier install (which file
// is added, replaced with a backup, or upgraded, and where Core is made), checks the plan (the
// backups' places, files held open, folders this user may not write), and then either prints it
// (--dry-run: the very lines the run prints, one a step) or writes it to the record and carries it
// out one step at a time.
//
// The record, GAME_DIR/.ai-control-kit/record, is written (flushed, then renamed into place)
// before the first step, and names every file the run will touch with each SHA-256 the kit has
// put there: it stands for every step before it runs. Whatever step a run stopped at, uninstall
// tells from the disk and the record what to undo: a kit's file is one whose SHA-256 the record
// holds; a backup that exists is put back; a file of the record that is not there was never put
// there. Uninstall rewrites the record after each file it has undone, so that a stopped uninstall
// goes on where it stopped; on a disk too full for a new record it goes on without, but where the
// disk alone would mislead the next run (a file put back that bears a checksum of the kit's); a
// kit's folder without a record holds only leftovers of a run stopped before its record was in
// place, which uninstall removes.
//
// The record's format and its limits: install/record.h.
//
// A game folder or Core named through a link is the folder it leads to. On Windows the running
// aiconfig.exe of the game folder cannot be removed or replaced, but it can be renamed: it is
// moved into the temporary folder (else beside the record, removed by the next run), so that the
// game folder's own copy installs, upgrades and uninstalls too.
//
// Refusals (exit 2) are all decided before the first change, or are a first change that failed
// (a read-only folder): nothing is changed then. Exit 3 means a step failed partway; the record
// lets uninstall undo what was done. Every failure names the file and the system's reason.
#pragma once

#include <ostream>
#include <string>

struct InstallOptions {
  std::string game_dir;
  std::string from;  // empty: the folder of the running aiconfig
  bool dry_run = false;
  bool force = false;
  // The kit's settings go beside the player's own, as Core/AIConfig.ai.new, when they differ;
  // false leaves the player's alone with nothing beside them (the menu, which never asks).
  bool settings_beside = true;
};

// The work of the commands install and uninstall; progress goes to out, refusals and failures to
// stderr. They return the exit status: 0 done (or a dry run, or nothing to do), 2 refused with
// nothing changed, 3 failed partway.
int InstallKit(const InstallOptions& options, std::ostream& out);
int UninstallKit(const InstallOptions& options, std::ostream& out);

// What GAME_DIR's record says of the last install, read as uninstall reads it but without the
// lock and without changing anything (for doctor): no record, a run that ended, a run that
// stopped partway (or is running now), or a record that is not the kit's.
enum class RecordedInstall { kNone, kInstalled, kStopped, kNotTheKits };
RecordedInstall ReadRecordedInstall(const std::string& game_dir);

// The last line of a dry run that has something to do (what install or uninstall would change
// comes before it).
extern const char kDryRunEnd[];

// Why the kit cannot be installed from FROM into GAME: a kit file missing there, or FROM being
// GAME itself (the game folder's own aiconfig.exe, with nothing newer at hand). Empty when it can.
std::string KitSourceProblem(const std::string& from, const std::string& game);
