/*
 * Searches the machine for game folders and records, beside the games, which places were looked at
 * and what was left out. A Searcher makes one search: Run takes its sources in a fixed order, each
 * source yields candidate folders, and Consider decides on every candidate. Sets of folder keys
 * keep a game, root or library from being taken twice under another name. stopped_, once set by
 * the time limit or by the bound on games, ends the remaining steps.
 */
#include "find/find.h"

#include <algorithm>
#include <map>
#include <set>

#include "base/any_case.h"
#include "files.h"
#include "find/vdf.h"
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

std::string Duration(std::uint32_t milliseconds) {
  // 10000 gives "10 s" and 1500 gives "1500 ms", so no part of a second is lost.
  if (milliseconds % 1000 != 0) return std::to_string(milliseconds) + " ms";
  return std::to_string(milliseconds / 1000) + " s";
}

class Searcher {
 public:
  explicit Searcher(const Limits& limits) : limits_(limits), start_(Milliseconds()) {}

  Search Run() {
    // The order decides how a game is recorded: Consider keeps the first finding, so a game in the
    // current folder that also lies in a Steam library stays kCurrentFolder.
    LookAround(".", Source::kCurrentFolder, "the current folder");
    LookAround(files::ProgramFolder(), Source::kProgramFolder, "aiconfig's folder");
    for (const Named& root : StoreRoots()) {
      if (stopped_) break;
      LookInStoreRoot(root);
    }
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
                bool say_unreadable) {
    if (stopped_) return;
    unsigned long error = 0;
    const Probe probe = ProbeFolder(folder, error);
    if (probe == Probe::kUnreadable && say_unreadable) WarnUnreadable(folder, error);
    if (probe != Probe::kGame) return;
    const std::string full = files::FullPath(folder);
    if (full.empty()) return;
    const std::string key = SameFolderKey(full);
    // Tested before the bound, so meeting a known game again does not stop a search that is
    // already full; only one more distinct game does. Unlike the bound on libraries, that one ends
    // the whole search.
    if (games_.count(key) > 0) return;
    if (search_.games.size() >= limits_.games) {
      Warn(folder, "a game folder past the bound of " + std::to_string(limits_.games) +
                       " game folders; the search stopped here");
      stopped_ = true;
      return;
    }
    games_.insert(key);
    search_.games.push_back({full, source, from});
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
    search_.looked.push_back("Steam root " + root.where + ": " + Shown(full));
    // The root is a library too and goes first; should a list below name it again, libraries_
    // drops the repeat.
    LookInLibrary(root.path);
    for (const char* list : {"steamapps/libraryfolders.vdf", "config/libraryfolders.vdf"}) {
      std::string path;
      FindBelow(root.path, list, path);
      std::vector<std::string> libraries;
      std::string problem;
      const vdf::ReadOutcome outcome = vdf::ReadLibraryFolders(path, libraries, problem);
      // A broken list has its own warning. A problem with another outcome means that the list was
      // cut, and the libraries read up to there are still looked at.
      if (outcome == vdf::ReadOutcome::kBroken) {
        Warn(path, problem + "; the libraries it names are left out of the search");
      } else if (!problem.empty()) {
        Warn(path, problem + "; the search leaves those after the first " +
                       std::to_string(libraries.size()) + " out");
      }
      for (const std::string& library : libraries) LookInLibrary(library);
    }
  }

  // The library that looked at the resolved folder already, or empty when none did (this one
  // is then taken down as having looked at it).
  std::string EarlierLibrary(const std::string& folder, const std::string& library) {
    // insert leaves an existing entry alone and hands it back, so one call both asks and records.
    // The steamapps and common folders share this map, each under its own key.
    const auto seen = visited_.insert({SameFolderKey(folder), library});
    return seen.second ? std::string() : seen.first->second;
  }

  void LookInLibrary(const std::string& library) {
    if (stopped_ || OutOfTime(library)) return;
    if (!files::IsDirectory(library)) {
      search_.looked.push_back("Steam library " + Shown(library) + " (not there)");
      return;
    }
    const std::string key = SameFolderKey(library);
    // Known libraries are passed over before the bound is tested, so a repeat neither counts nor
    // warns. Past the bound, libraries_cut_ keeps the warning to one while the rest of the search
    // goes on.
    if (libraries_.count(key) > 0) return;
    if (libraries_.size() >= limits_.libraries) {
      if (!libraries_cut_) {
        Warn(library, "a library past the bound of " + std::to_string(limits_.libraries) +
                          " Steam libraries in all; the search leaves it and those after it out");
      }
      libraries_cut_ = true;
      return;
    }
    libraries_.insert(key);
    // Libraries that reach one steamapps (or one common) through links are looked at once.
    std::string steamapps, common, earlier;
    const char* part = "steamapps";
    // part names the level at which two libraries meet. If B's steamapps is a link to A's, the
    // first EarlierLibrary call returns A and the looked line says steamapps; if only common is
    // shared, the second call returns A and the line says steamapps/common.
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
    // One name more than the bound is asked for: with a bound of 65536, getting 65537 names shows
    // that there are more, while 65536 is a complete list.
    if (!files::ListFolder(common, limits_.folders_per_library + 1, names)) {
      // Taken before IsDirectory, whose own system call could replace the number.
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
  std::set<std::string> games_, roots_, libraries_, warned_;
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
