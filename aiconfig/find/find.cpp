#include "find/find.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "base/any_case.h"
#include "files.h"
#include "find/launchers.h"
#include "find/vdf.h"
#include "find/wine_registry.h"
#include "forwarded_exports.h"
#include "output/shell_quote.h"
#include "platform/find_platform.h"

namespace find {

namespace {

using shell_quote::Shown;

enum class Probe { kGame, kNoGame, kUnreadable };

// Whether folder is a game folder, and when it is not for want of being listed, why.
Probe ProbeFolder(const std::string& folder, unsigned long& error) {
  if (!files::IsDirectory(folder)) return Probe::kNoGame;
  const any_case::Found dll = any_case::FindInFolder(folder, KIT_GAME_MODULE);
  // The name alone is not enough: a folder called like the module is no game. Past this test,
  // kUnreadable means that the folder could not be listed, so its lack of a game is not certain.
  if (dll.found() && files::ReadState(files::Join(folder, dll.name)) == files::FileState::kFile) {
    return Probe::kGame;
  }
  error = dll.list_error;
  return dll.listed ? Probe::kNoGame : Probe::kUnreadable;
}

// The folder spelt as its disk lists it. Windows opens a folder in any letter case, and the store
// writes its own folder in lower case to the registry; each name is taken from its parent's list.
// Elsewhere the path is the disk's spelling already.
std::string DiskSpelling(const std::string& folder) {
#ifdef _WIN32
  std::string full = files::FullPath(folder);
  const bool drive = full.size() > 3 && full[1] == ':' && full[2] == '\\' &&
                     ((full[0] >= 'a' && full[0] <= 'z') || (full[0] >= 'A' && full[0] <= 'Z'));
  if (!drive) return folder;
  if (full[0] >= 'a') full[0] = static_cast<char>(full[0] - 'a' + 'A');  // drives show in capitals
  std::string relative = full.substr(3);
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  const any_case::FoundPath found = any_case::FindPath(full.substr(0, 3), relative);
  if (!found.found) return folder;
  std::string spelt = found.path;
  for (char& c : spelt) {
    if (c == '/') c = '\\';
  }
  return spelt;
#else
  return folder;
#endif
}

std::string Duration(std::uint32_t milliseconds) {
  // 10000 gives "10 s" and 1500 gives "1500 ms", so no part of a second is lost.
  if (milliseconds % 1000 != 0) return std::to_string(milliseconds) + " ms";
  return std::to_string(milliseconds / 1000) + " s";
}

class Searcher {
 public:
  explicit Searcher(const Limits& limits) : limits_(limits), start_(Milliseconds()) {}

  Search Run() {
    if (limits_.around) {
      LookAround(".", Source::kCurrentFolder, "the current folder");
      LookAround(files::ProgramFolder(), Source::kProgramFolder, "aiconfig's folder");
    }
    for (const Named& root : StoreRoots()) {
      if (stopped_) break;
      LookInStoreRoot(root);
    }
    LookInLaunchers();
    for (const Named& folder : OtherStoreFolders()) {
      if (stopped_ || OutOfTime(folder.where)) break;
      if (!folder.problem.empty()) {
        Warn(folder.where, folder.problem);
        continue;
      }
      const bool there = files::IsDirectory(folder.path);
      search_.looked.push_back(folder.where + ": " + Shown(folder.path) +
                               (there ? "" : " (not there)"));
      if (there) Consider(folder.path, Source::kGog, folder.where, true);
    }
    return search_;
  }

 private:
  // One warning about a place, said once.
  void Warn(const std::string& place, const std::string& what) {
    const std::string warning = "aiconfig: " + Shown(place) + ": " + what;
    if (warned_.insert(warning).second) search_.warnings.push_back(warning);
  }

  void WarnUnreadable(const std::string& folder, unsigned long error) {
    Warn(folder, "cannot be read (" + files::ErrorText(error) + "); the search leaves it out");
  }

