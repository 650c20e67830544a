// aiconfig: reads, checks, changes and explains the settings files of the AI Control editor and
// the game folder they belong to, from a command line. It reads the files with the editor's own
// settings code, so what it reports is what the editor does.
#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "check.h"
#include "commands.h"
#include "files.h"
#include "levels.h"
#include "output.h"

#ifdef _WIN32
#include <windows.h>

#include "text.h"
#else
#include <csignal>
#endif

#ifndef AICONFIG_VERSION
#define AICONFIG_VERSION "0.0.0"
#endif

namespace {

// Exit status of a failure of aiconfig itself, not of the files it was given.
constexpr int kInternalError = 3;

// Standard input given as a PATH ("-", /dev/stdin) becomes a file of its own that the editor's
// walk can rewind; the name shown for it is "<stdin>". False when it could not be copied.
bool TakeStandardInput(std::string& path) {
  if (!files::IsStandardInput(path)) return true;
  std::string problem;
  if (!files::SpoolStandardInput(problem)) {
    std::cerr << "aiconfig: " << problem << std::endl;
    return false;
  }
  path = files::kStandardInputName;
  return true;
}

int Run(int argc, const char* const* argv, bool& json) {
  ReportMessagesToStandardError();
  CLI::App app{
      "aiconfig: show, check, change and explain the AI Control settings files and the "
      "game folder"};
  app.set_version_flag("--version", "aiconfig " AICONFIG_VERSION);
  app.require_subcommand(1);
  app.fallthrough(false);

  bool force = false, check_only = false;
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
  std::size_t max_findings = kDefaultMaxFindings;
  check
      ->add_option("--max-findings", max_findings,
                   "at most N findings a file, the first in line order (0: all)")
      ->default_val(kDefaultMaxFindings);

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
  if (!*doctor) {
    bool taken = TakeStandardInput(path) && TakeStandardInput(other);
    for (std::string& each : paths) taken = taken && TakeStandardInput(each);
    if (!taken) return 2;
  }
  if (*show) return RunShow(path, json, out);
  if (*check) return RunCheck(paths, max_findings, json, out);
  if (*set) return RunSet(path, level, assignments, force, out);
  if (*reset) return RunReset(path, out);
  if (*format) return RunFormat(path, check_only, out);
  if (*diff) return RunDiff(path, other, json, out);
  if (*doctor) return RunDoctor(path, json, out);
  return 2;
}

// Any failure that escapes a command (memory running out, a fault of aiconfig's own) ends the
// program with one line and its own exit status, never with an abort; under --json the output is
// still one JSON object.
int RunGuarded(int argc, const char* const* argv) {
  output::EscapeControlCharacters(std::cout);
  output::EscapeControlCharacters(std::cerr);
  bool json = false;
  std::string what;
  try {
    return Run(argc, argv, json);
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
    what = "an unknown failure";
  }
  try {
    std::cout.clear();
    std::cerr.clear();
    std::cerr << "aiconfig: internal error: " << what << std::endl;
    if (json) {
      nlohmann::ordered_json error;
      error["error"] = "internal error: " + what;
      std::cout << output::JsonText(error) << std::endl;
    }
  } catch (...) {
  }
  return kInternalError;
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
  return RunGuarded(argc, argv.data());
}
#else
int main(int argc, char** argv) {
  // A write past a file-size limit is a failed write with its message, not the end of the
  // process with a half-written save beside the settings file.
  std::signal(SIGXFSZ, SIG_IGN);
  return RunGuarded(argc, argv);
}
#endif
