// aiconfig: reads, checks, changes and explains the settings files of the AI Control editor and
// the game folder they belong to, from a command line. It reads the files with the editor's own
// settings code, so what it reports is what the editor does.
#include <CLI/CLI.hpp>
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"
#include "install_command.h"
#include "levels.h"

#ifdef _WIN32
#include <windows.h>

#include "text.h"
#endif

#ifndef AICONFIG_VERSION
#define AICONFIG_VERSION "0.0.0"
#endif

namespace {

// Declares the commands, parses the arguments and hands over to one Run function, whose result
// becomes the exit status. The options write straight into the local variables below, so those
// must be declared before the options and stay alive until the dispatch at the end.
int Run(int argc, const char* const* argv) {
  ReportMessagesToStandardError();
  CLI::App app{
      "aiconfig: show, check, change and explain the AI Control settings files and the "
      "game folder"};
  app.set_version_flag("--version", "aiconfig " AICONFIG_VERSION);
  // Exactly one subcommand must be given. That is why several commands can share path and json:
  // only the chosen one fills them.
  app.require_subcommand(1);
  app.fallthrough(false);

  bool json = false, force = false, check_only = false;
  // The current folder is the default for show and doctor, whose path argument is optional. The
  // other commands that use path mark it as required, so the default does not reach them.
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
  // Collects one or more words unsplit; taking KEY=VALUE apart is left to RunSet.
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

  // Handed over before the parse and read again by RunInstallCommands after it, so it has to live
  // across both.
  InstallOptions install_options;
  AddInstallCommands(app, install_options);

  CLI::App* help = app.add_subcommand("help", "help on a command");
  std::string topic;
  help->add_option("COMMAND", topic, "the command");

  try {
    // Help and version requests arrive as exceptions that also derive from ParseError. Their
    // handlers must stay ahead of the general one, or --help would end with status 2 instead of 0.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // Used for its printed message only; the library's own code is dropped so that every usage
    // error ends with 2.
    app.exit(e);
    return 2;
  }

  std::ostream& out = std::cout;
  if (*help) {
    if (topic.empty()) {
      out << app.help();
      return 0;
    }
    // With an empty filter the library returns all declared commands; without an argument it would
    // return only those parsed, here just help itself.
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
  // A negative status means that none of the install commands was chosen, so 0 and above are real
  // exit statuses.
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
  // Double-clicked: the help, kept on screen.
  const bool own_console = argc == 1 && StartedInOwnConsole();
  // Without this a bare start would fail for want of a subcommand. A bare start from an existing
  // console still does.
  if (own_console) arguments.push_back("--help");
  // The pointers are taken only once arguments is complete. Adding a string after this could move
  // the others and leave the pointers dangling.
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  // Ends the array as C expects but is not counted: a double click passes two arguments, the
  // program name and --help, in an array of three.
  argv.push_back(nullptr);
  const int status = Run(static_cast<int>(arguments.size()), argv.data());
  if (own_console) WaitBeforeTheConsoleCloses();
  return status;
}
#else
int main(int argc, char** argv) { return Run(argc, argv); }
#endif
