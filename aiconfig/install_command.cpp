/*
 * Declares the install and uninstall subcommands for the command line parser and, once it has
 * parsed, runs the one that was given. Both subcommands write into the single InstallOptions
 * passed in by reference, so that object must outlive the parse. The last two functions serve a
 * start by double click: one detects a console made for this process alone, the other keeps its
 * window open.
 */
#include "install_command.h"

#include <CLI/CLI.hpp>
#include <iostream>

#ifdef _WIN32
#include <windows.h>
#endif

void AddInstallCommands(CLI::App& app, InstallOptions& options) {
  CLI::App* install = app.add_subcommand(
      "install",
      "put the kit's files into a game folder, keeping what was there (an upgrade "
      "over an earlier install)");
  CLI::App* uninstall = app.add_subcommand(
      "uninstall", "take the kit out of a game folder, putting back what was there before");
  for (CLI::App* command : {install, uninstall}) {
    command->add_flag("--dry-run", options.dry_run, "say what would change, change nothing");
  }
  install->add_flag("--force", options.force, "install into a folder without VAVIra.dll");
  install->add_option("--from", options.from,
                      "the unpacked kit's folder (default: the folder of this aiconfig)");
  uninstall->add_flag("--force", options.force,
                      "move files changed since the install to ai-control-kit-kept/");
  for (CLI::App* command : {install, uninstall}) {
    command->add_option("GAME_DIR", options.game_dir, "the game folder")->required();
  }
}

int RunInstallCommands(CLI::App& app, const InstallOptions& options, std::ostream& out) {
  // An App converts to true once it was parsed; get_subcommand throws for a name that
  // AddInstallCommands has not added yet.
  if (*app.get_subcommand("install")) return RunInstall(options, out);
  if (*app.get_subcommand("uninstall")) return RunUninstall(options, out);
  return -1;
}

bool StartedInOwnConsole() {
#ifdef _WIN32
  // The console's processes: this one alone when the console was made for it.
  DWORD processes[2];
  // With more processes than the array holds, the call returns their count (3, say), and on
  // failure 0: neither equals 1.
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
