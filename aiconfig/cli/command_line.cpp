// One command line of aiconfig, from its words to its exit status.
#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/help.h"
#include "kit/kit_build.h"
#include "output/colour.h"
#include "output/document.h"
#include "output/failure.h"
#include "output/output.h"
#include "output/shell_quote.h"
#include "output/suggest.h"
#include "output/wrap.h"
#include "platform/console.h"
#include "settings/message_capture.h"

namespace {

// Exit status of a failure of aiconfig itself, not of the files it was given.
constexpr int kInternalError = 3;

// A command's options on the argument parsing library's parser.
class LibraryParser : public OptionParser {
 public:
  // Holds only a reference, and the parser writes straight into the variables handed to it, so app
  // and the command's options must both live until parsing ends.
  explicit LibraryParser(CLI::App& app) : app_(app) {}
  void Flag(const std::string& name, bool& value) override { app_.add_flag(name, value); }
  void Text(const std::string& name, std::string& value) override { app_.add_option(name, value); }
  void Number(const std::string& name, std::size_t& value) override {
    app_.add_option(name, value);
  }
  void Words(const std::string& name, std::vector<std::string>& value, int least,
             int most) override {
    CLI::Option* option = app_.add_option(name, value);
    // Zero for least leaves the words optional; with kAnyNumber the parser keeps its own rule for
    // a vector, which takes as many words as follow.
    if (least > 0) option->required();
    if (most != kAnyNumber) option->expected(least, most);
  }

 private:
  CLI::App& app_;
};

bool IsHelpFlag(const std::string& argument) { return argument == "--help" || argument == "-h"; }

int UnknownCommand(const std::string& word) {
  Failure failure;
  failure.what = UnknownWord("command", word, CommandNames());
  failure.next = "for the commands, run: " + shell_quote::Suggested("help");
  return ReportFailure(failure);
}

int Run(int argc, const char* const* argv, bool& json) {
  ReportMessagesToStandardError();
  // Under --json even a mistyped command line answers with a JSON document.
  for (int i = 1; i < argc && std::string(argv[i]) != "--"; ++i) {
    if (std::string(argv[i]) == "--json") json = true;
  }
  SetJsonFailures(json);
  if (argc < 2) {
    PrintHelp(std::cout);
    return 2;
  }
  const std::string first = argv[1];
  if (IsHelpFlag(first)) {
    PrintHelp(std::cout);
    return 0;
  }
  if (first == "--version") {
    std::cout << "aiconfig " << kit_build::Version() << std::endl;
    return 0;
  }
  if (first == "help") {
    if (argc == 2) {
      PrintHelp(std::cout);
      return 0;
    }
    const Command* topic = FindCommand(argv[2]);
    if (topic == nullptr) return UnknownCommand(argv[2]);
    PrintCommandHelp(*topic, std::cout);
    return 0;
  }
  if (!first.empty() && first[0] == '-') {
    Failure failure;
    failure.what = "unknown option \"" + first + "\" before the command";
    failure.next = "for the commands, run: " + shell_quote::Suggested("help");
    return ReportFailure(failure);
  }
  const Command* command = FindCommand(first);
  if (command == nullptr) return UnknownCommand(first);
  for (int i = 2; i < argc; ++i) {
    if (std::string(argv[i]) == "--") break;
    if (IsHelpFlag(argv[i])) {
      PrintCommandHelp(*command, std::cout);
      return 0;
    }
  }

  // The command's own arguments; its help is the table's, not the parser's.
  CLI::App app{command->summary, std::string("aiconfig ") + command->name};
  app.set_help_flag();
  const std::unique_ptr<CommandOptions> options = command->new_options();
  options->json = json;  // --json anywhere before "--", as found above
  const std::string name = command->name;
  LibraryParser parser(app);
  options->AddOptions(parser);
  try {
    app.parse(argc - 1, argv + 1);
  } catch (const CLI::ParseError& e) {
    Failure failure;
    failure.what = name + ": " + e.what();
    // A mistyped option gets the nearest of the command's own.
    std::vector<std::string> option_names;
    for (const CLI::Option* option : app.get_options()) {
      for (const std::string& long_name : option->get_lnames()) {
        option_names.push_back("--" + long_name);
      }
    }
    for (int i = 2; i < argc && std::string(argv[i]) != "--"; ++i) {
      const std::string word = std::string(argv[i]).substr(0, std::string(argv[i]).find('='));
      if (word.size() < 2 || word[0] != '-' ||
          std::find(option_names.begin(), option_names.end(), word) != option_names.end()) {
        continue;
      }
      failure.what = name + ": " + UnknownWord("option", word, option_names);
      break;
    }
    failure.next = UsageAndMore(*command);
    return ReportFailure(failure);
  }
  json = options->json;
  if (const int status = options->Finish(*command)) return status;

  ColourChoice colour_choice = ColourChoice::kAuto;
  if (!ParseColourChoice(options->colour, colour_choice)) {
    Failure failure;
    failure.what = name + ": --color takes auto, always or never, not \"" + options->colour + "\"";
    failure.next = UsageLine(*command);
    return ReportFailure(failure);
  }
  if (!options->json && command->colours) ChooseColour(colour_choice);
  // Text to a console fits its width; JSON stays one value a program can read, and a file or a
  // pipe gets the lines as they are.
  static bool wrapping = false;
  if (!options->json && !wrapping) {
    wrapping = true;
    output::WrapLines(std::cout, console::Columns());
    output::WrapLines(std::cerr, console::ErrorColumns());
  }
  return options->Run(*command, std::cout);
}

}  // namespace

int RunCommandLine(int argc, const char* const* argv) {
  // Once per process: a process that runs several command lines filters each stream once.
  static const bool escaping = [] {
    output::EscapeControlCharacters(std::cout);
    output::EscapeControlCharacters(std::cerr);
    return true;
  }();
  (void)escaping;
  shell_quote::RememberCommandLine(argc, argv);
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
    // A stream whose write failed ignores further output until its error state is cleared.
    std::cout.clear();
    std::cerr.clear();
    std::cerr << "aiconfig: internal error: " << what << std::endl;
    if (json) {
      Failure failure;
      failure.what = "internal error";
      failure.reason = what;
      std::cout << output::JsonText(FailureJson(failure)) << std::endl;
    }
  } catch (...) {
  }
  // Reached even when the report itself throws, for example for lack of memory: the empty handler
  // drops that second failure so that the status still gets out.
  return kInternalError;
}
