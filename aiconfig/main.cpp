// aiconfig: reads, checks, changes and explains the settings files of the AI Control editor and
// the game folder they belong to, from a command line. It reads the files with the editor's own
// settings code, so what it reports is what the editor does.
#include <CLI/CLI.hpp>
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"
#include "install.h"
#include "levels.h"

#ifdef _WIN32
#include <windows.h>

#include "text.h"
#endif

#ifndef AICONFIG_VERSION
#define AICONFIG_VERSION "0.0.0"
#endif

namespace {

// install and uninstall: their options and their run.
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

// The status of install or uninstall when one was given, else -1.
int RunInstallCommands(CLI::App& app, const InstallOptions& options, std::ostream& out) {
  if (*app.get_subcommand("install")) return RunInstall(options, out);
  if (*app.get_subcommand("uninstall")) return RunUninstall(options, out);
  return -1;
}

#ifdef _WIN32
// Started from Explorer by a double click, the program has a console of its own, which closes as
// soon as it ends: the help then waits for Enter so that it can be read.
bool OwnConsole() {
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1;
}
#endif

int Run(int argc, const char* const* argv) {
#ifdef _WIN32
  if (argc <= 1 && OwnConsole()) {
    const char* help_argv[] = {argv[0], "--help", nullptr};
    const int status = Run(2, help_argv);
    std::cout << "\nThis is a console program: open a command prompt in the game folder and "
                 "type the commands there.\nPress Enter to close this window."
              << std::endl;
    std::cin.get();
    return status;
  }
#endif
  ReportMessagesToStandardError();
  CLI::App app{
      "aiconfig: show, check, change and explain the AI Control settings files and the "
      "game folder"};
  app.set_version_flag("--version", "aiconfig " AICONFIG_VERSION);
  app.require_subcommand(1);
  app.fallthrough(false);

  bool json = false, force = false, check_only = false;
  std::string path = ".", level, other;
  std::vector<std::string> paths, assignments;

  CLI::App* show = app.add_subcommand(
      "show", "the five levels as the editor holds them after its start-up load of PATH");
  show->add_flag("--json", json, "one JSON object");
  show->add_option("PATH", path, "a game folder (its Core/AIConfig.ai) or a settings file");

  CLI::App* check = app.add_subcommand(
      "check", "compiler-style findings for everything the editor's reader does silently");
  check->add_flag("--json", json, "one JSON object");
  check->add_option("PATH", paths, "game folders or settings files")->required();

  CLI::App* set = app.add_subcommand("set", "change values and save as Apply does");
  set->add_flag("--force", force, "store any 32-bit value, not only what the window offers");
  set->add_option("PATH", path, "a game folder or a settings file")->required();
  set->add_option("LEVEL", level, "Easy, Standard, Hard, Harder, Insane (any case) or all")
      ->required();
  set->add_option("KEY=VALUE", assignments,
                  "dancing, attack-delay, tech-speed, handicap, alternative-strategies, "
                  "harassing, multi-buildings, relic-units, donations, or the file's own keys")
      ->required();

  CLI::App* reset = app.add_subcommand("reset", "what Reset then Apply do in the window");
  reset->add_option("PATH", path, "a game folder or a settings file")->required();

  CLI::App* format = app.add_subcommand("format", "rewrite the file in the editor's own text");
  format->add_flag("--check", check_only, "only report whether the file differs");
  format->add_option("PATH", path, "a game folder or a settings file")->required();

  CLI::App* diff = app.add_subcommand("diff", "what the editor reads from A and from B");
  diff->add_flag("--json", json, "one JSON object");
  diff->add_option("A", path, "a game folder or a settings file")->required();
  diff->add_option("B", other, "a game folder or a settings file")->required();

  CLI::App* doctor =
      app.add_subcommand("doctor", "check a game folder and say what is wrong and what to do");
  doctor->add_flag("--json", json, "one JSON object");
  doctor->add_option("GAME_DIR", path, "the game folder (default: the current folder)");

  InstallOptions install_options;
  AddInstallCommands(app, install_options);

  CLI::App* help = app.add_subcommand("help", "help on a command");
  std::string topic;
  help->add_option("COMMAND", topic, "the command");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return 2;
  }

  std::ostream& out = std::cout;
  if (*help) {
    if (topic.empty()) {
      out << app.help();
      return 0;
    }
    for (CLI::App* command : app.get_subcommands({})) {
      if (command->get_name() == topic) {
        out << command->help();
        return 0;
      }
    }
    std::cerr << "aiconfig: no command \"" << topic << "\"" << std::endl;
    return 2;
  }
  if (*show) return RunShow(path, json, out);
  if (*check) return RunCheck(paths, json, out);
  if (*set) return RunSet(path, level, assignments, force, out);
  if (*reset) return RunReset(path, out);
  if (*format) return RunFormat(path, check_only, out);
  if (*diff) return RunDiff(path, other, json, out);
  if (*doctor) return RunDoctor(path, json, out);
  if (int status = RunInstallCommands(app, install_options, out); status >= 0) return status;
  return 2;
}

}  // namespace

#ifdef _WIN32
// The wide command line, so that paths in any script reach the program whole; from here on all
// text is UTF-8 and files are opened by their wide names (files_win32.cpp).
int wmain(int argc, wchar_t** wargv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(text::Narrow(wargv[i]));
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  return Run(argc, argv.data());
}
#else
int main(int argc, char** argv) { return Run(argc, argv); }
#endif
