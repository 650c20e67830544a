// The command line of install and uninstall, and a console of its own (a double click), kept out
// of main.cpp's table of the other commands.
#pragma once

#include <ostream>

#include "install.h"

namespace CLI {
class App;
}

// Adds install and uninstall to app, their options going to options.
void AddInstallCommands(CLI::App& app, InstallOptions& options);
// The status of install or uninstall when one of them was given, else -1.
int RunInstallCommands(CLI::App& app, const InstallOptions& options, std::ostream& out);

// True when the program was started with a console of its own, as a double click in Explorer
// starts it: that console closes as soon as the program ends (never elsewhere than on Windows).
bool StartedInOwnConsole();
// Says how a console program is used and waits for Enter.
void WaitBeforeTheConsoleCloses();
