// The commands of aiconfig: one table that the help, the "did you mean" of a mistyped command,
// the dispatch of main.cpp and, through the help it prints, docs/aiconfig.md all read. A new
// command is one entry here and one file in commands/.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "install/install.h"
#include "settings/check.h"

namespace CLI {
class App;
}

// The values a command's arguments and options fill, for every command; each uses its own few.
struct CommandLine {
  bool json = false;
  bool force = false;
  bool check_only = false;  // format --check
  bool dry_run = false;
  std::string path;                      // PATH or GAME_DIR; diff's A
  std::string level;                     // set's LEVEL
  std::string other;                     // diff's B
  std::string colour = "auto";           // --color
  std::vector<std::string> paths;        // check's PATH...
  std::vector<std::string> assignments;  // set's KEY=VALUE...
  std::vector<std::string> positionals;  // set's and diff's words, sorted out by their finish
  std::size_t max_findings = kDefaultMaxFindings;
  InstallOptions install;  // install's and uninstall's, GAME_DIR included
};

// Where a command takes the game folder from when its folder was left out (find/game_choice.h).
enum class GameFolderUse {
  kNone,           // it needs none
  kPath,           // path, when empty
  kPaths,          // paths, when none was given
  kInstallFolder,  // install.game_dir, when empty
};

struct Command {
  const char* name;
  const char* arguments;  // the usage line after "aiconfig NAME"
  const char* summary;    // one line
  const char* details;    // the arguments and options, one "  NAME  words" line each
  const char* statuses;   // "  N  when" lines
  const char* examples[2];
  // Adds the command's arguments and options to app, the parser of that one command; null for
  // none.
  void (*add_options)(CLI::App& app, CommandLine& line);
  // After parsing: sorts out what the parser cannot (set's [PATH] LEVEL KEY=VALUE...), or
  // refuses a combination; 0, or the exit status of the failure it reported. Null for nothing.
  int (*finish)(const Command& command, CommandLine& line);
  // Runs the command; null for help, which the dispatch answers itself.
  int (*run)(CommandLine& line, std::ostream& out);
  GameFolderUse game_folder;
  bool reads_standard_input;  // a PATH of "-" or /dev/stdin is spooled first
  bool colours;               // --color: findings and verdicts in colour (not under --json)
};

// Every command in the order the help lists them.
const std::vector<Command>& Commands();
// The command named name, or null.
const Command* FindCommand(const std::string& name);
// The commands' names in the table's order.
std::vector<std::string> CommandNames();
