// The AI Control window of a game folder, for `aiconfig window` and the menu.
#pragma once

#include <ostream>
#include <string>

// Starts the game folder's editor: on Windows itself, elsewhere through what runs the game
// (find/editor_start.h), saying on out how and the command it ran. 0 once it runs; 2, with what
// is missing and what to install or run reported on standard error, when it cannot start.
int OpenWindow(const std::string& game_dir, std::ostream& out);
