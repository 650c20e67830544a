#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/console.h"

namespace console {
bool IsTerminal() { return isatty(STDOUT_FILENO) == 1; }
namespace {
int ColumnsOf(int descriptor) {
  struct winsize size = {};
  if (isatty(descriptor) != 1 || ioctl(descriptor, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}
}  // namespace
int Columns() { return ColumnsOf(STDOUT_FILENO); }
int ErrorColumns() { return ColumnsOf(STDERR_FILENO); }
bool StartedInOwnConsole() { return false; }
bool UsesAttributes() { return false; }
void SetTone(Tone) {}
void ResetTone() {}
void SpeakUtf8() {}
}  // namespace console