  // True, said once, when the search has run its time; place is where it stops.
  bool OutOfTime(const std::string& place) {
    if (stopped_) return true;
    // The difference is taken as unsigned 32 bits, so a counter that wraps does no harm: started
    // at 4294967000 and now at 200, the search has run 496 ms.
    if (static_cast<std::uint32_t>(Milliseconds() - start_) < limits_.milliseconds) return false;
    Warn(place, "the search stopped here, at its time limit of " + Duration(limits_.milliseconds) +
                    "; the places after it were not looked at");
    stopped_ = true;
    return true;
  }

  void Consider(const std::string& folder, Source source, const std::string& from,
                bool say_unreadable, const Game& runs = Game()) {
    if (stopped_) return;
    unsigned long error = 0;
    const Probe probe = ProbeFolder(folder, error);
    if (probe == Probe::kUnreadable && say_unreadable) WarnUnreadable(folder, error);
    if (probe != Probe::kGame) return;
    const std::string full = files::FullPath(folder);
    if (full.empty()) return;
    const std::string key = SameFolderKey(full);
    if (games_.count(key) > 0) return;
    if (search_.games.size() >= limits_.games) {
      Warn(folder, "a game folder past the bound of " + std::to_string(limits_.games) +
                       " game folders; the search stopped here");
      stopped_ = true;
      return;
    }
    games_.insert(key);
    Game game = runs;
    game.path = full;
    game.source = source;
    game.from = from;
    search_.games.push_back(game);
  }

  // The folder and kParentLevels folders above it.
  void LookAround(const std::string& start, Source source, const std::string& words) {
    std::string folder = files::FullPath(start);
    if (folder.empty()) return;
    search_.looked.push_back(words + " and " + std::to_string(kParentLevels) +
                             " folders above it: " + Shown(folder));
    // Level 0 is the start itself, so with 3 parent levels /a/b/c/d/e leads to e, d, c and b.
    // FolderOf gives "/" back for "/", which ends the climb early.
    for (int level = 0; level <= kParentLevels; ++level) {
      Consider(folder, source, level == 0 ? words : "a folder above " + words, false);
      const std::string up = files::FolderOf(folder);
      if (up == folder || up == ".") break;
      folder = up;
    }
  }

  // The path below folder, found in any letter case; false when it is not there, said when that
  // is for want of listing a folder on the way (one that may be passed but not listed still
  // gives the name in its asked letter case).
  bool FindBelow(const std::string& folder, const std::string& relative, std::string& path) {
    const any_case::FoundPath found = any_case::FindPath(folder, relative);
    if (!found.found && !found.unlisted.empty() && files::IsDirectory(found.unlisted)) {
      WarnUnreadable(found.unlisted, found.list_error);
    }
    // Filled in even when the result is false: LookInStoreRoot ignores the result and passes path
    // on to ReadLibraryFolders.
    path = found.path;
    return found.found;
  }

  void LookInStoreRoot(const Named& root) {
    if (!root.problem.empty()) {
      search_.looked.push_back("Steam root " + root.where + ": left out (" + root.problem + ")");
      Warn(root.where, root.problem);
      return;
    }
    if (root.path.empty()) {
      search_.looked.push_back("Steam root " + root.where + ": not set");
      return;
    }
    if (!files::IsDirectory(root.path)) {
      search_.looked.push_back("Steam root " + root.where + ": " + Shown(root.path) +
                               " (not there)");
      return;
    }
    if (OutOfTime(root.path)) return;
    const std::string full = files::FullPath(root.path);
    if (!roots_.insert(SameFolderKey(full)).second) return;  // another name of a root seen
    search_.looked.push_back("Steam root " + root.where + ": " + Shown(DiskSpelling(full)));
    LookInLibrary(root.path);
    for (const char* list : {"steamapps/libraryfolders.vdf", "config/libraryfolders.vdf"}) {
      std::string path;
      FindBelow(root.path, list, path);
      std::vector<std::string> libraries;
      std::string problem;
      const vdf::ReadOutcome outcome = vdf::ReadLibraryFolders(path, libraries, problem);
      if (outcome == vdf::ReadOutcome::kBroken) {
        Warn(path, problem + "; the libraries it names are left out of the search");
      } else if (!problem.empty()) {
        Warn(path, problem + "; the search leaves those after the first " +
                       std::to_string(libraries.size()) + " out");
      }
      for (const std::string& library : libraries) LookInLibrary(library);
    }
#ifndef _WIN32
    // The games added to the store by hand, whose prefixes are this root's (their programs are
    // taken by Linux paths only).
    for (const launchers::Row& row : launchers::Rows()) {
      if (row.base != launchers::Base::kSteamRoot) continue;
      for (const Found& found : ReadRow(row, root.path)) {
        Game runs;
        runs.app_id = found.place.key;
        runs.steam_root = full;
        Consider(found.place.folder, row.source, found.from, true, runs);
      }
    }
#endif
  }

