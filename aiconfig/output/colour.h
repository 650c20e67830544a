// Colour for the findings of check and doctor: the words error, warning, note, problem and ok in
// red, yellow, cyan and green. On a terminal by default (--color=auto), never when standard
// output is piped or a file, or when NO_COLOR is set; --color=always and --color=never decide
// for themselves. Windows consoles take colours through SetConsoleTextAttribute (the escape
// sequences of later Windows do not exist on XP); everywhere else the ANSI escape sequences.
#pragma once

#include <ostream>
#include <string>

#include "platform/console.h"

enum class ColourChoice { kAuto, kAlways, kNever };

// "auto", "always" or "never"; false for anything else.
bool ParseColourChoice(const std::string& text, ColourChoice& choice);
// Decides, once, whether standard output is coloured.
void ChooseColour(ColourChoice choice);

// Writes text to out, in the tone when colour is on and out is standard output (std::cout).
void WriteTinted(std::ostream& out, Tone tone, const std::string& text);
// A finding's line, "FILE:LINE: warning: text [code]", with its first severity word tinted, and a
// line feed.
void WriteFindingLine(std::ostream& out, const std::string& line);
// "error", "warning", "note", "problem" and "ok" have their tones; false for any other word.
bool ToneOf(const std::string& word, Tone& tone);
