// The command line of install and uninstall, and a console of its own (a double click), kept out
// of main.cpp's table of the other commands.
#pragma once

#include <ostream>
#include <string>

#include "install/install.h"

namespace CLI {
class App;
}

// Adds the arguments and options of install or uninstall (command) to app, the parser of that
// one command, their values going to options.
void AddInstallOptions(CLI::App& app, const std::string& command, InstallOptions& options);

// True when the program was started with a console of its own, as a double click in Explorer
// starts it: that console closes as soon as the program ends (never elsewhere than on Windows).
bool StartedInOwnConsole();
// Says how a console program is used and waits for Enter.
void WaitBeforeTheConsoleCloses();
