// What a command of aiconfig is, as its own file in commands/ gives it: its entry of the command
// table (name, usage, help) and its options, which the dispatch (cli/command_line.cpp) makes for
// one command line, hands to the command's parser, and runs. A command's file defines
//   extern const Command kNameCommand = {"name", ..., NewOptions<NameOptions>};
// and the table (cli/command_table.cpp) names kNameCommand once.
#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class CommandOptions;

// The parser of one command line as a command's options see it: each call adds an option
// ("--name") or positional words ("NAME") that fill a field. The dispatch
// (cli/command_line.cpp) gives one over the argument parsing library, whose header is the
// heaviest the program compiles: only that file includes it.
class OptionParser {
 public:
  static constexpr int kAnyNumber = -1;
  virtual ~OptionParser() = default;
  virtual void Flag(const std::string& name, bool& value) = 0;
  // An option that takes a word, or one positional word.
  virtual void Text(const std::string& name, std::string& value) = 0;
  virtual void Number(const std::string& name, std::size_t& value) = 0;
  // Positional words: at least least of them, at most most (kAnyNumber: no bound).
  virtual void Words(const std::string& name, std::vector<std::string>& value, int least,
                     int most) = 0;
};

// One exit status of a command, as its help lists it: "  1  --check: the file differs".
struct ExitStatus {
  int code = 0;
  const char* when = nullptr;  // null: past the command's last status
  // The option that alone gives this status ("--check"), shown before when; null for none.
  const char* option = nullptr;
  // Another command's status, passed on (the menu's install): the program's help does not
  // count this command among those that give it.
  bool passed_on = false;
};

constexpr int kMaxExitStatuses = 4;

struct Command {
  const char* name;
  const char* arguments;  // the usage line after "aiconfig NAME"
  const char* summary;    // one line
  const char* details;    // the arguments and options, one "  NAME  words" line each
  ExitStatus statuses[kMaxExitStatuses];  // in the order of their codes
  const char* examples[2];
  bool colours;  // --color: findings and verdicts in colour (not under --json)
  // The command's options, empty, for one command line; null for help, which the dispatch
  // answers itself.
  std::unique_ptr<CommandOptions> (*new_options)();
};

// One command line's values for one command, and its call. Each command's file derives its own,
// with a field for each argument and option it takes.
class CommandOptions {
 public:
  virtual ~CommandOptions() = default;
  // Adds the command's arguments and options to parser, that of this one command line, each
  // filling a field. Their order is the order of the choices that a mistyped option is told.
  virtual void AddOptions(OptionParser& parser) = 0;
  // After parsing: sorts out what the parser cannot (set's [PATH] LEVEL KEY=VALUE...), or refuses
  // a combination; 0, or the exit status of the failure it reported.
  virtual int Finish(const Command&) { return 0; }
  // Runs the command: prints to out (its refusals and the editor's messages to standard error)
  // and returns the program's exit status.
  virtual int Run(const Command& command, std::ostream& out) = 0;

  bool json = false;            // --json, which the dispatch finds anywhere before "--"
  std::string colour = "auto";  // --color=WHEN, for a command that colours
};

template <typename Options>
std::unique_ptr<CommandOptions> NewOptions() {
  return std::unique_ptr<CommandOptions>(new Options());
}

// "Usage: aiconfig NAME ARGUMENTS".
std::string UsageLine(const Command& command);
// The usage line and where to read more, the next step of a mistake in a command's words.
std::string UsageAndMore(const Command& command);

// A game folder or PATH that was left out (folder empty): the current folder when it is a game
// folder, else the one found (find/game_choice.h), named in a line on out (standard error under
// --json). 0 with folder set, else the exit status of the refusal it reported.
int GameFolderWhenLeftOut(const Command& command, bool json, std::ostream& out,
                          std::string& folder);
// A PATH of "-" or /dev/stdin: standard input, copied first to a file of its own that the
// editor's walk can rewind, and shown as "<stdin>". 0, or 2 with the refusal reported.
int TakeStandardInput(std::string& path);
