#include "find/find.h"

#include <algorithm>
#include <set>

#include "base/any_case.h"
#include "files.h"
#include "find/vdf.h"
#include "platform/find_platform.h"

namespace find {

namespace {

class Searcher {
 public:
  Search Run() {
    LookAround(".", Source::kCurrentFolder, "the current folder");
    LookAround(files::ProgramFolder(), Source::kProgramFolder, "aiconfig's folder");
    for (const Named& root : StoreRoots()) LookInStoreRoot(root);
    for (const Named& folder : OtherStoreFolders()) {
      search_.looked.push_back(folder.where + ": " + folder.path);
      Consider(folder.path, Source::kGog, folder.where);
    }
    return search_;
  }

 private:
  void Consider(const std::string& folder, Source source, const std::string& from) {
    if (search_.games.size() >= kMaxGames || !IsGameFolder(folder)) return;
    const std::string full = files::FullPath(folder);
    if (full.empty() || !games_.insert(SameFolderKey(full)).second) return;
    search_.games.push_back({full, source, from});
  }

  // The folder and kParentLevels folders above it.
  void LookAround(const std::string& start, Source source, const std::string& words) {
    std::string folder = files::FullPath(start);
    if (folder.empty()) return;
    search_.looked.push_back(words + " and " + std::to_string(kParentLevels) +
                             " folders above it: " + folder);
    for (int level = 0; level <= kParentLevels; ++level) {
      Consider(folder, source, level == 0 ? words : "a folder above " + words);
      const std::string up = files::FolderOf(folder);
      if (up == folder || up == ".") break;
      folder = up;
    }
  }

  void LookInStoreRoot(const Named& root) {
    if (root.path.empty()) {
      search_.looked.push_back("Steam root " + root.where + ": not set");
      return;
    }
    const std::string full = files::FullPath(root.path);
    if (!files::IsDirectory(root.path)) {
      search_.looked.push_back("Steam root " + root.where + ": " + root.path + " (not there)");
      return;
    }
    if (!roots_.insert(SameFolderKey(full)).second) return;  // another name of a root seen
    search_.looked.push_back("Steam root " + root.where + ": " + full);
    std::vector<std::string> libraries(1, root.path);
    for (const char* list : {"steamapps/libraryfolders.vdf", "config/libraryfolders.vdf"}) {
      const any_case::FoundPath found = any_case::FindPath(root.path, list);
      std::vector<std::string> paths;
      std::string problem;
      const vdf::ReadOutcome outcome = vdf::ReadLibraryFolders(found.path, paths, problem);
      if (outcome == vdf::ReadOutcome::kBroken) {
        search_.warnings.push_back("aiconfig: " + found.path + ": " + problem +
                                   "; the libraries it names are left out of the search");
      }
      libraries.insert(libraries.end(), paths.begin(), paths.end());
    }
    for (const std::string& library : libraries) LookInLibrary(library);
  }

  void LookInLibrary(const std::string& library) {
    if (!files::IsDirectory(library)) {
      search_.looked.push_back("Steam library " + library + " (not there)");
      return;
    }
    if (libraries_.size() >= kMaxLibraries ||
        !libraries_.insert(SameFolderKey(files::FullPath(library))).second) {
      return;
    }
    search_.looked.push_back("Steam library " + library);
    const any_case::FoundPath common = any_case::FindPath(library, "steamapps/common");
    std::vector<std::string> names;
    if (!common.found || !files::ListFolder(common.path, kMaxFoldersPerLibrary, names)) return;
    std::sort(names.begin(), names.end());  // the same order on every run and system
    for (const std::string& name : names) {
      Consider(files::Join(common.path, name), Source::kSteam, library);
    }
  }

  Search search_;
  std::set<std::string> games_, roots_, libraries_;
};

}  // namespace

bool IsGameFolder(const std::string& folder) {
  if (!files::IsDirectory(folder)) return false;
  const any_case::Found dll = any_case::FindInFolder(folder, "VAVIra.dll");
  return dll.found() && files::ReadState(files::Join(folder, dll.name)) == files::FileState::kFile;
}

Search FindGames() { return Searcher().Run(); }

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
      return "in the Steam library " + game.from;
    case Source::kGog:
      return "named by " + game.from;
  }
  return "";
}

std::string SameFolderKey(const std::string& path) {
  std::string key = files::FullPath(path);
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
