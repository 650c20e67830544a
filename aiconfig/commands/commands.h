// The commands of the console companion, one file each (show.cpp, check.cpp, ...), named all
// together by the command table (cli/command_table.h). Each prints to out (and its refusals and
// the editor's error messages to standard error) and returns the program's exit status.
#pragma once

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "install/install.h"

int RunShow(const std::string& path, bool json, std::ostream& out);
// At most max_findings findings a file (0: all), then one line counting the rest; the last line
// counts every finding.
int RunCheck(const std::vector<std::string>& paths, std::size_t max_findings, bool json,
             std::ostream& out);
// LEVEL is a level's name in any case, a comma list of them, or "all"; each assignment is
// KEY=VALUE, KEY a plain name ("attack-delay"), the file's ("iAttackDelay") or the window's label
// ("Attack Delay"), in any letter case and with runs of spaces as one. Under dry_run set, reset
// and format print the changes and the difference of the text and write nothing. All three refuse
// a file named AIDefaultConfig.ai (the one Reset reads) unless force.
int RunSet(const std::string& path, const std::string& level,
           const std::vector<std::string>& assignments, bool force, bool dry_run,
           std::ostream& out);
int RunReset(const std::string& path, bool force, bool dry_run, std::ostream& out);
int RunFormat(const std::string& path, bool check_only, bool force, bool dry_run,
              std::ostream& out);
int RunDiff(const std::string& a, const std::string& b, bool json, std::ostream& out);
// The checks of doctor/doctor.h, printed one line a check (or one JSON document): exit 0 all is
// well, 1 warnings, 2 a fault or no game folder.
int RunDoctor(const std::string& game_dir, bool json, std::ostream& out);

// install and uninstall: install/install.h tells what they do and their exit statuses.
int RunInstall(const InstallOptions& options, std::ostream& out);
int RunUninstall(const InstallOptions& options, std::ostream& out);

// Prints each game folder found (find/find.h), one absolute path a line, or under json one
// document:
//   {"format": 1, "games": [{"path", "found": "current-folder"|"program-folder"|"steam"|"gog",
//    "from"}], "looked": [...], "warnings": [...]}
// Broken library lists are warnings on standard error. Exit 0 with a game, 2 with none (the
// places looked at then go to standard error).
int RunFind(bool json, std::ostream& out);

// `aiconfig menu`: the kit's commands as numbered choices, for a player who never opens a
// command prompt (a double-clicked aiconfig.exe opens it). Plain lines and answers read from in,
// one a line, so that it works in any console and when a test drives it:
//
//   Game folders found:
//     1  C:\Games\Library\steamapps\common\The Game
//     2  type a folder
//   Choose a number (Enter alone quits):
//
// then, for the folder chosen, doctor's verdict in one line and the actions: install (upgrade
// when the kit is there), doctor's full report, uninstall (when the kit is there), the AI Control
// window (on Windows), quit. Each action prints what its command prints, then the actions come
// again. Before a change the menu says what will change; an uninstall waits for "y". An empty
// line or the end of the input quits.
// Exit status: 0, or the status of the last install, uninstall or window opening that failed and
// was not followed by one that succeeded.
int RunMenu(std::istream& in, std::ostream& out);
