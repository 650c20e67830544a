#include <unistd.h>

#include "platform/privilege.h"

namespace privilege {
bool RunsAsAdministrator() { return geteuid() == 0; }
}  // namespace privilege
