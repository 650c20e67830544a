#include "cli/command_table.h"

// The commands in the order the help lists them, each by the entry its own file defines
// (kShowCommand in commands/show.cpp; help's in cli/help.cpp).
#define KIT_COMMANDS(X) \
  X(kShowCommand)       \
  X(kCheckCommand)      \
  X(kSetCommand)        \
  X(kResetCommand)      \
  X(kFormatCommand)     \
  X(kDiffCommand)       \
  X(kDoctorCommand)     \
  X(kInstallCommand)    \
  X(kUninstallCommand)  \
  X(kFindCommand)       \
  X(kWindowCommand)     \
  X(kMenuCommand)       \
  X(kHelpCommand)

#define KIT_DECLARE_COMMAND(entry) extern const Command entry;
KIT_COMMANDS(KIT_DECLARE_COMMAND)

namespace {

#define KIT_COMMAND_ENTRY(entry) &entry,
const std::vector<const Command*> kCommands = {KIT_COMMANDS(KIT_COMMAND_ENTRY)};

}  // namespace

const std::vector<const Command*>& Commands() { return kCommands; }

const Command* FindCommand(const std::string& name) {
  for (const Command* command : kCommands) {
    if (name == command->name) return command;
  }
  return nullptr;
}

std::vector<std::string> CommandNames() {
  std::vector<std::string> names;
  for (const Command* command : kCommands) names.push_back(command->name);
  return names;
}
