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
// The record, GAME_DIR/.ai-control-kit/record, is written (flushed, then renamed into place)
// before the first step, and names every file the run will touch with each SHA-256 the kit has
// put there: it stands for every step before it runs. Whatever step a run stopped at, uninstall
// tells from the disk and the record what to undo: a kit's file is one whose SHA-256 the record
// holds; a backup that exists is put back; a file of the record that is not there was never put
// there. Uninstall rewrites the record after each file it has undone, so that a stopped uninstall
// goes on where it stopped.
//
//   ai-control-kit record 1
//   version 1.1.0
//   state installing|installed
//   folder Core                              made by the install
//   added Core/AIConfig.ai HASH[,HASH...]    was not there before
//   replaced aiconfig_editor.exe HASH[,...]  was there; its earlier file is in backup/
//
// Refusals (exit 2) are all decided before the first change. Exit 3 means a step failed
// partway; the record lets uninstall undo what was done.
#pragma once

#include <ostream>
#include <string>

struct InstallOptions {
  std::string game_dir;
  std::string from;  // empty: the folder of the running aiconfig
  bool dry_run = false;
  bool force = false;
};

int RunInstall(const InstallOptions& options, std::ostream& out);
int RunUninstall(const InstallOptions& options, std::ostream& out);

// The names of the kit's files in the game folder, as the archive lays them out.
extern const char* const kKitFiles[5];
