#include "commands/commands.h"

int RunUninstall(const InstallOptions& options, std::ostream& out) {
  return UninstallKit(options, out);
}
