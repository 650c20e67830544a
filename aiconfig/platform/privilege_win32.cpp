/*
 * Gives a fixed answer on Windows, without asking the system.
 */
#include "platform/privilege.h"

namespace privilege {
bool PassesEveryRight() { return false; }
}  // namespace privilege
