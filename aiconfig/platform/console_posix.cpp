/*
 * Only the terminal test asks the system; the rest are fixed answers or empty.
 */
#include <unistd.h>

#include "platform/console.h"

namespace console {
bool IsTerminal() { return isatty(STDOUT_FILENO) == 1; }
bool StartedInOwnConsole() { return false; }
bool UsesAttributes() { return false; }
void SetTone(Tone) {}
void ResetTone() {}
void SpeakUtf8() {}
}  // namespace console
