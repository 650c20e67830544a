// The console's part of colour (output/colour.h): whether standard output is a terminal, and
// setting a tone on it. console_posix.cpp writes nothing itself (colour.cpp's escape sequences
// do); console_win32.cpp sets the console's own attributes, which every Windows has.
//
// And the console's letters: a Windows console hands over and shows bytes in its own code page
// (437, 850, 866, 932, ...), never UTF-8, while the program's text is UTF-8 throughout.
#pragma once

// The tones of the words error, warning, note, problem and ok.
enum class Tone { kError, kWarning, kNote, kOk };

namespace console {
// Standard output is a terminal (a console on Windows).
bool IsTerminal();
// The columns of the console or terminal that standard output shows on, as the window is wide
// now; 0 when standard output is no console or terminal (a file, a pipe) or its width is unknown.
int Columns();
// The same of standard error.
int ErrorColumns();
// The program was started with a console of its own, as a double click in Explorer starts it:
// that console closes as soon as the program ends (never elsewhere than on Windows).
bool StartedInOwnConsole();
// Colours through the console's own attributes rather than escape sequences: a Windows console.
bool UsesAttributes();
// Sets the tone for what follows, and back to the console's own colours.
void SetTone(Tone tone);
void ResetTone();

// From here on std::cin, std::cout and std::cerr speak UTF-8 to a Windows console whatever its
// code page: each of them that is a console reads and writes wide text (ReadConsoleW,
// WriteConsoleW), converted at the console; one redirected to a file or a pipe passes its bytes as
// before. Writes go out at once (a tone set between two writes colours what it should); a
// character cut between two writes waits for its end. Reading gives lines as the C library's
// text mode did: "\n" at their ends, Ctrl+Z the end of the input. Called once, before the
// streams are used; nothing elsewhere than on Windows.
void SpeakUtf8();
}  // namespace console
