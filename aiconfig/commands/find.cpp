#include "find/find.h"

#include <iostream>

#include "commands/commands.h"
#include "find/game_choice.h"
#include "output/document.h"
#include "output/output.h"
#include "output/shell_quote.h"

int RunFind(bool json, std::ostream& out) {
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
                       {"from", game.from}});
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
              << "run aiconfig in the game folder, or give the folder: aiconfig doctor PATH"
              << std::endl;
  }
  return 2;
}
