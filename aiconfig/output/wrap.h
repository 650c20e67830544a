// Text that fits the console: lines wrapped between words to the width of the console or
// terminal that standard output shows on. Output to a file or a pipe is left as it is, so that
// scripts and saved reports read the same bytes whatever the window's width.
//
// A line that fits stays as it is. A longer one is broken only at spaces, never inside a word,
// and its later lines are indented under the text after its label ("warning: ", "  3  "). Two
// things a player copies stay whole: a path in quotes ('/games/My Game', "C:\Games\My Game") and
// a suggested command (from the program's name, aiconfig or ./aiconfig or its quoted path, to
// the end of its arguments). One that does not fit in what is left of a line starts a line of its
// own; one wider than the console stays whole all the same.
#pragma once

#include <ostream>
#include <string>

namespace output {

// The columns a terminal gives the UTF-8 text: two for an East Asian wide letter, none for a
// combining mark or a colour's escape sequence, one for anything else (a stray byte too).
int ColumnsOf(const std::string& text);

// The text wrapped for a console of that many columns. Lines are kept one column short of the
// width, as a Windows console moves to the next line by itself after its last column. Fewer than
// 20 columns, or 0 (no console): the text unchanged.
std::string Wrapped(const std::string& text, int columns);

// The text wrapped for the console standard output shows on; unchanged when it is no console.
std::string ForConsole(const std::string& text);

// From here on, each line written to the stream is wrapped for a console of that many columns as
// its end arrives. What went out before a line's end (a prompt, a word in colour: a flush sends
// it) stays as it was sent, and the rest of the line is fitted after it. Fewer than 20 columns:
// the stream is left as it is. The filter, the stream's new buffer, lasts as long as the program.
void WrapLines(std::ostream& stream, int columns);

}  // namespace output
