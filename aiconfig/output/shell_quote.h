// Commands that a message suggests, written so that they can be pasted as printed into the shell
// the player uses with this build: cmd on Windows, a POSIX shell (sh, bash) elsewhere.
#pragma once

#include <string>

namespace shell_quote {

// The word quoted for that shell, always, so that spaces and the shell's own characters stay one
// literal word, and so that no character reaches the terminal as anything but itself: the word
// stays on one line and shows what it holds.
// Windows: in double quotes, with the backslashes before a closing quote doubled so that the
// program's argument parser keeps them ("C:\Games\" stays C:\Games\); a path cannot hold a double
// quote there. Each "%" stands outside the quotes, between the pieces before and after it
// ("pct"%"PATH"%"x"): no variable's name holds a quote, so cmd expands no %NAME% there, at its
// prompt and under cmd /c alike, where inside quotes it would. A character that does not print
// as itself (a C1 control, a mark that reorders the line) is shown as "\xNN": cmd has no way
// to write it.
// POSIX: in single quotes, each single quote written '\''; a word with a control character,
// a byte that is not UTF-8 or such a mark is the output of printf ("$(printf 'My\nGame')"),
// which sh (dash) reads as bash does; only line feeds that end the word come after it as
// $'\n', which sh does not read (Path avoids them).
std::string Quoted(const std::string& word);

// A path as a word of a suggested command: Quoted, after "./" (".\" on Windows) when it begins
// with "-", so that no parser takes it for an option; on POSIX a name ending in line feeds gets
// a "/" after them, which names the same folder. On Windows each "/" is written "\\".
std::string Path(const std::string& path);

// A path shown in a message or on a line of its own: as it is when every character of it prints
// as itself, else quoted as ls shows a name: 'My'$'\n''Game' (Windows: in double quotes, with
// "\xNN" for such a character), on Windows with "\\" for each "/". The one way every path
// reaches the screen.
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
// or are quoted already. The forms below are what the messages use. On Windows a quoted program
// comes after "@", so that cmd /c keeps the line's quotes (it drops the first and the last
// of a line that begins with one).
std::string Suggested(const std::string& arguments);

// "PROGRAM ARGUMENTS 'PATH'": the path last, as Path writes it. ARGUMENTS are the command and its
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
