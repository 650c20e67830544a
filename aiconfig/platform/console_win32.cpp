#include <windows.h>

#include "platform/console.h"

namespace console {
namespace {
HANDLE Output() { return GetStdHandle(STD_OUTPUT_HANDLE); }

// The console's colours before the first tone, put back after each.
WORD Original() {
  static WORD original = [] {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(Output(), &info)) return info.wAttributes;
    return static_cast<WORD>(FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE);
  }();
  return original;
}
}  // namespace

bool IsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(Output(), &mode) != 0;
}

bool StartedInOwnConsole() {
  // The console's processes: this one alone when the console was made for it.
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1;
}

bool UsesAttributes() { return IsTerminal(); }

void SetTone(Tone tone) {
  const WORD background = Original() & 0xF0;
  WORD colour = FOREGROUND_INTENSITY;
  switch (tone) {
    case Tone::kError:
      colour |= FOREGROUND_RED;
      break;
    case Tone::kWarning:
      colour |= FOREGROUND_RED | FOREGROUND_GREEN;
      break;
    case Tone::kNote:
      colour |= FOREGROUND_GREEN | FOREGROUND_BLUE;
      break;
    case Tone::kOk:
      colour |= FOREGROUND_GREEN;
      break;
  }
  SetConsoleTextAttribute(Output(), static_cast<WORD>(background | colour));
}

void ResetTone() { SetConsoleTextAttribute(Output(), Original()); }
}  // namespace console
