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

// "aiconfig ARGUMENTS 'PATH'": a command to suggest, the path last and quoted. ARGUMENTS are
// the command and its switches, plain words that need no quoting.
std::string Command(const std::string& arguments, const std::string& path);

}  // namespace shell_quote
