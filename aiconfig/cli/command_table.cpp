#include "cli/command_table.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "cli/help.h"
#include "commands/commands.h"
#include "output/failure.h"
#include "output/shell_quote.h"

namespace {

// Each command's options and its call, in the table's order.

void AddShowOptions(CLI::App& app, CommandLine& line) {
  app.add_flag("--json", line.json);
  app.add_option("PATH", line.path);
}
int ShowEntry(CommandLine& line, std::ostream& out) { return RunShow(line.path, line.json, out); }

void AddCheckOptions(CLI::App& app, CommandLine& line) {
  app.add_flag("--json", line.json);
  app.add_option("--color", line.colour);
  app.add_option("--max-findings", line.max_findings);
  app.add_option("PATH", line.paths);
}
int CheckEntry(CommandLine& line, std::ostream& out) {
  return RunCheck(line.paths, line.max_findings, line.json, out);
}

void AddSetOptions(CLI::App& app, CommandLine& line) {
  app.add_flag("--force", line.force);
  app.add_flag("--dry-run", line.dry_run);
  // [PATH] LEVEL KEY=VALUE...: sorted out by FinishSet, as only a KEY=VALUE holds "=".
  app.add_option("LEVEL", line.positionals)->required();
}
int FinishSet(const Command& command, CommandLine& line) {
  const std::vector<std::string>& words = line.positionals;
  // A second word holding "=" is the first KEY=VALUE: the PATH was left out.
  const bool path_given = words.size() < 2 || words[1].find('=') == std::string::npos;
  const std::size_t first = path_given ? 1 : 0;
  if (path_given) line.path = words[0];
  if (words.size() < first + 2) {
    Failure failure;
    failure.what = words.size() > first ? "set: KEY=VALUE is required" : "set: LEVEL is required";
    failure.next = UsageLine(command) + "\nfor more, run: " + shell_quote::Suggested("help set");
    return ReportFailure(failure);
  }
  line.level = words[first];
  line.assignments.assign(words.begin() + static_cast<std::ptrdiff_t>(first) + 1, words.end());
  return 0;
}
int SetEntry(CommandLine& line, std::ostream& out) {
  return RunSet(line.path, line.level, line.assignments, line.force, line.dry_run, out);
}

void AddResetOptions(CLI::App& app, CommandLine& line) {
  app.add_flag("--force", line.force);
  app.add_flag("--dry-run", line.dry_run);
  app.add_option("PATH", line.path);
}
int ResetEntry(CommandLine& line, std::ostream& out) {
  return RunReset(line.path, line.force, line.dry_run, out);
}

void AddFormatOptions(CLI::App& app, CommandLine& line) {
  app.add_flag("--force", line.force);
  app.add_flag("--check", line.check_only);
  app.add_flag("--dry-run", line.dry_run);
  app.add_option("PATH", line.path);
}
int FinishFormat(const Command& command, CommandLine& line) {
  if (!line.check_only || !line.dry_run) return 0;
  Failure failure;
  failure.what = "format: --check and --dry-run do not go together";
  failure.next = UsageLine(command);
  return ReportFailure(failure);
}
int FormatEntry(CommandLine& line, std::ostream& out) {
  return RunFormat(line.path, line.check_only, line.force, line.dry_run, out);
}

void AddDiffOptions(CLI::App& app, CommandLine& line) {
  app.add_flag("--json", line.json);
  app.add_option("B", line.positionals)->required()->expected(1, 2);
}
int FinishDiff(const Command&, CommandLine& line) {
  // One file: the game folder's settings against it.
  if (line.positionals.size() == 2) line.path = line.positionals[0];
  line.other = line.positionals.back();
  return 0;
}
int DiffEntry(CommandLine& line, std::ostream& out) {
  return RunDiff(line.path, line.other, line.json, out);
}

void AddDoctorOptions(CLI::App& app, CommandLine& line) {
  app.add_flag("--json", line.json);
  app.add_option("--color", line.colour);
  app.add_option("GAME_DIR", line.path);
}
int DoctorEntry(CommandLine& line, std::ostream& out) {
  return RunDoctor(line.path, line.json, out);
}

// GAME_DIR left out: the one game folder found. The order of the options is the order of the
// choices that a mistyped option is told.
void AddInstallOptions(CLI::App& app, CommandLine& line) {
  app.add_flag("--dry-run", line.install.dry_run);
  app.add_flag("--force", line.install.force);
  app.add_option("--from", line.install.from);
  app.add_option("GAME_DIR", line.install.game_dir);
}
void AddUninstallOptions(CLI::App& app, CommandLine& line) {
  app.add_flag("--dry-run", line.install.dry_run);
  app.add_flag("--force", line.install.force);
  app.add_option("GAME_DIR", line.install.game_dir);
}
int InstallEntry(CommandLine& line, std::ostream& out) { return RunInstall(line.install, out); }
int UninstallEntry(CommandLine& line, std::ostream& out) { return RunUninstall(line.install, out); }

void AddFindOptions(CLI::App& app, CommandLine& line) { app.add_flag("--json", line.json); }
int FindEntry(CommandLine& line, std::ostream& out) { return RunFind(line.json, out); }

int MenuEntry(CommandLine&, std::ostream& out) { return RunMenu(std::cin, out); }

const std::vector<Command> kCommands = {
    {"show",
     "[--json] [PATH]",
     "the five levels as the editor holds them after loading PATH at start",
     "  PATH       a game folder (its Core/AIConfig.ai) or a settings file\n"
     "             (default: the game folder, as for doctor's GAME_DIR)\n"
     "  --json     one JSON object\n",
     "  0  shown\n"
     "  2  the file cannot be opened\n",
     {"aiconfig show .", "aiconfig show --json Core/AIConfig.ai"},
     AddShowOptions,
     nullptr,
     ShowEntry,
     GameFolderUse::kPath,
     true,
     false},
    {"check",
     "[--json] [--color=WHEN] [--max-findings=N] [PATH...]",
     "findings for everything the editor's reader does silently",
     "  PATH       game folders or settings files (default: the game folder)\n"
     "  --json     one JSON object\n"
     "  --max-findings=N\n"
     "             at most N findings a file, the first in line order\n"
     "             (0: all; default 100)\n"
     "  --color=auto|always|never\n"
     "             colour the words error, warning and note (auto: on a\n"
     "             terminal, unless NO_COLOR is set)\n",
     "  0  nothing found\n"
     "  1  warnings or notes\n"
     "  2  an error: the editor does not read everything\n",
     {"aiconfig check .", "aiconfig check --json Core/AIConfig.ai Core/AIDefaultConfig.ai"},
     AddCheckOptions,
     nullptr,
     CheckEntry,
     GameFolderUse::kPaths,
     true,
     true},
    {"set",
     "[--force] [--dry-run] [PATH] LEVEL KEY=VALUE...",
     "change values and save as Apply does",
     "  PATH       a game folder or a settings file (default: the game folder)\n"
     "  LEVEL      Easy, Standard, Hard, Harder, Insane (any case), a list such\n"
     "             as hard,insane, or all\n"
     "  KEY=VALUE  KEY: dancing, attack-delay, tech-speed, handicap,\n"
     "             alternative-strategies, harassing, multi-buildings,\n"
     "             relic-units, donations, the file's own keys or the window's\n"
     "             labels (\"Early Harassing=off\"), in any letter case;\n"
     "             VALUE: a number, the window's words (Godlike, very slow,\n"
     "             Opponents Major, 12 minutes) or, for a check box, on/off,\n"
     "             true/false, yes/no, 1/0\n"
     "  --force    store any 32-bit number, not only what the window offers;\n"
     "             also write a file named AIDefaultConfig.ai\n"
     "  --dry-run  print the changes and the difference of the text; write nothing\n",
     "  0  saved, nothing to change, or a dry run\n"
     "  2  refused or failed: nothing written\n",
     {"aiconfig set . hard,insane dancing=Godlike \"handicap=Opponents Major\"",
      "aiconfig set --dry-run . all attack-delay=\"12 minutes\" donations=on"},
     AddSetOptions,
     FinishSet,
     SetEntry,
     GameFolderUse::kPath,
     true,
     false},
    {"reset",
     "[--force] [--dry-run] [PATH]",
     "what Reset then Apply do in the window: the defaults, saved",
     "  PATH       a game folder or a settings file (the defaults are\n"
     "             AIDefaultConfig.ai beside it; default: the game folder)\n"
     "  --force    write a file named AIDefaultConfig.ai all the same\n"
     "  --dry-run  print the changes and the difference of the text; write nothing\n",
     "  0  saved, nothing to change, or a dry run\n"
     "  2  refused or failed: nothing written\n",
     {"aiconfig reset .", "aiconfig reset --dry-run Core/AIConfig.ai"},
     AddResetOptions,
     nullptr,
     ResetEntry,
     GameFolderUse::kPath,
     true,
     false},
    {"format",
     "[--force] [--check | --dry-run] [PATH]",
     "rewrite the file in the editor's text, reading the same values",
     "  PATH       a game folder or a settings file (default: the game folder)\n"
     "  --check    only report whether the file differs\n"
     "  --force    write a file named AIDefaultConfig.ai all the same\n"
     "  --dry-run  print the difference of the text; write nothing\n",
     "  0  in the editor's text, rewritten, or a dry run\n"
     "  1  --check: the file differs\n"
     "  2  refused or failed: nothing written\n",
     {"aiconfig format .", "aiconfig format --check Core/AIConfig.ai"},
     AddFormatOptions,
     FinishFormat,
     FormatEntry,
     GameFolderUse::kPath,
     true,
     false},
    {"diff",
     "[--json] [A] B",
     "what the editor reads from A and from B, level by level",
     "  A, B       game folders or settings files (A left out: the game folder)\n"
     "  --json     one JSON object\n",
     "  0  the same values\n"
     "  1  they differ\n"
     "  2  a file cannot be opened\n",
     {"aiconfig diff Core/AIConfig.ai Core/AIDefaultConfig.ai", "aiconfig diff --json . backup"},
     AddDiffOptions,
     FinishDiff,
     DiffEntry,
     GameFolderUse::kPath,
     true,
     false},
    {"doctor",
     "[--json] [--color=WHEN] [GAME_DIR]",
     "check a game folder and say what is wrong and what to do",
     "  GAME_DIR   the game folder (default: the current folder when it holds\n"
     "             VAVIra.dll, else the one game folder \"aiconfig find\" finds;\n"
     "             the first line names it)\n"
     "  --json     one JSON object\n"
     "  --color=auto|always|never\n"
     "             colour the words fault, warning and ok (auto: on a terminal,\n"
     "             unless NO_COLOR is set)\n",
     "  0  all is well\n"
     "  1  warnings\n"
     "  2  a fault, or not a game folder\n",
     {"aiconfig doctor", "aiconfig doctor --json ."},
     AddDoctorOptions,
     nullptr,
     DoctorEntry,
     GameFolderUse::kPath,
     false,
     true},
    {"install",
     "[--dry-run] [--force] [--from DIR] [GAME_DIR]",
     "put the kit's files into a game folder, keeping what was there",
     "  GAME_DIR   the game folder (default: as for doctor)\n"
     "  --from DIR the unpacked kit's folder (default: the folder of this aiconfig)\n"
     "  --force    install into a folder without VAVIra.dll\n"
     "  --dry-run  say what would change; change nothing\n",
     "  0  installed, or a dry run\n"
     "  2  refused: nothing changed\n"
     "  3  failed partway: \"aiconfig uninstall GAME_DIR\" undoes what was done\n",
     {"aiconfig install --dry-run .",
      "aiconfig install --from ai-control-kit \"C:\\Games\\My Game\""},
     AddInstallOptions,
     nullptr,
     InstallEntry,
     GameFolderUse::kInstallFolder,
     false,
     false},
    {"uninstall",
     "[--dry-run] [--force] [GAME_DIR]",
     "take the kit out of a game folder, putting back what was there",
     "  GAME_DIR   the game folder (default: as for doctor)\n"
     "  --force    move files changed since the install to ai-control-kit-kept/\n"
     "  --dry-run  say what would change; change nothing\n",
     "  0  removed, or a dry run\n"
     "  2  refused: nothing changed\n"
     "  3  failed partway: run it again\n",
     {"aiconfig uninstall --dry-run .", "aiconfig uninstall --force ."},
     AddUninstallOptions,
     nullptr,
     UninstallEntry,
     GameFolderUse::kInstallFolder,
     false,
     false},
    {"find",
     "[--json]",
     "list the game folders of this machine",
     "  --json     one JSON object: each folder with where it was found, and\n"
     "             where the search looked\n"
     "  Looked at: the current folder and aiconfig's folder with three folders\n"
     "  above each; the Steam libraries (the registry on Windows; ~/.steam,\n"
     "  $XDG_DATA_HOME/Steam, the Flatpak and Snap roots elsewhere) and their\n"
     "  libraryfolders.vdf; on Windows the GOG entries. A game folder holds\n"
     "  VAVIra.dll.\n",
     "  0  found at least one\n"
     "  2  found none (where it looked goes to standard error)\n",
     {"aiconfig find", "aiconfig find --json"},
     AddFindOptions,
     nullptr,
     FindEntry,
     GameFolderUse::kNone,
     false,
     false},
    {"menu",
     "",
     "choose the game, then install, doctor or uninstall by number",
     "  The answers are read from standard input, one a line; an empty line or\n"
     "  the end of the input quits. Install, upgrade and uninstall show what they\n"
     "  will change and go ahead only after y or yes.\n",
     "  0  quit\n"
     "  2  the last install or uninstall was refused, or the window did not open\n"
     "  3  the last install or uninstall failed partway\n",
     {"aiconfig menu", "printf '1\\n1\\ny\\n' | aiconfig menu"},
     nullptr,
     nullptr,
     MenuEntry,
     GameFolderUse::kNone,
     false,
     false},
    {"help",
     "[COMMAND]",
     "the commands, or one command's help",
     "  COMMAND    a command's name\n",
     "  0  shown\n"
     "  2  no such command\n",
     {"aiconfig help", "aiconfig help set"},
     nullptr,
     nullptr,
     nullptr,
     GameFolderUse::kNone,
     false,
     false},
};

}  // namespace

const std::vector<Command>& Commands() { return kCommands; }

const Command* FindCommand(const std::string& name) {
  for (const Command& command : kCommands) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

std::vector<std::string> CommandNames() {
  std::vector<std::string> names;
  for (const Command& command : kCommands) names.push_back(command.name);
  return names;
}
