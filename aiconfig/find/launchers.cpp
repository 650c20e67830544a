/*
 * Turns the files that game launchers keep into Places: folders that may hold a game, a Wine
 * prefix or a library of games. Rows pairs each file's pattern with its reader; Expand turns a
 * base folder and a pattern into paths, ReadOutsideFile fetches one file's bytes under a size
 * limit, and a reader takes the folders out of those bytes. Readers parse through ParseJson,
 * ReadYaml or steam_shortcuts::Read and hand their finds to Take, which filters and bounds the
 * list. An entry of the wrong shape is passed over, while a file that cannot be parsed gives false
 * and a problem worded to follow the file's name.
 */
#include "find/launchers.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "files.h"
#include "find/steam_shortcuts.h"

namespace launchers {

namespace {

using nlohmann::json;

// A first pass over the text that builds nothing: it bounds the nesting and says where the
// text stops being JSON, which a parse without exceptions does not.
class JsonCheck final : public nlohmann::json_sax<json> {
 public:
  // A handler's true lets the parse go on and false ends it, so plain values and keys pass and
  // only nesting or broken text can stop it.
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  // Objects and lists share one depth count: in {"a": [1]} the list is at level 2.
  bool start_object(std::size_t) override { return Deeper(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return Shallower(); }
  bool start_array(std::size_t) override { return Deeper(); }
  bool end_array() override { return Shallower(); }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception&) override {
    problem = "is not whole JSON: it stops making sense at byte " + std::to_string(position);
    return false;
  }
  // Stays empty unless one of the handlers ended the parse.
  std::string problem;

