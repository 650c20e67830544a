/*
 * Settles which folder a command works on when its user named none. The current folder is tried
 * first, and the whole search runs only when that is no game folder. The search's warnings go out
 * before its result is judged, so a place left out is known even when a game is found. One game is
 * taken; none or several end in a refusal through ReportFailure.
 */
#include "find/game_choice.h"

#include <iostream>

#include "files.h"
#include "find/find.h"
#include "output/failure.h"
#include "output/output.h"
#include "output/shell_quote.h"

void PrintSearchWarnings(const find::Search& search) {
  for (const std::string& warning : search.warnings) std::cerr << warning << "\n";
  std::cerr.flush();
}

std::string LookedLines(const find::Search& search) {
  std::string lines = "looked in:";
  for (const std::string& place : search.looked) lines += "\n  " + place;
  return lines;
}

int ChooseGameFolder(const std::string& command, std::string& folder, std::ostream& note) {
  if (find::IsGameFolder(".")) {
    // The command gets the relative "."; only the note shows the full path.
    folder = ".";
    note << "game folder: " << shell_quote::Shown(files::FullPath(".")) << " (the current folder)"
         << std::endl;
    return 0;
  }
  const find::Search search = find::FindGames();
  PrintSearchWarnings(search);
  if (search.games.size() == 1) {
    folder = search.games[0].path;
    note << "game folder: " << shell_quote::Shown(folder) << " (the one game folder found, "
         << find::HowFound(search.games[0]) << ")" << std::endl;
    return 0;
  }
  Failure failure;
  if (search.games.empty()) {
    failure.what = command +
                   ": no game folder given, and none found (a game folder holds "
                   "VAVIra.dll)";
    failure.next =
        LookedLines(search) + "\ngive the game folder: " + shell_quote::WithFolder("GAME_DIR");
  } else {
    failure.what = command + ": no game folder given, and " + std::to_string(search.games.size()) +
                   " found; name the one you mean";
    for (const find::Game& game : search.games) {
      // The newline goes before each command but the first, so the text does not end in one.
      failure.next += (failure.next.empty() ? "" : "\n") +
                      shell_quote::WithFolder(shell_quote::Path(game.path));
    }
  }
  return ReportFailure(failure);
}
