#include <unistd.h>

#include "output/colour.h"

namespace console {
bool IsTerminal() { return isatty(STDOUT_FILENO) == 1; }
bool UsesAttributes() { return false; }
void SetTone(Tone) {}
void ResetTone() {}
}  // namespace console
