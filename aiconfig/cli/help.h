// The commands of aiconfig and their help: one table, so that a new command is one entry.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct CommandHelp {
  const char* name;
  const char* arguments;  // the usage line after "aiconfig NAME"
  const char* summary;    // one line
  const char* details;    // the arguments and options, one "  NAME  words" line each
  const char* statuses;   // "  N  when" lines
  const char* examples[2];
};

// Every command in the order the help lists them.
const std::vector<CommandHelp>& Commands();
// The command named name, or null.
const CommandHelp* FindCommand(const std::string& name);
std::vector<std::string> CommandNames();

// The program's help: the commands one line each, the exit statuses and two examples.
void PrintHelp(std::ostream& out);
// One command's help, its usage line with the program's name.
void PrintCommandHelp(const CommandHelp& command, std::ostream& out);
// "Usage: aiconfig NAME ARGUMENTS".
std::string UsageLine(const CommandHelp& command);
