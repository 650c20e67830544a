// How the AI Control window of a game folder starts elsewhere than Windows: the editor is a
// Windows program, started through what runs the game, so that it sees the game's own drives:
//   - a Steam game (and a game added to Steam by hand) through its Proton, in its own prefix
//     (LIBRARY/steamapps/compatdata/APPID/pfx): the Proton that the prefix's config_info names,
//     else the tool Steam's config/config.vdf maps the game to, run as Steam runs it (in the
//     Steam Linux Runtime when the Proton asks for one and it is there);
//   - a game of another launcher in the launcher's prefix, with the Wine (or Proton) the launcher
//     names for it (a path, or a Lutris game's own Wine build by name) when it is there, else
//     the `wine` on PATH;
//   - any other folder with the `wine` on PATH, in its default prefix.
// Nothing in a prefix is changed beyond what starting a program there does; a Steam prefix that
// is not there yet is never made.
#pragma once

#include <string>

#include "find/find.h"
#include "platform/editor_window.h"

namespace find {

struct EditorStart {
  bool ready = false;
  ProgramStart start;
  std::string editor;   // the editor's full path, when it is there
  std::string how;      // in words: "through Proton /x/Proton 8.0 in the game's prefix /x/pfx"
  std::string problem;  // when not ready: what is missing
  std::string advice;   // when not ready: what to install or run, commands that run as printed
};

// The way to start the editor of game_dir; game is how the search found it (null when it did
// not: the search is run to find it, and a folder of a Steam library is taken as that library's).
EditorStart PlanEditorStart(const std::string& game_dir, const Game* game);

// The start as one line a POSIX shell runs: NAME='value' ... 'program' 'word' ...
std::string CommandLine(const ProgramStart& start);

// The store's number of the game in that library (its steamapps/appmanifest_*.acf whose
// installdir is the game folder's name, in any letter case), or empty.
std::string SteamAppId(const std::string& library, const std::string& game_dir);

}  // namespace find
