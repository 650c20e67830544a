// The console's part of colour (output/colour.h): whether standard output is a terminal, and
// setting a tone on it. console_posix.cpp writes nothing itself (colour.cpp's escape sequences
// do); console_win32.cpp sets the console's own attributes, which every Windows has.
#pragma once

// The tones of the words error, warning, note, fault and ok.
enum class Tone { kError, kWarning, kNote, kOk };

namespace console {
// Standard output is a terminal (a console on Windows).
bool IsTerminal();
// The program was started with a console of its own, as a double click in Explorer starts it:
// that console closes as soon as the program ends (never elsewhere than on Windows).
bool StartedInOwnConsole();
// Colours through the console's own attributes rather than escape sequences: a Windows console.
bool UsesAttributes();
// Sets the tone for what follows, and back to the console's own colours.
void SetTone(Tone tone);
void ResetTone();
}  // namespace console
