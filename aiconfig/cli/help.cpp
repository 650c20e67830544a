#include "cli/help.h"

#include <cstdio>

namespace {

const char* const kPathWords = "a game folder (its Core/AIConfig.ai) or a settings file";

}  // namespace

std::string UsageLine(const Command& command) {
  const std::string arguments = command.arguments;
  return std::string("Usage: aiconfig ") + command.name + (arguments.empty() ? "" : " ") +
         arguments;
}

void PrintHelp(std::ostream& out) {
  out << "aiconfig: show, check, change and explain the AI Control settings files\n"
         "and the game folder\n\n"
         "Usage: aiconfig COMMAND [ARGUMENTS]\n\nCommands:\n";
  for (const Command& command : Commands()) {
    char line[256];
    std::snprintf(line, sizeof(line), "  %-9s %s\n", command.name, command.summary);
    out << line;
  }
  out << "\nPATH is " << kPathWords
      << ".\n\"aiconfig help COMMAND\" tells more of a command;\n\"aiconfig --version\" the "
         "version.\n\n"
         "Exit statuses:\n"
         "  0  done: nothing found, nothing differs\n"
         "  1  findings or differences (check, format --check, diff, doctor)\n"
         "  2  refused or failed (nothing written), or no command\n"
         "  3  install or uninstall failed partway, or aiconfig itself failed\n\n"
         "Examples:\n"
         "  aiconfig set . hard,insane dancing=Godlike \"handicap=Opponents Major\"\n"
         "  aiconfig doctor\n";
  out.flush();
}

void PrintCommandHelp(const Command& command, std::ostream& out) {
  out << UsageLine(command) << "\n\n"
      << command.summary << "\n\nArguments and options:\n"
      << command.details << "\nExit statuses:\n"
      << command.statuses << "\nExamples:\n"
      << "  " << command.examples[0] << "\n"
      << "  " << command.examples[1] << "\n";
  out.flush();
}
