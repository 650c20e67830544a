// Commands that a message suggests, written so that they can be pasted as printed into the shell
// the player uses with this build: cmd on Windows, a POSIX shell (sh, bash) elsewhere.
#pragma once

#include <string>

namespace shell_quote {

// The word quoted for that shell, always, so that spaces and the shell's own characters in a path
// stay one literal word. Windows: in double quotes, with the backslashes before the closing quote
// doubled so that the program's argument parser keeps them ("C:\Games\" stays C:\Games\); a path
// cannot hold a double quote there. POSIX: in single quotes, each single quote written '\''.
// A control character (line feed and tab too) or a byte that is not UTF-8 never reaches the
// terminal as itself, so the word stays on one line and shows what it holds: POSIX writes it as
// ls does, $'\n' or $'\351' between the quoted parts ('My'$'\n''Game'), which the shell reads
// back as the byte; Windows, whose folder names cannot hold one, as "\xNN".
std::string Quoted(const std::string& word);

// A path shown on a line of its own: as it is when every character of it prints as itself,
// else Quoted.
std::string Shown(const std::string& path);

// A word of a suggested command: as it is when it holds only characters that the shell takes
// literally (letters, digits, "-", "_", ".", "/" and a few more), else Quoted.
std::string Word(const std::string& word);

// The command line of this run as the player typed it (argv[0] the program, then the command and
// its words), kept for the commands that messages suggest. Set by each run of a command line.
void RememberCommandLine(int argc, const char* const* argv);

// The program as the player started it, so that a suggested command runs as printed where the
// player is: the name as typed when it holds a path ("./aiconfig", "C:\Kit\aiconfig.exe",
// a word of its own), else the name the shell found on its search path or, on Windows, in the
// current folder ("aiconfig"). "aiconfig" before any command line was kept.
std::string Program();

// Every suggested command is built here: the program, then ARGUMENTS, words that need no quoting
// or are quoted already. The forms below are what the messages use.
std::string Suggested(const std::string& arguments);

// "PROGRAM ARGUMENTS 'PATH'": the path last and always quoted. ARGUMENTS are the command and its
// switches, plain words.
std::string Command(const std::string& arguments, const std::string& path);

// The same command for a player who has gone into the unpacked kit's folder: its own program
// there ("./aiconfig"; "aiconfig" on Windows, where the current folder is searched) and the
// path made absolute, so that it names the game folder from there.
std::string KitCommand(const std::string& arguments, const std::string& path);

// The player's own command line again, with FOLDER (a word as it should print: quoted, or a
// placeholder such as GAME_DIR) put after the command's name and every other word kept:
// "aiconfig set hard attack-delay=6" becomes "aiconfig set 'GAME' hard attack-delay=6".
std::string WithFolder(const std::string& folder);

}  // namespace shell_quote
