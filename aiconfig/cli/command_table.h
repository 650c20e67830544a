// The commands of aiconfig: one table that the help, the "did you mean" of a mistyped command,
// the dispatch of main.cpp and, through the help it prints, docs/aiconfig.md all read. Each
// command's entry and options are its own file's (commands/command.h); a new command is that file
// and one line of the table.
#pragma once

#include <string>
#include <vector>

#include "commands/command.h"

// Every command in the order the help lists them.
const std::vector<const Command*>& Commands();
// The command named name, or null.
const Command* FindCommand(const std::string& name);
// The commands' names in the table's order.
std::vector<std::string> CommandNames();
