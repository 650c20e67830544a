// The game folder of a command whose GAME_DIR or PATH was left out, and the search's report.
#pragma once

#include <ostream>
#include <string>

#include "find/find.h"

// The game folder for a command whose folder was left out: the current folder when it is a game
// folder, else the only game folder found. On success folder is set and one line naming it and how
// it was chosen goes to note ("game folder: PATH (the current folder)"). With none or several,
// the refusal is reported (listing each as a command to paste: "aiconfig COMMAND 'PATH'") and the
// exit status 2 returned; 0 on success.
int ChooseGameFolder(const std::string& command, std::string& folder, std::ostream& note);

// The search's warnings (broken library lists), one a line on standard error.
void PrintSearchWarnings(const find::Search& search);
// "looked in:" and each place the search looked, one an indented line.
std::string LookedLines(const find::Search& search);
