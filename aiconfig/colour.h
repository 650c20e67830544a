// Colour for the findings of check and doctor: the words error, warning, note, fault and ok in
// red, yellow, cyan and green. On a terminal by default (--color=auto), never when standard
// output is piped or a file, or when NO_COLOR is set; --color=always and --color=never decide
// for themselves. Windows consoles take colours through SetConsoleTextAttribute (the escape
// sequences of later Windows do not exist on XP); everywhere else the ANSI escape sequences.
#pragma once

#include <string>

enum class ColourChoice { kAuto, kAlways, kNever };
enum class Tone { kError, kWarning, kNote, kOk };

// "auto", "always" or "never"; false for anything else.
bool ParseColourChoice(const std::string& text, ColourChoice& choice);
// Decides, once, whether standard output is coloured.
void ChooseColour(ColourChoice choice);
bool ColourOn();

// Writes text to standard output (std::cout), in the tone when colour is on.
void WriteTinted(Tone tone, const std::string& text);

// The platform's part (colour_posix.cpp, colour_win32.cpp).
namespace console {
// Standard output is a terminal (a console on Windows).
bool IsTerminal();
// Colours through the console's own attributes rather than escape sequences: a Windows console.
bool UsesAttributes();
// Sets the tone for what follows, and back to the console's own colours.
void SetTone(Tone tone);
void ResetTone();
}  // namespace console