 private:
  bool Deeper() {
    // The outermost object or list is level 1, so kMaxJsonDepth levels pass and the next one ends
    // the parse.
    if (++depth_ <= kMaxJsonDepth) return true;
    problem = "nests deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return false;
  }
  bool Shallower() {
    --depth_;
    return true;
  }
  int depth_ = 0;
};

// Parses twice: JsonCheck bounds the nesting and words the problem before any tree is built, then
// the parse proper fills document. On false, document is not to be used.
bool ParseJson(const std::string& bytes, json& document, std::string& problem) {
  JsonCheck check;
  // The last argument lets this pass stop after the first whole value, so "{} x" gets through here
  // and is refused by the stricter parse below.
  if (!json::sax_parse(bytes, &check, json::input_format_t::json, false)) {
    problem = check.problem.empty() ? "is not JSON" : check.problem;
    return false;
  }
  // The false turns exceptions off: a failure comes back as a discarded value, which has to be
  // asked for.
  document = json::parse(bytes, nullptr, false);
  if (document.is_discarded()) {
    problem = "is not JSON";
    return false;
  }
  return true;
}

// The text at key of an object, or empty.
std::string TextAt(const json& object, const char* key) {
  // A value of another type, such as a number, gives empty too. A game entry of the wrong shape
  // thus ends as an empty folder, which Take passes over.
  if (!object.is_object()) return std::string();
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::string();
  return found->get<std::string>();
}

// The value at key, of whatever type, or null when object is no object or lacks the key; callers
// check the type themselves. The pointer leads into the document, so it holds only while that
// lives unchanged.
const json* ObjectAt(const json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// Adds place to the list. False means only that the list is full, which tells a reader's loop to
// stop; a place passed over gives true, so one bad entry does not end the reading of the others.
bool Take(std::vector<Place>& places, const Place& place) {
  // A relative path (whose?) or one holding a zero byte (which names no file) is passed over.
  if (place.folder.empty() || place.folder[0] != '/') return true;
  if (place.folder.find('\0') != std::string::npos) return true;
  // Asked after the filters, so a place that would be passed over anyway never reports a full
  // list.
  if (places.size() >= kMaxPlaces) return false;
  places.push_back(place);
  return true;
}

// The file's name without its folder and last ending: "/a/1234.json" gives "1234", "/a/b.c.json"
// gives "b.c", and a name without a dot stays whole.
std::string Stem(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// ---- A subset of YAML: the block mappings of the launchers' files ------------------------------
//
// "key: value" and "key:" opening a block below, by indentation; "- " list items, flow
// collections and multi-line texts are passed over. Values: plain, 'single' ('' a quote) or
// "double" quoted (\\ \" \n \t). Comments from " #".
struct YamlEntry {
  std::string path;  // the keys from the top, joined by '/': "game/exe"
  std::string value;
};

// Gives the text a scalar stands for, without quotes, escapes, outer blanks or a trailing comment.
// ReadYaml uses it for keys as well as values.
std::string YamlValue(std::string text) {
  std::size_t first = 0;
  while (first < text.size() && (text[first] == ' ' || text[first] == '\t')) ++first;
  text.erase(0, first);
  std::string value;
  if (!text.empty() && text[0] == '\'') {
    // Up to the closing quote; what follows it (a comment) is not the value.
    for (std::size_t i = 1; i < text.size(); ++i) {
      // In single quotes only the quote itself is special: 'it''s' gives it's, and a backslash
      // stays as it is.
      if (text[i] != '\'') {
        value += text[i];
      } else if (i + 1 < text.size() && text[i + 1] == '\'') {
        // Adds one quote and steps past the first of the pair; the loop's own step passes the
        // second.
        value += text[i++];
      } else {
        return value;
      }
    }
    return "'" + value;  // not closed: a plain text after all
  }
  if (!text.empty() && text[0] == '"') {
    for (std::size_t i = 1; i < text.size(); ++i) {
      if (text[i] == '"') return value;
      if (text[i] == '\\' && i + 1 < text.size()) {
        const char e = text[++i];
        // An escape other than \n and \t gives the character after the backslash, so "C:\\Games"
        // in the file becomes C:\Games.
        value += e == 'n' ? '\n' : e == 't' ? '\t' : e;
      } else {
        value += text[i];
      }
    }
    // Not closed either, so the opening quote is put back as part of the text.
    return "\"" + value;
  }
  // The space is needed for a comment to start: "Game#2 # mine" gives "Game#2".
  const std::size_t comment = text.find(" #");
  if (comment != std::string::npos) text.resize(comment);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

// Flattens the nested mappings into entries with full key paths, so that a reader can ask for
// "game/exe" by name. Lines outside the subset are skipped without a word; only zero bytes, too
// many lines or a text without any colon make it fail.
bool ReadYaml(const std::string& bytes, std::vector<YamlEntry>& entries, std::string& problem) {
  if (bytes.find('\0') != std::string::npos) {
    problem = "holds zero bytes: it is no text";
    return false;
  }
  // A key whose block may still be going on: the column it starts at and its full path, which the
  // keys below it are joined to.
  struct Open {
    std::size_t indent;
    std::string path;
  };
  std::vector<Open> open;  // the blocks the current line may be in, outermost first
  std::size_t at = 0, lines = 0;
  while (at < bytes.size()) {
    // Blank lines and comments count too, so the bound holds for the work done and not only for
    // the entries kept.
    if (++lines > kMaxYamlLines) {
      problem = "has more than " + std::to_string(kMaxYamlLines) + " lines";
      return false;
    }
    std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    at = end + 1;
    // Files with Windows line ends would otherwise keep a carriage return in each value, and a
    // final ':' would not be seen.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t indent = 0;
    while (indent < line.size() && line[indent] == ' ') ++indent;
    if (indent == line.size() || line[indent] == '#') continue;
    if (line[indent] == '-' || line[indent] == '{' || line[indent] == '[') continue;
    // A key: up to ": " or a final ':'; a quoted key as it stands.
    std::size_t colon = line.find(": ", indent);
    // A colon followed by neither a space nor the line's end is part of the text, so the one in
    // "C:\Games" does not make a key.
    if (colon == std::string::npos && line.back() == ':') colon = line.size() - 1;
    if (colon == std::string::npos) continue;  // a text going on from the line before
    const std::string key = YamlValue(line.substr(indent, colon - indent));
    while (!open.empty() && open.back().indent >= indent) open.pop_back();
    // Blocks at this indent or deeper were closed just above, so the last one left is the parent.
    // With "game:" at column 0 and "exe: /g/a.exe" at column 2, "game" is still open and the path
    // is "game/exe"; a "wine:" at column 0 then closes it and starts anew.
    const std::string path = open.empty() ? key : open.back().path + "/" + key;
    const std::string value = colon + 1 < line.size() ? YamlValue(line.substr(colon + 2)) : "";
    // A key without a value opens a block. If nothing is indented below it, the next key closes it
    // again and it leaves no entry, so an empty value reads the same as a missing key.
    if (value.empty()) {
      if (open.size() < 16) open.push_back({indent, path});
    } else if (entries.size() < kMaxYamlLines) {
      entries.push_back({path, value});
    }
  }
  if (lines == 0 || bytes.find(':') == std::string::npos) {
    problem = "holds no \"key: value\" line";
    return false;
  }
  return true;
}

// The first entry wins when a key comes twice; a missing one gives empty.
std::string YamlAt(const std::vector<YamlEntry>& entries, const std::string& path) {
  for (const YamlEntry& entry : entries) {
    if (entry.path == path) return entry.value;
  }
  return std::string();
}

}  // namespace

// Takes install_path and appName from each element of the list "installed". A full list of places
// is no failure: what was taken stays and the result is true, as in the readers below.
bool ReadHeroicGog(const std::string& bytes, const std::string&, std::vector<Place>& places,
                   std::string& problem) {
  json document;
  if (!ParseJson(bytes, document, problem)) return false;
  const json* installed = ObjectAt(document, "installed");
  if (installed == nullptr || !installed->is_array()) {
    problem = "has no list \"installed\"";
    return false;
  }
  for (const json& game : *installed) {
    Place place;
    place.folder = TextAt(game, "install_path");
    place.key = TextAt(game, "appName");
    if (!Take(places, place)) break;
  }
  return true;
}

// Here the file is one object with a member for each game, so the game's key is the member's name
// and not a field inside it.
bool ReadLegendary(const std::string& bytes, const std::string&, std::vector<Place>& places,
                   std::string& problem) {
  json document;
  if (!ParseJson(bytes, document, problem)) return false;
  if (!document.is_object()) {
    problem = "is not a JSON object of games";
    return false;
  }
  for (auto game = document.begin(); game != document.end(); ++game) {
    Place place;
    place.folder = TextAt(*game, "install_path");
    place.key = game.key();
    if (!Take(places, place)) break;
  }
  return true;
}

// A game added by hand may give up to two places under one key: the folder it names, and the
// folder of the program it starts. Either may be the one holding the game, or may be missing.
bool ReadHeroicSideload(const std::string& bytes, const std::string&, std::vector<Place>& places,
                        std::string& problem) {
  json document;
  if (!ParseJson(bytes, document, problem)) return false;
  const json* games = ObjectAt(document, "games");
  if (games == nullptr || !games->is_array()) {
    problem = "has no list \"games\"";
    return false;
  }
  for (const json& game : *games) {
    Place place;
    place.key = TextAt(game, "app_name");
    place.folder = TextAt(game, "folder_name");
    const json* install = ObjectAt(game, "install");
    const std::string program = install == nullptr ? "" : TextAt(*install, "executable");
    if (!Take(places, place)) break;
    if (!program.empty()) {
      // The same Place is used again, so the second one keeps the key and differs only in its
      // folder.
      place.folder = files::FolderOf(program);
      if (!Take(places, place)) break;
    }
  }
  return true;
}

// The file's own name tells which game it is about: GamesConfig/1234.json holds its settings under
// the key "1234". That is why this reader needs the path, and the key is kept so that the prefix
// can be told apart from other games'.
bool ReadHeroicGameConfig(const std::string& bytes, const std::string& path,
                          std::vector<Place>& places, std::string& problem) {
  json document;
  if (!ParseJson(bytes, document, problem)) return false;
  // {"APP_NAME": {"winePrefix": ..., "wineVersion": {"bin": ..., "type": "wine"|"proton"}}}
  const std::string key = Stem(path);
  const json* game = ObjectAt(document, key.c_str());
  if (game == nullptr || !game->is_object()) return true;  // a game without settings of its own
  Place place;
  place.kind = PlaceKind::kPrefix;
  place.key = key;
  place.folder = TextAt(*game, "winePrefix");
  const json* wine = ObjectAt(*game, "wineVersion");
  if (wine != nullptr) {
    place.wine = TextAt(*wine, "bin");
    // A Proton's prefix is the pfx folder of the data folder Heroic names.
    if (TextAt(*wine, "type") == "proton" && !place.folder.empty()) {
      // With type "proton" and winePrefix "/p/game" the place becomes "/p/game/pfx". An empty
      // folder is left empty, since joining would make a path out of nothing.
      place.folder = files::Join(place.folder, "pfx");
    }
  }
  // Set after the Proton step, so that folder and prefix name the same resolved choice.
  place.prefix = place.folder;
  // The result can be ignored: this file gives one place and there is no loop to stop.
  Take(places, place);
  return true;
}

// Gives up to three places: the program's folder, the working folder, and the prefix itself. The
// two game places go first and carry the prefix and runner along, so what runs the game is known
// with its folder.
bool ReadLutrisGame(const std::string& bytes, const std::string&, std::vector<Place>& places,
                    std::string& problem) {
  std::vector<YamlEntry> entries;
  if (!ReadYaml(bytes, entries, problem)) return false;
  Place place;
  place.prefix = YamlAt(entries, "game/prefix");
  // The launcher's own Wine build by its name (a name only: never a path of the file's).
  const std::string runner = YamlAt(entries, "wine/version");
  // A slash, "." or ".." would lead out of the folder that holds the launcher's builds once the
  // name is put into a path, so such a version leaves runner unset.
  if (runner.find('/') == std::string::npos && runner != "." && runner != "..") {
    place.runner = runner;
  }
  const std::string program = YamlAt(entries, "game/exe");
  if (!program.empty()) {
    place.folder = files::FolderOf(program);
    Take(places, place);
  }
  place.folder = YamlAt(entries, "game/working_dir");
  Take(places, place);
  if (!place.prefix.empty()) {
    // The kind changes only now, because the same Place has already been handed over twice as a
    // game's.
    place.kind = PlaceKind::kPrefix;
    place.folder = place.prefix;
    Take(places, place);
  }
  return true;
}

// The folder holding bottle.yml is the prefix unless the file names a custom one. The prefix is
// taken first, then a game place for each outside program, which runs in that same prefix with the
// same Wine.
bool ReadBottle(const std::string& bytes, const std::string& path, std::vector<Place>& places,
                std::string& problem) {
  std::vector<YamlEntry> entries;
  if (!ReadYaml(bytes, entries, problem)) return false;
  const std::string bottle = files::FolderOf(path);
  Place place;
  place.kind = PlaceKind::kPrefix;
  place.folder = bottle;
  const std::string custom = YamlAt(entries, "Path");
  // Both keys are needed: a Path without Custom_Path set to true is ignored.
  if (YamlAt(entries, "Custom_Path") == "true" && !custom.empty()) place.folder = custom;
  place.prefix = place.folder;
  // The runner's Wine: BOTTLES/runners/NAME/bin/wine beside BOTTLES/bottles/NAME.
  const std::string runner = YamlAt(entries, "Runner");
  if (!runner.empty() && runner.find('/') == std::string::npos && runner != "." && runner != "..") {
    // Counted from the bottle's folder even when the prefix is a custom one: /d/bottles/Games goes
    // up twice to /d, giving /d/runners/NAME/bin/wine.
    place.wine =
        files::Join(files::FolderOf(files::FolderOf(bottle)), "runners/" + runner + "/bin/wine");
  }
  Take(places, place);
  // Programs added to the bottle from elsewhere: External_Programs/ID/folder.
  for (const YamlEntry& entry : entries) {
    const std::string start = "External_Programs/";
    // Matches entries such as "External_Programs/ID/folder" by their start and end, because the ID
    // in the middle differs for each program.
    if (entry.path.compare(0, start.size(), start) != 0) continue;
    if (entry.path.size() < 7 || entry.path.compare(entry.path.size() - 7, 7, "/folder") != 0) {
      continue;
    }
    Place game;
    game.folder = entry.value;
    game.prefix = place.prefix;
    game.wine = place.wine;
    if (!Take(places, game)) break;
  }
  return true;
}

// The one folder named here is a library whose subfolders are the games. A file without
// install_dir still reads well: the empty folder is passed over.
bool ReadMinigalaxy(const std::string& bytes, const std::string&, std::vector<Place>& places,
                    std::string& problem) {
  json document;
  if (!ParseJson(bytes, document, problem)) return false;
  Place place;
  place.kind = PlaceKind::kLibrary;
  place.folder = TextAt(document, "install_dir");
  Take(places, place);
  return true;
}

// Each shortcut gives its start folder and, when it names a program, that program's folder, both
// under the app number as text. The number goes with the place so that the game's prefix can be
// looked up by it.
bool ReadSteamShortcuts(const std::string& bytes, const std::string&, std::vector<Place>& places,
                        std::string& problem) {
  std::vector<steam_shortcuts::Shortcut> shortcuts;
  if (!steam_shortcuts::Read(bytes, shortcuts, problem)) return false;
  for (const steam_shortcuts::Shortcut& shortcut : shortcuts) {
    Place place;
    place.key = std::to_string(shortcut.app_id);
    // Closing slashes are taken off below, so "/g/game/" becomes "/g/game"; a lone "/" stays, as
    // it would otherwise turn empty.
    place.folder = shortcut.start_dir;
    while (place.folder.size() > 1 && place.folder.back() == '/') place.folder.pop_back();
    if (!Take(places, place)) break;
    if (!shortcut.exe.empty()) {
      place.folder = files::FolderOf(shortcut.exe);
      if (!Take(places, place)) break;
    }
  }
  return true;
}

// One row for each place to look: source, base folder, path or pattern below it, reader, kind and
// the words to show. The readers share one signature so that the table can hold them, which is why
// some ignore the path. A null reader means there is no file to parse and the path itself is the
// folder. The table is built once, on first use.
const std::vector<Row>& Rows() {
  using find::Source;
  static const std::vector<Row> rows = {
      {Source::kHeroic, Base::kConfig, "heroic/gog_store/installed.json", ReadHeroicGog,
       PlaceKind::kGame, "Heroic's GOG games"},
      {Source::kHeroic, Base::kHome,
       ".var/app/com.heroicgameslauncher.hgl/config/heroic/gog_store/installed.json", ReadHeroicGog,
       PlaceKind::kGame, "Heroic's GOG games (Flatpak)"},
      {Source::kHeroic, Base::kConfig, "heroic/legendaryConfig/legendary/installed.json",
       ReadLegendary, PlaceKind::kGame, "Heroic's games of Legendary's store"},
      {Source::kHeroic, Base::kHome,
       ".var/app/com.heroicgameslauncher.hgl/config/heroic/legendaryConfig/legendary/"
       "installed.json",
       ReadLegendary, PlaceKind::kGame, "Heroic's games of Legendary's store (Flatpak)"},
      {Source::kHeroic, Base::kConfig, "heroic/sideload_apps/library.json", ReadHeroicSideload,
       PlaceKind::kGame, "Heroic's games added by hand"},
      {Source::kHeroic, Base::kHome,
       ".var/app/com.heroicgameslauncher.hgl/config/heroic/sideload_apps/library.json",
       ReadHeroicSideload, PlaceKind::kGame, "Heroic's games added by hand (Flatpak)"},
      {Source::kHeroic, Base::kConfig, "heroic/GamesConfig/*.json", ReadHeroicGameConfig,
       PlaceKind::kPrefix, "Heroic's Wine prefixes of its games"},
      {Source::kHeroic, Base::kHome,
       ".var/app/com.heroicgameslauncher.hgl/config/heroic/GamesConfig/*.json",
       ReadHeroicGameConfig, PlaceKind::kPrefix, "Heroic's Wine prefixes of its games (Flatpak)"},
      {Source::kLegendary, Base::kConfig, "legendary/installed.json", ReadLegendary,
       PlaceKind::kGame, "Legendary's games"},
      {Source::kLutris, Base::kConfig, "lutris/games/*.yml", ReadLutrisGame, PlaceKind::kGame,
       "Lutris's games and prefixes"},
      {Source::kLutris, Base::kData, "lutris/games/*.yml", ReadLutrisGame, PlaceKind::kGame,
       "Lutris's games and prefixes"},
      {Source::kLutris, Base::kHome, ".var/app/net.lutris.Lutris/config/lutris/games/*.yml",
       ReadLutrisGame, PlaceKind::kGame, "Lutris's games and prefixes (Flatpak)"},
      {Source::kLutris, Base::kHome, ".var/app/net.lutris.Lutris/data/lutris/games/*.yml",
       ReadLutrisGame, PlaceKind::kGame, "Lutris's games and prefixes (Flatpak)"},
      {Source::kBottles, Base::kData, "bottles/bottles/*/bottle.yml", ReadBottle,
       PlaceKind::kPrefix, "Bottles' bottles"},
      {Source::kBottles, Base::kHome,
       ".var/app/com.usebottles.bottles/data/bottles/bottles/*/bottle.yml", ReadBottle,
       PlaceKind::kPrefix, "Bottles' bottles (Flatpak)"},
      {Source::kWine, Base::kHome, ".wine", nullptr, PlaceKind::kPrefix, "the default Wine prefix"},
      {Source::kMinigalaxy, Base::kConfig, "minigalaxy/config.json", ReadMinigalaxy,
       PlaceKind::kLibrary, "minigalaxy's folder of games"},
      {Source::kMinigalaxy, Base::kHome, "GOG Games", nullptr, PlaceKind::kLibrary,
       "minigalaxy's usual folder of games"},
      {Source::kSteamShortcut, Base::kSteamRoot, "userdata/*/config/shortcuts.vdf",
       ReadSteamShortcuts, PlaceKind::kGame, "Steam's games added by hand"},
  };
  return rows;
}

// Where a runner known only by name has its program: the name goes between the two parts, so
// "NAME" gives lutris/runners/wine/NAME/bin/wine below the base.
const std::vector<RunnerFolder>& RunnerFolders() {
  using find::Source;
  static const std::vector<RunnerFolder> folders = {
      {Source::kLutris, Base::kData, "lutris/runners/wine/", "/bin/wine"},
      {Source::kLutris, Base::kHome, ".var/app/net.lutris.Lutris/data/lutris/runners/wine/",
       "/bin/wine"},
  };
  return folders;
}

// Keeps a missing file apart from a broken one: kMissing leaves problem untouched, since most
// launchers are not installed, while kBroken comes with the reason.
Outcome ReadOutsideFile(const std::string& path, std::size_t limit, std::string& bytes,
                        std::string& problem) {
  bytes.clear();
  const files::FileState state = files::ReadState(path);
  if (state == files::FileState::kMissing) return Outcome::kMissing;
  if (state != files::FileState::kFile) {
    problem = files::Describe(state);
    return Outcome::kBroken;
  }
  // One byte more than the limit is asked for, so a file that is too large shows itself without
  // being read whole.
  if (!files::ReadStart(path, limit + 1, bytes)) {
    problem = "cannot be read (" + files::LastError() + ")";
    return Outcome::kBroken;
  }
  if (bytes.size() > limit) {
    problem = "is larger than " + std::to_string(limit >> 20) + " MiB, more than such a file holds";
    return Outcome::kBroken;
  }
  return Outcome::kRead;
}

std::vector<std::string> Expand(const std::string& base, const std::string& pattern, bool& cut) {
  std::vector<std::string> paths = {base};
  std::size_t start = 0;
  while (start <= pattern.size() && !paths.empty()) {
    std::size_t slash = pattern.find('/', start);
    if (slash == std::string::npos) slash = pattern.size();
    const std::string part = pattern.substr(start, slash - start);
    start = slash + 1;
    if (part.empty() || part[0] != '*') {
      for (std::string& path : paths) path = files::Join(path, part);
      continue;
    }
    const std::string ending = part.substr(1);
    std::vector<std::string> next;
    for (const std::string& folder : paths) {
      std::vector<std::string> names;
      // One name over the bound is asked for, to tell a full listing from a cut one. A folder that
      // cannot be listed drops out without a report.
      if (!files::ListFolder(folder, kMaxListed + 1, names)) continue;
      if (names.size() > kMaxListed) {
        names.resize(kMaxListed);
        // Only ever set to true here, so the caller clears it first and can gather several calls
        // in one flag.
        cut = true;
      }
      // Sorted so that the places come in the same order whatever order the folder lists them in.
      std::sort(names.begin(), names.end());
      for (const std::string& name : names) {
        if (name.size() < ending.size() ||
            name.compare(name.size() - ending.size(), ending.size(), ending) != 0) {
          continue;
        }
        next.push_back(files::Join(folder, name));
      }
    }
    paths.swap(next);
  }
  return paths;
}

}  // namespace launchers
