// Finding the game folders of this machine, for `aiconfig find`, for the commands whose game
// folder is left out, and for the menu.
//
// A game folder is a folder holding the game's VAVIra.dll (a plain file, in any letter case).
// The places looked at, in this order:
//   1. the current folder and the folder of the running aiconfig, each with kParentLevels folders
//      above it;
//   2. the store's libraries: each store root (find_platform.h: the registry's entries on
//      Windows, the home folder's usual roots elsewhere) is a library itself, and its
//      steamapps/libraryfolders.vdf and config/libraryfolders.vdf name more (vdf.h reads them);
//      in each library, every folder of steamapps/common is looked at, one level deep;
//   3. the other launchers' files below the home folder (launchers.h, one table: Heroic,
//      Legendary, Lutris, Bottles, the default Wine prefix, minigalaxy) and the Wine prefixes they
//      name, each looked at through its system.reg (wine_registry.h) and its usual folders; the
//      games added to the store by hand (each root's userdata/*/config/shortcuts.vdf) come with
//      their root (elsewhere than Windows);
//   4. on Windows, the folders the other store's registry entries name.
// Folders are compared by their resolved paths (links followed; on Windows without letter
// case), so each game, root and library comes once; a library whose steamapps (or its common) is
// one looked at already, through a link, is not looked at again.
//
// Bounds: at most kMaxFoldersPerLibrary names of a steamapps/common, kMaxLibraries libraries
// in all, kMaxGames games, and kSearchMilliseconds for the whole search (one folder that makes
// the system wait is not cut short); vdf.h bounds each list file, find_platform.h the registry.
//
// The search says what it left out, each as a warning naming the place: a bound reached, a list
// file that cannot be read, a folder of the store's (a library, its steamapps, its common, a
// folder there, a folder the registry names) that exists but cannot be listed, a registry value
// that cannot be taken. The folders around the current one and aiconfig's are looked at without
// warnings: the folders above a home are often closed to its user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace find {

constexpr int kParentLevels = 3;
// A library holds one folder a game (and a few of the store's own): far fewer than this.
constexpr std::size_t kMaxFoldersPerLibrary = 65536;
constexpr std::size_t kMaxLibraries = 256;
constexpr std::size_t kMaxGames = 256;
// A search of thousands of folders takes a second or two, under a compatibility layer too.
constexpr std::uint32_t kSearchMilliseconds = 10000;

// The bounds of one search (the tests give smaller ones), and whether it looks around.
struct Limits {
  std::size_t folders_per_library = kMaxFoldersPerLibrary;
  std::size_t libraries = kMaxLibraries;
  std::size_t games = kMaxGames;
  std::uint32_t milliseconds = kSearchMilliseconds;
  // Whether the current folder and aiconfig's are looked at (first); without them a game is
  // found as its launcher keeps it.
  bool around = true;
};

// Where a game folder was found.
enum class Source {
  kCurrentFolder,
  kProgramFolder,
  kSteam,
  kGog,
  kHeroic,
  kLegendary,
  kLutris,
  kBottles,
  kWine,
  kMinigalaxy,
  kSteamShortcut,
};

struct Game {
  std::string path;  // absolute, resolved
  Source source = Source::kCurrentFolder;
  // "the current folder", "a folder above aiconfig's folder", the library, the registry entry,
  // or the launcher's file that names it
  std::string from;
  // What runs the game, when the launcher says: its Wine prefix and the Wine (or Proton) program.
  std::string prefix, wine;
  // A game added to the store by hand: its number and the root whose compatdata holds its prefix.
  std::string app_id, steam_root;
};

struct Search {
  std::vector<Game> games;
  // Every place looked at, in order, in words; paths as shell_quote::Shown gives them.
  std::vector<std::string> looked;
  // What was left out, "aiconfig: PLACE: what and why", the place as shell_quote::Shown gives it.
  std::vector<std::string> warnings;
};

// True when folder holds VAVIra.dll (any letter case) as a plain file.
bool IsGameFolder(const std::string& folder);

// The whole search. Nothing is written, nothing but the lists and the folders' names is read.
Search FindGames(const Limits& limits = Limits());

// The source's name in JSON: "current-folder", "program-folder", "steam", "gog", "heroic",
// "legendary", "lutris", "bottles", "wine", "minigalaxy", "steam-shortcut".
const char* SourceName(Source source);
// The source in a player's words: "Heroic", "Lutris", "Steam's games added by hand".
const char* SourceWords(Source source);
// How the game was found, in words: "the current folder", "in the Steam library /data/Library"
// (the path as shell_quote::Shown gives it).
std::string HowFound(const Game& game);

// The key under which two paths are the same folder: the resolved path, on Windows in lower case
// with backslashes.
std::string SameFolderKey(const std::string& path);

}  // namespace find
