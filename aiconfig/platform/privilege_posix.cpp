/*
 * Compares the effective user id, not the real one, with root's.
 */
#include <unistd.h>

#include "platform/privilege.h"

namespace privilege {
bool PassesEveryRight() { return geteuid() == 0; }
}  // namespace privilege