  // A place a launcher's file names, and that file.
  struct Found {
    launchers::Place place;
    std::string from;
  };

  // The places of one row of the launchers' table below base, each file read as outside data.
  std::vector<Found> ReadRow(const launchers::Row& row, const std::string& base) {
    std::vector<Found> found;
    if (stopped_ || base.empty()) return found;
    bool cut = false;
    const std::vector<std::string> paths = launchers::Expand(base, row.path, cut);
    if (cut) {
      Warn(files::Join(base, row.path), "more than " + std::to_string(launchers::kMaxListed) +
                                            " names in a folder of it; the search read " +
                                            std::to_string(launchers::kMaxListed) + " only");
    }
    if (paths.empty()) {
      search_.looked.push_back(std::string(row.yields) + ": " + Shown(files::Join(base, row.path)) +
                               " (not there)");
    }
    for (const std::string& path : paths) {
      if (OutOfTime(path)) break;
      if (row.reader == nullptr) {
        const bool there = files::IsDirectory(path);
        search_.looked.push_back(std::string(row.yields) + ": " + Shown(path) +
                                 (there ? "" : " (not there)"));
        if (there) {
          launchers::Place itself;
          itself.kind = row.itself;
          itself.folder = path;
          found.push_back({itself, path});
        }
        continue;
      }
      std::string bytes, problem;
      const launchers::Outcome outcome =
          launchers::ReadOutsideFile(path, launchers::kMaxFileSize, bytes, problem);
      search_.looked.push_back(std::string(row.yields) + ": " + Shown(path) +
                               (outcome == launchers::Outcome::kMissing ? " (not there)" : ""));
      if (outcome == launchers::Outcome::kMissing) continue;
      std::vector<launchers::Place> places;
      if (outcome == launchers::Outcome::kBroken || !row.reader(bytes, path, places, problem)) {
        Warn(path, problem + "; the games it names are left out of the search");
        continue;
      }
      if (places.size() >= launchers::kMaxPlaces) {
        Warn(path, "names more than " + std::to_string(launchers::kMaxPlaces) +
                       " places; the search leaves those after them out");
      }
      for (const launchers::Place& place : places) found.push_back({place, path});
    }
    return found;
  }

