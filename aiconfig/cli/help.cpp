#include "cli/help.h"

#include <cstdio>

namespace {

const char* const kPathWords = "a game folder (its Core/AIConfig.ai) or a settings file";

const std::vector<CommandHelp> kCommands = {
    {"show",
     "[--json] [PATH]",
     "the five levels as the editor holds them after loading PATH at start",
     "  PATH       a game folder (its Core/AIConfig.ai) or a settings file\n"
     "             (default: the game folder, as for doctor's GAME_DIR)\n"
     "  --json     one JSON object\n",
     "  0  shown\n"
     "  2  the file cannot be opened\n",
     {"aiconfig show .", "aiconfig show --json Core/AIConfig.ai"}},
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
     {"aiconfig check .", "aiconfig check --json Core/AIConfig.ai Core/AIDefaultConfig.ai"}},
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
      "aiconfig set --dry-run . all attack-delay=\"12 minutes\" donations=on"}},
    {"reset",
     "[--force] [--dry-run] [PATH]",
     "what Reset then Apply do in the window: the defaults, saved",
     "  PATH       a game folder or a settings file (the defaults are\n"
     "             AIDefaultConfig.ai beside it; default: the game folder)\n"
     "  --force    write a file named AIDefaultConfig.ai all the same\n"
     "  --dry-run  print the changes and the difference of the text; write nothing\n",
     "  0  saved, nothing to change, or a dry run\n"
     "  2  refused or failed: nothing written\n",
     {"aiconfig reset .", "aiconfig reset --dry-run Core/AIConfig.ai"}},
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
     {"aiconfig format .", "aiconfig format --check Core/AIConfig.ai"}},
    {"diff",
     "[--json] [A] B",
     "what the editor reads from A and from B, level by level",
     "  A, B       game folders or settings files (A left out: the game folder)\n"
     "  --json     one JSON object\n",
     "  0  the same values\n"
     "  1  they differ\n"
     "  2  a file cannot be opened\n",
     {"aiconfig diff Core/AIConfig.ai Core/AIDefaultConfig.ai", "aiconfig diff --json . backup"}},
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
     {"aiconfig doctor", "aiconfig doctor --json ."}},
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
      "aiconfig install --from ai-control-kit \"C:\\Games\\My Game\""}},
    {"uninstall",
     "[--dry-run] [--force] [GAME_DIR]",
     "take the kit out of a game folder, putting back what was there",
     "  GAME_DIR   the game folder (default: as for doctor)\n"
     "  --force    move files changed since the install to ai-control-kit-kept/\n"
     "  --dry-run  say what would change; change nothing\n",
     "  0  removed, or a dry run\n"
     "  2  refused: nothing changed\n"
     "  3  failed partway: run it again\n",
     {"aiconfig uninstall --dry-run .", "aiconfig uninstall --force ."}},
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
     {"aiconfig find", "aiconfig find --json"}},
    {"menu",
     "",
     "choose the game, then install, doctor or uninstall by number",
     "  The answers are read from standard input, one a line; an empty line or\n"
     "  the end of the input quits. An uninstall asks for y first.\n",
     "  0  quit\n"
     "  2  the last install or uninstall was refused, or the window did not open\n"
     "  3  the last install or uninstall failed partway\n",
     {"aiconfig menu", "printf '1\\n1\\n' | aiconfig menu"}},
    {"help",
     "[COMMAND]",
     "the commands, or one command's help",
     "  COMMAND    a command's name\n",
     "  0  shown\n"
     "  2  no such command\n",
     {"aiconfig help", "aiconfig help set"}},
};

}  // namespace

const std::vector<CommandHelp>& Commands() { return kCommands; }

const CommandHelp* FindCommand(const std::string& name) {
  for (const CommandHelp& command : kCommands) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

std::vector<std::string> CommandNames() {
  std::vector<std::string> names;
  for (const CommandHelp& command : kCommands) names.push_back(command.name);
  return names;
}

std::string UsageLine(const CommandHelp& command) {
  const std::string arguments = command.arguments;
  return std::string("Usage: aiconfig ") + command.name + (arguments.empty() ? "" : " ") +
         arguments;
}

void PrintHelp(std::ostream& out) {
  out << "aiconfig: show, check, change and explain the AI Control settings files\n"
         "and the game folder\n\n"
         "Usage: aiconfig COMMAND [ARGUMENTS]\n\nCommands:\n";
  for (const CommandHelp& command : kCommands) {
    char line[256];
    std::snprintf(line, sizeof(line), "  %-9s %s\n", command.name, command.summary);
    out << line;
  }
  out << "\nPATH is " << kPathWords
      << ".\n\"aiconfig help COMMAND\" tells more of a command;\n\"aiconfig --version\" the "
         "version.\n\n"
         "Exit statuses:\n"
         "  0  done: nothing found, nothing differs\n"
         "  1  findings or differences (check, format --check, diff, doctor)\n"
         "  2  refused or failed (nothing written), or no command\n"
         "  3  install or uninstall failed partway, or aiconfig itself failed\n\n"
         "Examples:\n"
         "  aiconfig set . hard,insane dancing=Godlike \"handicap=Opponents Major\"\n"
         "  aiconfig doctor\n";
  out.flush();
}

void PrintCommandHelp(const CommandHelp& command, std::ostream& out) {
  out << UsageLine(command) << "\n\n"
      << command.summary << "\n\nArguments and options:\n"
      << command.details << "\nExit statuses:\n"
      << command.statuses << "\nExamples:\n"
      << "  " << command.examples[0] << "\n"
      << "  " << command.examples[1] << "\n";
  out.flush();
}
