// The help of aiconfig and of each command, from the command table.
#pragma once

#include <ostream>

#include "cli/command_table.h"

// The program's help: the commands one line each, the exit statuses and two examples.
void PrintHelp(std::ostream& out);
// One command's help, its usage line with the program's name.
void PrintCommandHelp(const Command& command, std::ostream& out);
