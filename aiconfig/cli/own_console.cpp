#include "cli/own_console.h"

#include <CLI/CLI.hpp>
#include <iostream>

#ifdef _WIN32
#include <windows.h>
#endif

void AddInstallOptions(CLI::App& app, const std::string& command, InstallOptions& options) {
  app.add_flag("--dry-run", options.dry_run);
  app.add_flag("--force", options.force);
  if (command == "install") app.add_option("--from", options.from);
  app.add_option("GAME_DIR", options.game_dir);  // left out: the one game folder found
}

bool StartedInOwnConsole() {
#ifdef _WIN32
  // The console's processes: this one alone when the console was made for it.
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1;
#else
  return false;
#endif
}

void WaitBeforeTheConsoleCloses() {
  std::cout << "\nThis is a console program: open a command prompt in the game folder and type "
               "the commands there.\nPress Enter to close this window."
            << std::endl;
  std::cin.get();
}
