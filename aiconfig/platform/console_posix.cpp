#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/console.h"

namespace console {
bool IsTerminal() { return isatty(STDOUT_FILENO) == 1; }
int Columns() {
  if (!IsTerminal()) return 0;
  struct winsize size = {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}
bool StartedInOwnConsole() { return false; }
bool UsesAttributes() { return false; }
void SetTone(Tone) {}
void ResetTone() {}
void SpeakUtf8() {}
}  // namespace console