  // The launchers' files below the home folder: their games first, then their folders of
  // games, then the Wine prefixes they name (a game of a launcher runs in the prefix the
  // launcher keeps under the same name of the game).
  void LookInLaunchers() {
    const HomeFolders homes = LauncherHomes();
    std::vector<std::pair<Source, Found>> games, libraries, prefixes;
    std::map<std::pair<Source, std::string>, launchers::Place> named_prefixes;
    for (const launchers::Row& row : launchers::Rows()) {
      if (stopped_) return;
      const std::string base = row.base == launchers::Base::kHome     ? homes.home
                               : row.base == launchers::Base::kConfig ? homes.config
                               : row.base == launchers::Base::kData   ? homes.data
                                                                      : std::string();
      for (Found& found : ReadRow(row, base)) {
        const launchers::PlaceKind kind = found.place.kind;
        if (kind == launchers::PlaceKind::kPrefix && !found.place.key.empty()) {
          named_prefixes.insert({{row.source, found.place.key}, found.place});
        }
        auto& list = kind == launchers::PlaceKind::kGame      ? games
                     : kind == launchers::PlaceKind::kLibrary ? libraries
                                                              : prefixes;
        list.push_back({row.source, found});
      }
    }
    for (auto& entry : games) {
      Game runs;
      const auto named = named_prefixes.find({entry.first, entry.second.place.key});
      if (entry.second.place.prefix.empty() && named != named_prefixes.end()) {
        runs.prefix = named->second.prefix;
        runs.wine = named->second.wine;
      } else {
        runs.prefix = entry.second.place.prefix;
        runs.wine = entry.second.place.wine;
      }
      if (runs.wine.empty()) runs.wine = RunnerWine(entry.first, entry.second.place.runner, homes);
      Consider(entry.second.place.folder, entry.first, entry.second.from, true, runs);
    }
    for (auto& entry : libraries) {
      const std::string& folder = entry.second.place.folder;
      if (!files::IsDirectory(folder)) {
        search_.looked.push_back(std::string(SourceWords(entry.first)) + "'s folder of games " +
                                 Shown(folder) + " (not there)");
        continue;
      }
      LookOneLevel(folder, entry.first, folder, Game());
    }
    for (auto& entry : prefixes) {
      Game runs;
      runs.prefix = entry.second.place.folder;
      runs.wine = entry.second.place.wine;
      if (runs.wine.empty()) runs.wine = RunnerWine(entry.first, entry.second.place.runner, homes);
      LookInPrefix(entry.first, runs);
    }
  }

  // The launcher's own Wine build of that name, where the launcher keeps it; empty when none is.
  static std::string RunnerWine(Source source, const std::string& runner,
                                const HomeFolders& homes) {
    if (runner.empty()) return std::string();
    for (const launchers::RunnerFolder& folder : launchers::RunnerFolders()) {
      if (folder.source != source) continue;
      const std::string& base = folder.base == launchers::Base::kData ? homes.data : homes.home;
      if (base.empty()) continue;
      const std::string wine =
          files::Join(base, std::string(folder.before) + runner + folder.after);
      if (files::ReadState(wine) == files::FileState::kFile) return wine;
    }
    return std::string();
  }

  // Every folder of folder, in the order of their names, at most folders_per_library of them.
  void LookOneLevel(const std::string& folder, Source source, const std::string& from,
                    const Game& runs) {
    std::vector<std::string> names;
    if (!files::ListFolder(folder, limits_.folders_per_library + 1, names)) {
      const unsigned long error = files::LastErrorNumber();
      if (files::IsDirectory(folder)) WarnUnreadable(folder, error);
      return;
    }
    if (names.size() > limits_.folders_per_library) {
      names.resize(limits_.folders_per_library);
      Warn(folder, "holds more than " + std::to_string(limits_.folders_per_library) +
                       " entries; the search looked at " +
                       std::to_string(limits_.folders_per_library) + " of them only");
    }
    std::sort(names.begin(), names.end());  // the same order on every run and system
    for (const std::string& name : names) {
      if (OutOfTime(folder)) return;
      Consider(files::Join(folder, name), source, from, true, runs);
    }
  }

