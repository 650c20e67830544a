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
#pragma once

#include <istream>
#include <ostream>
#include <string>

// Exit status: 0, or the status of the last install, uninstall or window opening that failed and
// was not followed by one that succeeded.
int RunMenu(std::istream& in, std::ostream& out);

// Starts the game folder's aiconfig_editor.exe (any letter case) in that folder, without a
// shell, and returns at once; false with why in problem (elsewhere than Windows always false).
bool OpenEditorWindow(const std::string& game_dir, std::string& problem);

// Whether this system can open the editor's window (Windows).
bool CanOpenEditorWindow();
