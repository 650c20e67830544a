// The launchers other than the store's own client that keep games on Linux, as one table: each
// row a file (or folder) a launcher keeps below a home folder, the reader of it and what it
// yields (game folders, folders of game folders, Wine prefixes). find.cpp walks the table;
// a Wine prefix is looked at through its system.reg (wine_registry.h) and its usual folders.
//
// Every file is outside data: its kind is checked first, at most kMaxFileSize bytes are read (a
// longer file is refused), JSON nests at most kMaxJsonDepth deep, a row's "*" lists at most
// kMaxListed names, a file yields at most kMaxPlaces places. A broken file yields nothing, and
// the search warns, naming it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "find/find.h"

namespace launchers {

constexpr std::size_t kMaxFileSize = 8u << 20;
constexpr int kMaxJsonDepth = 64;
constexpr std::size_t kMaxListed = 1000;
constexpr std::size_t kMaxPlaces = 1000;
constexpr std::size_t kMaxYamlLines = 100000;

enum class PlaceKind {
  kGame,     // a folder that may be a game folder
  kLibrary,  // a folder whose folders may be game folders
  kPrefix,   // a Wine prefix
};

// One place a launcher's file names.
struct Place {
  PlaceKind kind = PlaceKind::kGame;
  std::string folder;
  std::string key;     // the launcher's name of the game ("1400000001"), for its prefix
  std::string prefix;  // the Wine prefix the game runs in, when the file says
  std::string wine;    // the Wine program the launcher runs it with, when the file says
  std::string runner;  // or the name of the launcher's own Wine build, found by the search
};

// A reader: the file's bytes and its path; false with problem when the file is broken.
using Reader = bool (*)(const std::string& bytes, const std::string& path,
                        std::vector<Place>& places, std::string& problem);

// Where a row's path starts.
enum class Base {
  kHome,       // $HOME
  kConfig,     // $XDG_CONFIG_HOME, else ~/.config
  kData,       // $XDG_DATA_HOME, else ~/.local/share
  kSteamRoot,  // each root of the store (find_platform.h)
};

struct Row {
  find::Source source;
  Base base;
  // Below the base; a part "*" (or "*.json") stands for each name (ending so) in that folder.
  const char* path;
  Reader reader;       // nullptr: the path itself is the place
  PlaceKind itself;    // what the path is without a reader
  const char* yields;  // in words, for the search's list of places
};

const std::vector<Row>& Rows();

// Where a launcher keeps its own Wine builds by name, below a base (a Lutris game's
// "lutris-7.2": $XDG_DATA_HOME/lutris/runners/wine/lutris-7.2/bin/wine), tried in this order.
struct RunnerFolder {
  find::Source source;
  Base base;
  const char* before;  // the path up to the runner's name
  const char* after;   // and after it
};
const std::vector<RunnerFolder>& RunnerFolders();

// The readers, each over one file's bytes (the fuzzers and unit tests call them directly).
bool ReadHeroicGog(const std::string& bytes, const std::string& path, std::vector<Place>& places,
                   std::string& problem);
bool ReadLegendary(const std::string& bytes, const std::string& path, std::vector<Place>& places,
                   std::string& problem);
bool ReadHeroicSideload(const std::string& bytes, const std::string& path,
                        std::vector<Place>& places, std::string& problem);
bool ReadHeroicGameConfig(const std::string& bytes, const std::string& path,
                          std::vector<Place>& places, std::string& problem);
bool ReadLutrisGame(const std::string& bytes, const std::string& path, std::vector<Place>& places,
                    std::string& problem);
bool ReadBottle(const std::string& bytes, const std::string& path, std::vector<Place>& places,
                std::string& problem);
bool ReadMinigalaxy(const std::string& bytes, const std::string& path, std::vector<Place>& places,
                    std::string& problem);
bool ReadSteamShortcuts(const std::string& bytes, const std::string& path,
                        std::vector<Place>& places, std::string& problem);

enum class Outcome { kRead, kMissing, kBroken };
// Reads an outside file: kind first (a loop of links, a folder, a pipe are broken), then at most
// limit bytes (a longer file is broken).
Outcome ReadOutsideFile(const std::string& path, std::size_t limit, std::string& bytes,
                        std::string& problem);

// The paths a row's path stands for below base, sorted, at most kMaxListed a "*"; cut is set when
// a folder held more.
std::vector<std::string> Expand(const std::string& base, const std::string& pattern, bool& cut);

}  // namespace launchers