  // A Wine prefix: the folders the other store's entries in its system.reg name, then the
  // folders of its usual folders of programs.
  void LookInPrefix(Source source, const Game& runs) {
    const std::string& prefix = runs.prefix;
    if (stopped_ || OutOfTime(prefix)) return;
    const bool there = files::IsDirectory(prefix);
    const std::string words = std::string(SourceWords(source)) + "'s Wine prefix " + Shown(prefix);
    if (!there) {
      search_.looked.push_back(words + " (not there)");
      return;
    }
    if (!prefixes_.insert(SameFolderKey(prefix)).second) return;
    search_.looked.push_back(words);
    const std::string registry = files::Join(prefix, "system.reg");
    std::string bytes, problem;
    const launchers::Outcome outcome =
        launchers::ReadOutsideFile(registry, wine_registry::kMaxFileSize, bytes, problem);
    std::vector<std::string> entries;
    bool cut = false;
    if (outcome == launchers::Outcome::kBroken ||
        (outcome == launchers::Outcome::kRead &&
         !wine_registry::GogPaths(bytes, entries, cut, problem))) {
      Warn(registry, problem + "; the games it names are left out of the search");
    } else if (cut) {
      Warn(registry, "names more than " + std::to_string(wine_registry::kMaxGogEntries) +
                         " games; the search leaves those after them out");
    }
    for (const std::string& entry : entries) {
      const std::string folder = wine_registry::PathInPrefix(prefix, entry);
      if (!folder.empty()) Consider(folder, source, registry, true, runs);
    }
    for (const char* programs : {"drive_c/Program Files (x86)", "drive_c/Program Files",
                                 "drive_c/GOG Games", "drive_c/Games"}) {
      const std::string folder = files::Join(prefix, programs);
      if (files::IsDirectory(folder)) LookOneLevel(folder, source, prefix, runs);
    }
  }

  // The library looked at already that is the same folder as library, or empty when none is.
  std::string SeenLibrary(const std::string& library) const {
    for (const std::string& seen : library_paths_) {
      if (files::SameEntry(seen, library)) return seen;
    }
    return std::string();
  }

  // The library that looked at the resolved folder already, or empty when none did (this one
  // is then taken down as having looked at it).
  std::string EarlierLibrary(const std::string& folder, const std::string& library) {
    // insert leaves an existing entry alone and hands it back, so one call both asks and records.
    // The steamapps and common folders share this map, each under its own key.
    const auto seen = visited_.insert({SameFolderKey(folder), library});
    return seen.second ? std::string() : seen.first->second;
  }

  void LookInLibrary(const std::string& listed) {
    if (stopped_ || OutOfTime(listed)) return;
    std::string library = listed;
    if (!files::IsDirectory(library)) {
      // The store finds a library whose folder changed its letter case since it was listed.
      const any_case::FoundPath found = library.size() > 1 && library[0] == '/'
                                            ? any_case::FindPath("/", library.substr(1))
                                            : any_case::FoundPath();
      if (!found.found || !files::IsDirectory(found.path)) {
        search_.looked.push_back("Steam library " + Shown(library) + " (not there)");
        return;
      }
      library = found.path;
    }
    // The first list to name a library gives its spelling: the disk's, wherever it came from.
    library = DiskSpelling(library);
    const std::string key = SameFolderKey(library);
    if (libraries_.count(key) > 0) return;
    // One folder by two names that no link explains (a folder mounted at two places).
    const std::string same = SeenLibrary(library);
    if (!same.empty()) {
      search_.looked.push_back("Steam library " + Shown(library) + " (the same folder as " +
                               Shown(same) + ", looked at already)");
      return;
    }
    if (libraries_.size() >= limits_.libraries) {
      if (!libraries_cut_) {
        Warn(library, "a library past the bound of " + std::to_string(limits_.libraries) +
                          " Steam libraries in all; the search leaves it and those after it out");
      }
      libraries_cut_ = true;
      return;
    }
    libraries_.insert(key);
    library_paths_.push_back(library);
    // Libraries that reach one steamapps (or one common) through links are looked at once.
    std::string steamapps, common, earlier;
    const char* part = "steamapps";
    bool found = FindBelow(library, "steamapps", steamapps);
    if (found) earlier = EarlierLibrary(steamapps, library);
    if (found && earlier.empty()) {
      part = "steamapps/common";
      found = FindBelow(steamapps, "common", common);
      if (found) earlier = EarlierLibrary(common, library);
    }
    if (!earlier.empty()) {
      search_.looked.push_back("Steam library " + Shown(library) + " (its " + part +
                               " is the one of " + Shown(earlier) + ", looked at already)");
      return;
    }
    search_.looked.push_back("Steam library " + Shown(library));
    if (!found) return;
    std::vector<std::string> names;
    if (!files::ListFolder(common, limits_.folders_per_library + 1, names)) {
      const unsigned long error = files::LastErrorNumber();
      if (files::IsDirectory(common)) WarnUnreadable(common, error);
      return;
    }
    if (names.size() > limits_.folders_per_library) {
      names.resize(limits_.folders_per_library);
      Warn(common, "holds more than " + std::to_string(limits_.folders_per_library) +
                       " entries; the search looked at " +
                       std::to_string(limits_.folders_per_library) + " of them only");
    }
    std::sort(names.begin(), names.end());  // the same order on every run and system
    for (const std::string& name : names) {
      if (OutOfTime(common)) return;
      Consider(files::Join(common, name), Source::kSteam, library, true);
    }
  }

