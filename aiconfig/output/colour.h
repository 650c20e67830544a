// Colour for the findings of check and doctor: the words error, warning, note, fault and ok in
// red, yellow, cyan and green. On a terminal by default (--color=auto), never when standard
// output is piped or a file, or when NO_COLOR is set; --color=always and --color=never decide
// for themselves. Windows consoles take colours through SetConsoleTextAttribute (the escape
// sequences of later Windows do not exist on XP); everywhere else the ANSI escape sequences.
#pragma once

#include <ostream>
#include <string>

enum class ColourChoice { kAuto, kAlways, kNever };
enum class Tone { kError, kWarning, kNote, kOk };

// "auto", "always" or "never"; false for anything else.
bool ParseColourChoice(const std::string& text, ColourChoice& choice);
// Decides, once, whether standard output is coloured.
void ChooseColour(ColourChoice choice);
bool ColourOn();

// Writes text to out, in the tone when colour is on and out is standard output (std::cout).
void WriteTinted(std::ostream& out, Tone tone, const std::string& text);
// A finding's line, "FILE:LINE: warning: text [code]", with its first severity word tinted, and a
// line feed.
void WriteFindingLine(std::ostream& out, const std::string& line);
// "error", "warning", "note", "fault" and "ok" have their tones; false for any other word.
bool ToneOf(const std::string& word, Tone& tone);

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
