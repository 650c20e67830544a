#include "commands/commands.h"

int RunInstall(const InstallOptions& options, std::ostream& out) {
  return InstallKit(options, out);
}
