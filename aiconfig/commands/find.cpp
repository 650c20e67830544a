// aiconfig find: the game folders of this machine.
#include "find/find.h"

#include <iostream>

#include "commands/command.h"
#include "find/game_choice.h"
#include "output/document.h"
#include "output/output.h"
#include "output/shell_quote.h"

namespace {

// Prints each game folder found (find/find.h), one absolute path a line, or under json one
// document:
//   {"format": 1, "games": [{"path", "path_exact", "found" (find::SourceName), "from",
//    "prefix"}], "looked": [...], "warnings": [...]}
// "prefix" is the Wine prefix the game's launcher runs it in, empty when it says none.
// Broken library lists are warnings on standard error. Exit 0 with a game, 2 with none (the
// places looked at then go to standard error).
int Find(bool json, std::ostream& out) {
  const find::Search search = find::FindGames();
  PrintSearchWarnings(search);
  if (json) {
    nlohmann::ordered_json document = JsonDocument();
    nlohmann::ordered_json games = nlohmann::ordered_json::array();
    for (const find::Game& game : search.games) {
      // A name that is not UTF-8 comes with U+FFFD in its place: path_exact says so.
      games.push_back({{"path", game.path},
                       {"path_exact", output::IsUtf8(game.path)},
                       {"found", find::SourceName(game.source)},
                       {"from", game.from},
                       {"prefix", game.prefix}});
    }
    document["games"] = games;
    document["looked"] = search.looked;
    document["warnings"] = search.warnings;
    out << output::JsonText(document) << std::endl;
  } else {
    for (const find::Game& game : search.games) out << shell_quote::Shown(game.path) << "\n";
    out.flush();
  }
  if (!search.games.empty()) return 0;
  if (!json) {
    std::cerr << "aiconfig: no game folder found (a game folder holds VAVIra.dll)\n"
              << LookedLines(search) << "\n"
              << "run aiconfig in the game folder, or give the folder: "
              << shell_quote::Suggested("doctor GAME_DIR") << std::endl;
  }
  return 2;
}

class FindOptions final : public CommandOptions {
 public:
  void AddOptions(OptionParser& parser) override { parser.Flag("--json", json); }
  int Run(const Command&, std::ostream& out) override { return Find(json, out); }
};

}  // namespace

extern const Command kFindCommand = {
    "find",
    "[--json]",
    "list the game folders of this machine",
    "  --json     one JSON object: each folder with where it was found, and\n"
    "             where the search looked\n"
    "  Looked at: the current folder and aiconfig's folder with three folders\n"
    "  above each; the Steam libraries (the registry on Windows; ~/.steam,\n"
    "  $XDG_DATA_HOME/Steam, the Flatpak and Snap roots elsewhere) and their\n"
    "  libraryfolders.vdf and the games added to Steam by hand; elsewhere\n"
    "  Heroic, Legendary, Lutris, Bottles, minigalaxy and ~/.wine, with the\n"
    "  Wine prefixes they name; on Windows the GOG entries. A game folder\n"
    "  holds VAVIra.dll.\n",
    {{0, "found at least one"}, {2, "found none (where it looked goes to standard error)"}},
    {"aiconfig find", "aiconfig find --json"},
    false,
    NewOptions<FindOptions>,
};
