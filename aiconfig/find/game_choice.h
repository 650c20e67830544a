// `aiconfig find`, and the game folder of a command whose GAME_DIR or PATH was left out.
#pragma once

#include <ostream>
#include <string>

// Prints each game folder found (find.h), one absolute path a line, or under json one document:
//   {"format": 1, "games": [{"path", "found": "current-folder"|"program-folder"|"steam"|"gog",
//    "from"}], "looked": [...], "warnings": [...]}
// Broken library lists are warnings on standard error. Exit 0 with a game, 2 with none (the
// places looked at then go to standard error).
int RunFind(bool json, std::ostream& out);

// The game folder for a command whose folder was left out: the current folder when it is a game
// folder, else the only game folder found. On success folder is set and one line naming it and how
// it was chosen goes to note ("game folder: PATH (the current folder)"). With none or several,
// the refusal is reported (listing each as a command to paste: "aiconfig COMMAND 'PATH'") and the
// exit status 2 returned; 0 on success.
int ChooseGameFolder(const std::string& command, std::string& folder, std::ostream& note);
