/*
 * Prints the help texts from the command table, so they change with a command's entry. PrintHelp
 * lists the commands and has CommandsGiving gather from their statuses which ones end with 1 or 3;
 * PrintCommandHelp lays out a single entry and relies on it giving two examples. Both flush the
 * stream when done.
 */
#include "cli/help.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* const kPathWords = "a game folder (its Core/AIConfig.ai) or a settings file";

// The commands whose first example the program's help shows.
const char* const kExampleCommands[] = {"set", "doctor"};

// The commands that give the exit status code of their own, each with the option that gives it
// ("format --check"), joined by ", " and the last by last_joint.
std::string CommandsGiving(int code, const char* last_joint) {
  std::vector<std::string> names;
  for (const Command* command : Commands()) {
    for (const ExitStatus& status : command->statuses) {
      // An entry without when is an unused place in the list; a status marked passed_on does not
      // count as the command's own.
      if (status.when == nullptr || status.code != code || status.passed_on) continue;
      names.push_back(std::string(command->name) +
                      (status.option != nullptr ? std::string(" ") + status.option : ""));
    }
  }
  std::string joined;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // With " or " as last_joint, the names a, b and c become "a, b or c"; a single name gets no
    // joint.
    if (i > 0) joined += i + 1 == names.size() ? last_joint : ", ";
    joined += names[i];
  }
  return joined;
}

}  // namespace

// help is answered by the dispatch itself (cli/command_line.cpp): its entry has no options.
extern const Command kHelpCommand = {
    "help",
    "[COMMAND]",
    "the commands, or one command's help",
    "  COMMAND    a command's name\n",
    {{0, "shown"}, {2, "no such command"}},
    {"aiconfig help", "aiconfig help set"},
    false,
    nullptr,
};

void PrintHelp(std::ostream& out) {
  out << "aiconfig: show, check, change and explain the AI Control settings files\n"
         "and the game folder\n\n"
         "Usage: aiconfig COMMAND [ARGUMENTS]\n\nCommands:\n";
  for (const Command* command : Commands()) {
    char line[256];
    // Names are padded to nine columns to align the summaries. A line of more than 255 characters
    // is cut, its line break with it.
    std::snprintf(line, sizeof(line), "  %-9s %s\n", command->name, command->summary);
    out << line;
  }
  out << "\nPATH is " << kPathWords
      << ".\n\"aiconfig help COMMAND\" tells more of a command;\n\"aiconfig --version\" the "
         "version.\n\n"
         "Exit statuses:\n"
         "  0  done: nothing found, nothing differs\n"
         "  1  findings or differences ("
      << CommandsGiving(1, ", ")
      << ")\n"
         "  2  refused or failed (nothing written), or no command\n"
         "  3  "
      << CommandsGiving(3, " or ") << " failed partway, or aiconfig itself failed\n\nExamples:\n";
  // Each name in kExampleCommands has to be in the command table, as its entry is read directly.
  for (const char* name : kExampleCommands) out << "  " << FindCommand(name)->examples[0] << "\n";
  out.flush();
}

void PrintCommandHelp(const Command& command, std::ostream& out) {
  out << UsageLine(command) << "\n\n"
      << command.summary << "\n\nArguments and options:\n"
      << command.details << "\nExit statuses:\n";
  for (const ExitStatus& status : command.statuses) {
    // The first entry without when ends the list, so a command's filled entries must come before
    // the unused ones.
    if (status.when == nullptr) break;
    out << "  " << status.code << "  "
        << (status.option != nullptr ? std::string(status.option) + ": " : "") << status.when
        << "\n";
  }
  out << "\nExamples:\n"
      << "  " << command.examples[0] << "\n"
      << "  " << command.examples[1] << "\n";
  out.flush();
}
