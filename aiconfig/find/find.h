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
//   3. on Windows, the folders the other store's registry entries name.
// Folders are compared by their resolved paths (links followed; on Windows without letter
// case), so each game, root and library comes once. A broken library list is one warning and
// the search goes on.
//
// Bounds: at most kMaxFoldersPerLibrary names of a steamapps/common, kMaxLibraries libraries
// in all, kMaxGames games; vdf.h bounds each list file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace find {

constexpr int kParentLevels = 3;
constexpr std::size_t kMaxFoldersPerLibrary = 4096;
constexpr std::size_t kMaxLibraries = 256;
constexpr std::size_t kMaxGames = 256;

// Where a game folder was found.
enum class Source { kCurrentFolder, kProgramFolder, kSteam, kGog };

struct Game {
  std::string path;  // absolute, resolved
  Source source = Source::kCurrentFolder;
  // "the current folder", "a folder above aiconfig's folder", the library, or the registry entry
  std::string from;
};

struct Search {
  std::vector<Game> games;
  std::vector<std::string> looked;    // every place looked at, in order, in words
  std::vector<std::string> warnings;  // "aiconfig: FILE: ...", one per broken list file
};

// True when folder holds VAVIra.dll (any letter case) as a plain file.
bool IsGameFolder(const std::string& folder);

// The whole search. Nothing is written, nothing but the lists and the folders' names is read.
Search FindGames();

// The source's name in JSON: "current-folder", "program-folder", "steam", "gog".
const char* SourceName(Source source);
// How the game was found, in words: "the current folder", "in the Steam library /data/Library".
std::string HowFound(const Game& game);

// The key under which two paths are the same folder: the resolved path, on Windows in lower case
// with backslashes.
std::string SameFolderKey(const std::string& path);

}  // namespace find