  const Limits limits_;
  const std::uint32_t start_;
  bool stopped_ = false, libraries_cut_ = false;
  Search search_;
  std::set<std::string> games_, roots_, libraries_, warned_, prefixes_;
  std::vector<std::string> library_paths_;      // the libraries looked at, as looked at
  std::map<std::string, std::string> visited_;  // a resolved steamapps or common: its library
};

}  // namespace

bool IsGameFolder(const std::string& folder) {
  unsigned long error = 0;
  return ProbeFolder(folder, error) == Probe::kGame;
}

Search FindGames(const Limits& limits) { return Searcher(limits).Run(); }

const char* SourceName(Source source) {
  switch (source) {
    case Source::kCurrentFolder:
      return "current-folder";
    case Source::kProgramFolder:
      return "program-folder";
    case Source::kSteam:
      return "steam";
    case Source::kGog:
      return "gog";
    case Source::kHeroic:
      return "heroic";
    case Source::kLegendary:
      return "legendary";
    case Source::kLutris:
      return "lutris";
    case Source::kBottles:
      return "bottles";
    case Source::kWine:
      return "wine";
    case Source::kMinigalaxy:
      return "minigalaxy";
    case Source::kSteamShortcut:
      return "steam-shortcut";
  }
  return "";
}

std::string HowFound(const Game& game) {
  switch (game.source) {
    case Source::kCurrentFolder:
    case Source::kProgramFolder:
      return game.from;
    case Source::kSteam:
      return "in the Steam library " + Shown(game.from);
    case Source::kGog:
      return "named by " + game.from;
    default:
      return "named by " + Shown(game.from) + " (" + SourceWords(game.source) + ")";
  }
}

const char* SourceWords(Source source) {
  switch (source) {
    case Source::kCurrentFolder:
      return "the current folder";
    case Source::kProgramFolder:
      return "aiconfig's folder";
    case Source::kSteam:
      return "Steam";
    case Source::kGog:
      return "GOG";
    case Source::kHeroic:
      return "Heroic";
    case Source::kLegendary:
      return "Legendary";
    case Source::kLutris:
      return "Lutris";
    case Source::kBottles:
      return "Bottles";
    case Source::kWine:
      return "Wine";
    case Source::kMinigalaxy:
      return "minigalaxy";
    case Source::kSteamShortcut:
      return "Steam's games added by hand";
  }
  return "";
}

std::string SameFolderKey(const std::string& path) {
  std::string key = files::FullPath(path);
  // A path that cannot be resolved is compared by its own text, so it still gets a key.
  if (key.empty()) key = path;
#ifdef _WIN32
  for (char& c : key) {
    if (c == '/') c = '\\';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  while (key.size() > 3 && key.back() == '\\') key.pop_back();
#endif
  return key;
}

}  // namespace find
