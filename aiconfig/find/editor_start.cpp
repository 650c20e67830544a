/*
 * Works out which program opens the editor of a game folder, with which arguments and environment,
 * and starts nothing itself. PlanEditorStart settles the editor's path first, then where the game
 * comes from, and then tries Steam's Proton, the launcher's prefix and the `wine` on PATH in that
 * order; the first that fits fills the plan and ends the search. For Steam, small helpers lead
 * from the folder to the game's number, from there to its prefix, its Proton and the runtime. A
 * helper answers with an empty string when something is missing or unreadable, and the caller then
 * goes on to the next way.
 */
#include "find/editor_start.h"

#include <algorithm>

#include "base/any_case.h"
#include "files.h"
#include "find/launchers.h"
#include "find/vdf.h"
#include "kit/kit_files.h"
#include "output/shell_quote.h"
#include "platform/find_platform.h"

namespace find {

namespace {

using shell_quote::Shown;

constexpr std::size_t kMaxSmallFile = 1u << 20;  // an app manifest, config_info, a tool manifest
// Bounds the names listed in steamapps, whatever they are; the manifests are picked out of that
// list afterwards.
constexpr std::size_t kMaxManifests = 4096;

// The Steam Linux Runtimes a Proton may ask for, by the store's number of the runtime.
struct Runtime {
  const char* app_id;
  const char* folder;  // in a library's steamapps/common
};
const Runtime kRuntimes[] = {
    {"1628350", "SteamLinuxRuntime_sniper"},
    {"1391110", "SteamLinuxRuntime_soldier"},
};

// The reason for a failure is dropped: to the callers a missing file and a broken one mean the
// same, that this source names nothing.
bool ReadSmall(const std::string& path, std::string& bytes) {
  std::string problem;
  return launchers::ReadOutsideFile(path, kMaxSmallFile, bytes, problem) ==
         launchers::Outcome::kRead;
}

bool ParseVdf(const std::string& path, vdf::Node& root) {
  std::string bytes, problem;
  return launchers::ReadOutsideFile(path, vdf::kMaxFileSize, bytes, problem) ==
             launchers::Outcome::kRead &&
         vdf::Parse(bytes, root, problem);
}

// The first child of that key wins when there are several. The pointer leads into node's own
// children, so it holds only as long as the parsed tree does.
const vdf::Node* Child(const vdf::Node& node, const std::string& key) {
  for (const vdf::Node& child : node.children) {
    if (any_case::SameIgnoringCase(child.key, key)) return &child;
  }
  return nullptr;
}

bool IsProgramFile(const std::string& path) {
  return files::ReadState(path) == files::FileState::kFile;
}

// Slashes at the end are dropped first, so "/games/Ostrel/" gives "Ostrel" and not an empty name.
// "/" alone gives an empty text.
std::string LastPart(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const std::size_t slash = trimmed.rfind('/');
  return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// The Proton folder config_info names: its lines after the first are paths of the Proton's own
// files (".../Proton 8.0/files/share/fonts/").
std::string ProtonOfPrefix(const std::string& compat) {
  std::string bytes;
  if (!ReadSmall(files::Join(compat, "config_info"), bytes)) return "";
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = bytes.substr(at, end - at);
    // Moved on before the line is judged, so that each `continue` below still makes progress. A
    // last line without a line feed puts this past the end, which stops the loop.
    at = end + 1;
    if (line.empty() || line[0] != '/') continue;
    for (const char* part : {"/files/", "/dist/"}) {
      const std::size_t found = line.find(part);
      if (found == std::string::npos) continue;
      // From "/x/Proton 8.0/files/share/fonts/" this keeps "/x/Proton 8.0". The folder counts only
      // if its `proton` script is still there, since the prefix may name a Proton removed since;
      // otherwise the next part or line is tried.
      const std::string proton = line.substr(0, found);
      if (IsProgramFile(files::Join(proton, "proton"))) return proton;
    }
  }
  return "";
}

// The tool Steam's config/config.vdf maps the game to, when it is one of the root's own
// compatibilitytools.d.
std::string ProtonOfSteam(const std::string& root, const std::string& app_id) {
  vdf::Node config;
  if (!ParseVdf(any_case::FindPath(root, "config/config.vdf").path, config)) return "";
  const vdf::Node* node = &config;
  for (const char* key :
       {"InstallConfigStore", "Software", "Valve", "Steam", "CompatToolMapping"}) {
    // Each key is looked up inside the node found for the one before it, so a missing level ends
    // the walk before a null node is followed.
    node = Child(*node, key);
    if (node == nullptr) return "";
  }
  const vdf::Node* game = Child(*node, app_id);
  const vdf::Node* name = game == nullptr ? nullptr : Child(*game, "name");
  // The name is used below as a single folder name, so one with a slash in it is refused.
  if (name == nullptr || name->value.empty() || name->value.find('/') != std::string::npos) {
    return "";
  }
  const std::string tool = files::Join(root, "compatibilitytools.d/" + name->value);
  return IsProgramFile(files::Join(tool, "proton")) ? tool : "";
}

// The runtime's entry point when the Proton asks for one (its toolmanifest.vdf's
// require_tool_appid) and one of the libraries holds it; empty otherwise.
std::string RuntimeEntry(const std::string& proton, const std::vector<std::string>& libraries) {
  vdf::Node manifest;
  if (!ParseVdf(files::Join(proton, "toolmanifest.vdf"), manifest)) return "";
  // The file's settings sit one level down, inside its first top node.
  const vdf::Node* top = manifest.children.empty() ? nullptr : &manifest.children[0];
  const vdf::Node* wanted = top == nullptr ? nullptr : Child(*top, "require_tool_appid");
  if (wanted == nullptr) return "";
  for (const Runtime& runtime : kRuntimes) {
    // A runtime that is not in the table matches no row and gives an empty entry. ThroughProton
    // then runs the Proton's script directly.
    if (wanted->value != runtime.app_id) continue;
    for (const std::string& library : libraries) {
      if (library.empty()) continue;  // no root: nothing relative to the current folder
      const std::string entry = files::Join(
          library, std::string("steamapps/common/") + runtime.folder + "/_v2-entry-point");
      if (IsProgramFile(entry)) return entry;
    }
  }
  return "";
}

// The first root of the store that is there: the client Proton is told of.
std::string SteamRoot() {
  // The order of StoreRoots decides between several roots. Unset ones have an empty path and are
  // passed over.
  for (const Named& root : StoreRoots()) {
    if (!root.path.empty() && files::IsDirectory(root.path)) return files::FullPath(root.path);
  }
  return "";
}

// A start through Proton: `proton run EDITOR`, in the Steam Linux Runtime when there is one.
void ThroughProton(const std::string& proton, const std::string& compat, const std::string& root,
                   const std::string& app_id, const std::vector<std::string>& libraries,
                   EditorStart& plan) {
  // plan.editor must be set before this is called, as it goes into the arguments. compat is the
  // folder that holds pfx, not the prefix itself.
  ProgramStart& start = plan.start;
  const std::string script = files::Join(proton, "proton");
  const std::string entry = RuntimeEntry(proton, libraries);
  if (entry.empty()) {
    start.program = script;
    start.arguments = {"run", plan.editor};
  } else {
    start.program = entry;
    // The words before `--` are for the runtime's entry point; those after it are the command it
    // runs inside: the Proton script, the script's own verb and the editor.
    start.arguments = {"--verb=waitforexitandrun", "--", script, "waitforexitandrun", plan.editor};
  }
  start.environment = {{"STEAM_COMPAT_DATA_PATH", compat}};
  if (!root.empty()) start.environment.push_back({"STEAM_COMPAT_CLIENT_INSTALL_PATH", root});
  // A game from another launcher comes with an empty number, and neither variable is then set.
  if (!app_id.empty()) {
    start.environment.push_back({"SteamAppId", app_id});
    start.environment.push_back({"SteamGameId", app_id});
  }
  plan.how = "through Proton " + Shown(proton) +
             (entry.empty() ? "" : " in the Steam Linux Runtime") + ", in the game's prefix " +
             Shown(files::Join(compat, "pfx"));
  plan.ready = true;
}

// The game as the launchers' places find it, when they do (not as the current folder: what
// runs the game is what counts).
bool Searched(const std::string& game_dir, Game& game) {
  const std::string key = SameFolderKey(game_dir);
  Limits limits;
  // With the places around left in, the search would meet the folder first as the current folder.
  // Its later find through a launcher would be dropped as a duplicate, and the prefix and Wine
  // that come with it would be lost.
  limits.around = false;
  for (const Game& found : FindGames(limits).games) {
    if (SameFolderKey(found.path) == key) {
      game = found;
      return true;
    }
  }
  return false;
}

}  // namespace

std::string SteamAppId(const std::string& library, const std::string& game_dir) {
  const std::string steamapps = any_case::FindPath(library, "steamapps").path;
  const std::string name = LastPart(game_dir);
  std::vector<std::string> names;
  if (!files::ListFolder(steamapps, kMaxManifests, names)) return "";
  // Sorted so that, when two manifests name the same folder, the same one wins on every run.
  std::sort(names.begin(), names.end());
  for (const std::string& file : names) {
    // 17 is the shortest name that fits: 12 characters of "appmanifest_", at least one for the
    // number and 4 of ".acf". The check also keeps both substr calls within the name.
    if (file.size() < 17 || !any_case::SameIgnoringCase(file.substr(0, 12), "appmanifest_") ||
        !any_case::SameIgnoringCase(file.substr(file.size() - 4), ".acf")) {
      continue;
    }
    vdf::Node manifest;
    if (!ParseVdf(files::Join(steamapps, file), manifest) || manifest.children.empty()) continue;
    const vdf::Node& state = manifest.children[0];
    const vdf::Node* folder = Child(state, "installdir");
    const vdf::Node* id = Child(state, "appid");
    // Only digits are accepted because the number becomes a folder name below compatdata and a
    // value in the environment. A manifest that fails here is passed over and the next one tried.
    if (folder != nullptr && id != nullptr && !id->value.empty() &&
        id->value.find_first_not_of("0123456789") == std::string::npos &&
        any_case::SameIgnoringCase(folder->value, name)) {
      return id->value;
    }
  }
  return "";
}

EditorStart PlanEditorStart(const std::string& game_dir, const Game* known) {
  EditorStart plan;
  const std::string folder = files::FullPath(game_dir);
  const char* editor_name = kit_files::PathOf(kit_files::Role::kEditor);
  if (!files::IsDirectory(game_dir)) {
    plan.problem = Shown(game_dir) + " is no folder";
    plan.advice = "give the game folder, the one that holds VAVIra.dll: " +
                  shell_quote::Suggested("window GAME_DIR");
    return plan;
  }
  // The editor is looked for in any letter case, and the name the disk lists is the one used from
  // here on. The message below shows the kit's own spelling, as there may be no listed name to
  // show.
  const any_case::Found editor = any_case::FindInFolder(folder, editor_name);
  if (!editor.found() || !IsProgramFile(files::Join(folder, editor.name))) {
    plan.problem = Shown(files::Join(folder, editor_name)) + " is not there";
    plan.advice = "install the kit first: " + shell_quote::Command("install", folder);
    return plan;
  }
  plan.editor = files::Join(folder, editor.name);
  plan.start.folder = folder;
  Game game;
  bool found = true;
  if (known != nullptr) {
    // A caller that has already searched passes its find, which spares a second search of all the
    // places.
    game = *known;
  } else {
    found = Searched(folder, game);
  }
  if (!found) game.path = folder;
  if (!found || game.source == Source::kCurrentFolder || game.source == Source::kProgramFolder) {
    // A folder of a library's steamapps/common is that library's game all the same.
    const std::string common = files::FolderOf(folder);
    // For "/s/steamapps/common/Ostrel", common is "/s/steamapps/common", steamapps is
    // "/s/steamapps", and the library taken is "/s".
    const std::string steamapps = files::FolderOf(common);
    if (any_case::SameIgnoringCase(LastPart(common), "common") &&
        any_case::SameIgnoringCase(LastPart(steamapps), "steamapps")) {
      game.source = Source::kSteam;
      game.from = files::FolderOf(steamapps);
    }
  }
  const std::string root = SteamRoot();
  // Why the Steam way did not work out. It does not end the plan: it is carried along and added to
  // what the later ways report.
  std::string steam_problem;
  if (game.source == Source::kSteam || game.source == Source::kSteamShortcut) {
    const std::string library = game.source == Source::kSteam ? game.from : game.steam_root;
    // A game of a library gets its number from the manifests there. One added by hand has no
    // manifest, so the number and root that the search noted are used.
    const std::string app_id =
        game.source == Source::kSteam ? SteamAppId(library, folder) : game.app_id;
    const std::string compat = any_case::FindPath(library, "steamapps/compatdata/" + app_id).path;
    // The game's own library comes first, so a runtime there is preferred to one in the root. When
    // both are the same folder, it is merely looked at twice.
    std::vector<std::string> libraries = {library};
    if (!root.empty()) libraries.push_back(root);
    std::string proton;
    // Must be tested before compat is used: without a number, that path names compatdata as a
    // whole and no game's folder in it.
    if (app_id.empty()) {
      steam_problem =
          "Steam's number of the game was not found in " + Shown(files::Join(library, "steamapps"));
    } else if (!files::IsDirectory(files::Join(compat, "pfx"))) {
      steam_problem =
          "the game has no Proton prefix yet (" + Shown(files::Join(compat, "pfx")) + ")";
    } else {
      proton = ProtonOfPrefix(compat);
      if (proton.empty() && !root.empty()) proton = ProtonOfSteam(root, app_id);
      if (proton.empty()) {
        steam_problem = "the Proton that runs the game was not found (" +
                        Shown(files::Join(compat, "config_info")) + " names none that is there)";
      }
    }
    if (!proton.empty()) {
      ThroughProton(proton, compat, root, app_id, libraries, plan);
      return plan;
    }
  }
  const std::string wine = FindOnPath("wine");
  if (!game.prefix.empty() && files::IsDirectory(game.prefix)) {
    const std::string& own = game.wine;
    if (!own.empty() && LastPart(own) == "proton" && IsProgramFile(own)) {
      // A launcher's Proton: its data folder holds the prefix as pfx.
      ThroughProton(files::FolderOf(own), files::FolderOf(game.prefix), root, "", {root}, plan);
      // Added after the call, because ThroughProton assigns how anew.
      plan.how += " (" + std::string(SourceWords(game.source)) + "'s)";
      return plan;
    }
    // The launcher's own Wine is taken while its file is there, else the one on PATH. With
    // neither, the plan falls through to the message about missing Wine.
    const std::string program = !own.empty() && IsProgramFile(own) ? own : wine;
    if (!program.empty()) {
      plan.start.program = program;
      plan.start.arguments = {plan.editor};
      plan.start.environment = {{"WINEPREFIX", game.prefix}};
      plan.how = "with " + Shown(program) + ", in " + SourceWords(game.source) +
                 "'s prefix of the game " + Shown(game.prefix);
      plan.ready = true;
      return plan;
    }
  }
  // Reached also by a Steam game whose prefix or Proton was not found; how then carries the reason
  // in brackets. No WINEPREFIX is set here.
  if (!wine.empty()) {
    plan.start.program = wine;
    plan.start.arguments = {plan.editor};
    plan.how = "with " + Shown(wine) + (steam_problem.empty() ? "" : " (" + steam_problem + ")") +
               ", in Wine's own prefix";
    plan.ready = true;
    return plan;
  }
  plan.problem = "no Wine to start it with" +
                 (steam_problem.empty() ? std::string() : " (and " + steam_problem + ")");
  // The editor is a 32-bit program: Debian's Wine runs it with its 32-bit part.
  plan.advice =
      "install Wine; on Debian and the systems made from it:\n"
      "  sudo dpkg --add-architecture i386 && sudo apt update && "
      "sudo apt install wine wine32:i386\n"
      "(elsewhere your system's wine package)";
  // A first start from Steam makes the prefix that the Proton way needs, so it can help even where
  // no Wine is installed.
  if (!steam_problem.empty()) plan.advice += ", or start the game once from Steam";
  plan.advice += "; then:\n  " + shell_quote::Command("window", folder);
  return plan;
}

std::string CommandLine(const ProgramStart& start) {
  std::string line;
  for (const auto& setting : start.environment) {
    // Only the value is quoted: a shell does not take NAME=value as a setting when the name is in
    // quotes. The settings come before the program, so they hold for this one command.
    // start.folder is not part of the line.
    line += setting.first + "=" + shell_quote::Word(setting.second) + " ";
  }
  line += shell_quote::Word(start.program);
  for (const std::string& word : start.arguments) line += " " + shell_quote::Word(word);
  return line;
}

}  // namespace find
