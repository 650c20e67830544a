// The AI Control window from the menu: started on Windows, never elsewhere
// (editor_window_posix.cpp, editor_window_win32.cpp).
#pragma once

#include <string>

// Starts the game folder's aiconfig_editor.exe (any letter case) in that folder, without a
// shell, and returns at once; false with why in problem (elsewhere than Windows always false).
bool OpenEditorWindow(const std::string& game_dir, std::string& problem);

// Whether this system can open the editor's window (Windows).
bool CanOpenEditorWindow();
