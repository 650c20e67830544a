// aiconfig menu: the kit's commands as numbered choices, for a player who never opens a command
// prompt (a double-clicked aiconfig.exe opens it). Plain lines and answers read from standard
// input, one a line, so that it works in any console and when a test drives it:
//
//   Game folders found:
//     1  C:\Games\Library\steamapps\common\The Game
//     2  type a folder
//   Choose a number (Enter alone quits):
//
// then, for the folder chosen, doctor's verdict in one line and the actions: install (upgrade
// when the kit is there), doctor's full report, uninstall (when the kit is there), the AI Control
// window, quit. Each action prints what its command prints, then the actions come
// again. Before a change the menu says what will change; an uninstall waits for "y". An empty
// line or the end of the input quits.
// Exit status: 0, or the status of the last install, uninstall or window opening that failed and
// was not followed by one that succeeded.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <sstream>
#include <vector>

#include "base/any_case.h"
#include "commands/command.h"
#include "commands/doctor_report.h"
#include "commands/menu_words.h"
#include "commands/window.h"
#include "doctor/doctor.h"
#include "files.h"
#include "find/find.h"
#include "forwarded_exports.h"
#include "install/install.h"
#include "install/record.h"
#include "kit/kit_build.h"
#include "kit/kit_files.h"
#include "output/output.h"
#include "output/player_words.h"
#include "output/shell_quote.h"

namespace {

// Between a path's parts where the menu names one: Windows paths with backslashes only.
#ifdef _WIN32
constexpr char kSeparator[] = "\\";
#else
constexpr char kSeparator[] = "/";
#endif

// The longest answer read; the rest of a longer line is dropped.
constexpr std::size_t kMaxAnswer = 4096;

// One answer; false at the end of the input or on an empty line (both quit).
bool Ask(std::istream& in, std::ostream& out, const std::string& question, std::string& answer) {
  out << question << std::flush;
  answer.clear();
  char c;
  bool any = false;
  while (in.get(c)) {
    any = true;
    if (c == '\n') break;
    if (c != '\r' && answer.size() < kMaxAnswer) answer += c;
  }
  if (!any) out << "\n";
  const std::size_t start = answer.find_first_not_of(" \t");
  if (start == std::string::npos) return false;
  answer = answer.substr(start, answer.find_last_not_of(" \t") - start + 1);
  return true;
}

// The number typed, 1 to count; 0 for anything else.
std::size_t Choice(const std::string& answer, std::size_t count) {
  if (answer.empty() || answer.size() > 6) return 0;
  std::size_t number = 0;
  for (char c : answer) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + static_cast<std::size_t>(c - '0');
  }
  return number <= count ? number : 0;
}

bool KitInstalled(const std::string& folder) {
  return files::ReadState(files::Join(folder, ".ai-control-kit/record")) == files::FileState::kFile;
}

bool HasFile(const std::string& folder, const char* name) {
  return files::Inspect(any_case::PathIn(folder, name)).is_file();
}

// doctor's verdict in one line, from its checks. A folder with none of the kit's programs is
// simply without the kit: what doctor would find missing there is what install puts in.
std::string DoctorLine(const std::string& folder) {
  bool any_program = false;
  for (const kit_files::File& file : kit_files::kFiles) {
    if (file.installed && kit_files::IsProgram(file.role) && HasFile(folder, file.path)) {
      any_program = true;
    }
  }
  if (!any_program && !KitInstalled(folder)) return "the kit is not installed here";
  int faults = 0, warnings = 0;
  for (const DoctorResult& result : DiagnoseFolder(folder)) {
    if (result.verdict == Verdict::kFault) ++faults;
    if (result.verdict == Verdict::kWarning) ++warnings;
  }
  if (faults == 0 && warnings == 0) return "checked: all is well";
  std::string words;
  if (faults > 0) {
    words = std::to_string(faults) + " " +
            (faults == 1 ? player_words::kProblem : player_words::kProblems);
  }
  if (warnings > 0) {
    words += (words.empty() ? "" : ", ") + std::to_string(warnings) + " " +
             (warnings == 1 ? player_words::kWarning : player_words::kWarnings);
  }
  return "checked: " + words + " (the full report says what to do)";
}

// y, Y, yes in any letter case.
bool Agrees(const std::string& answer) {
  return any_case::SameIgnoringCase(answer, "y") || any_case::SameIgnoringCase(answer, "yes");
}

// A folder as players paste it: Explorer's "Copy as path" and a folder dropped onto a console
// give it in double quotes, a Linux terminal in single ones; a separator at the end is dropped
// (not the one of a root: "/", "C:\").
std::string PastedFolder(std::string folder) {
  if (folder.size() >= 2 && (folder[0] == '"' || folder[0] == '\'') && folder.back() == folder[0]) {
    folder = folder.substr(1, folder.size() - 2);
  }
#ifndef _WIN32
  // A file manager's copied folder is a URL (file:///home/me/My%20Games); a shell's home is ~.
  const std::string url = "file://";
  if (folder.compare(0, url.size(), url) == 0) {
    std::string path;
    const std::string rest = folder.substr(url.size());
    for (std::size_t i = rest.find('/') == std::string::npos ? rest.size() : rest.find('/');
         i < rest.size(); ++i) {
      const auto hex = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
      };
      if (rest[i] == '%' && i + 2 < rest.size() && hex(rest[i + 1]) >= 0 && hex(rest[i + 2]) >= 0) {
        path += static_cast<char>(hex(rest[i + 1]) * 16 + hex(rest[i + 2]));
        i += 2;
      } else {
        path += rest[i];
      }
    }
    folder = path;
  }
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0' && (folder == "~" || folder.compare(0, 2, "~/") == 0)) {
    folder = std::string(home) + folder.substr(1);
  }
#endif
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\') &&
         !(folder.size() == 3 && folder[1] == ':')) {
    folder.pop_back();
  }
  return folder;
}

bool HoldsGame(const std::string& folder) {
  return any_case::FindInFolder(folder, KIT_GAME_MODULE).found();
}

// The game folder a typed folder stands for, judged before anything is asked: the folder itself
// when it holds the game's module; the game folder above a Core folder, or the one game folder
// below a library folder (steamapps, common), named in a note; else empty, with what to type.
std::string JudgedFolder(const std::string& typed, std::string& note) {
  const files::Entry entry = files::InspectFollowing(typed);
  if (!entry.exists()) {
    note = shell_quote::Shown(typed) +
           " does not exist: type or paste the game folder, the one "
           "that holds the game's " KIT_GAME_MODULE;
    return "";
  }
  if (!entry.is_folder()) {
    note = shell_quote::Shown(typed) + " is a file: type or paste the folder that holds it";
    return "";
  }
  if (HoldsGame(typed)) return typed;
  const std::string full = files::FullPath(typed).empty() ? typed : files::FullPath(typed);
  const std::string above = files::FolderOf(full);
  if (!above.empty() && HoldsGame(above)) {
    note =
        "that is a folder inside the game folder; the game folder is " + shell_quote::Shown(above);
    return above;
  }
  // A library: the game folders one or two levels down (steamapps/common/GAME).
  std::vector<std::string> games;
  for (const std::string& level :
       {std::string(), std::string("common"), std::string("steamapps/common")}) {
    const std::string base = level.empty() ? typed : any_case::PathIn(typed, level.c_str());
    std::vector<std::string> names;
    if (!files::ListFolder(base, 1000, names)) continue;
    for (const std::string& name : names) {
      const std::string child = files::Join(base, name);
      if (files::InspectFollowing(child).is_folder() && HoldsGame(child)) games.push_back(child);
    }
    if (!games.empty()) break;
  }
  if (games.size() == 1) {
    note = "the game folder in it is " + shell_quote::Shown(games[0]);
    return games[0];
  }
  note = shell_quote::Shown(typed) + " holds no " KIT_GAME_MODULE;
  if (games.size() > 1) {
    note += ": it holds several game folders; type one of them";
  } else {
    note += ": type or paste the game folder, the one that holds the game's " KIT_GAME_MODULE
            " (in Steam: the game's Manage, Browse local files)";
  }
  return "";
}

// A refusal's or a plan's words as the menu can follow them: the part of a sentence that offers
// --force, which the menu cannot give, is left out (" (--force ...)", "; --force ...)" inside
// brackets, ", or run ... --force ..." up to the next "; ").
std::string MenuWords(std::string text) {
  for (std::size_t at = text.find("--force"); at != std::string::npos; at = text.find("--force")) {
    const std::size_t bracket = text.rfind(" (", at), semicolon = text.rfind("; ", at),
                      other = text.rfind(", or ", at);
    std::size_t start = 0, end = std::string::npos;
    const std::size_t nearest = std::max({bracket == std::string::npos ? 0 : bracket,
                                          semicolon == std::string::npos ? 0 : semicolon,
                                          other == std::string::npos ? 0 : other});
    start = nearest;
    if (nearest == bracket && bracket != std::string::npos) {
      end = text.find(')', at);
      if (end != std::string::npos) ++end;
    } else if (nearest == semicolon && semicolon != std::string::npos) {
      end = text.find_first_of(";)", at);
    } else {
      end = text.find("; ", at);
    }
    text.erase(start, end == std::string::npos ? std::string::npos : end - start);
  }
  return text;
}

// The text without its last line feed, as one line.
std::string Line(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return output::OneLineOf(text);
}

// Runs install or uninstall, its refusals and failures caught from standard error and printed on
// out in the menu's words.
int RunCaught(bool uninstall, const InstallOptions& options, std::ostream& out) {
  std::ostringstream caught;
  std::streambuf* const error = std::cerr.rdbuf(caught.rdbuf());
  const int status = uninstall ? UninstallKit(options, out) : InstallKit(options, out);
  std::cerr.rdbuf(error);
  std::cerr << MenuWords(caught.str()) << std::flush;
  return status;
}

// A plan's line said as what will be done: "added    X" becomes "add      X".
std::string WillLine(const std::string& line) {
  static const char* const kWords[][2] = {
      {"added", "add"},  {"replaced", "replace"}, {"updated", "update"},
      {"made", "make"},  {"removed", "remove"},   {"restored", "put back"},
      {"moved", "move"}, {"kept", "keep"},        {"upgraded", "update"}};
  const std::size_t end = line.find(' ');
  const std::string first = line.substr(0, end);
  for (const auto& word : kWords) {
    if (first != word[0]) continue;
    const std::size_t text = line.find_first_not_of(' ', end);
    std::string will = word[1];
    will.resize(will.size() < 9 ? 9 : will.size() + 1, ' ');
    return will + (text == std::string::npos ? "" : line.substr(text));
  }
  return line;
}

// When Core/AIConfig.ai last changed, in the machine's local time: the window saves without a
// word, so the menu says when the file was last written.
std::string SettingsChanged(const std::string& folder) {
  const std::string settings =
      any_case::PathIn(folder, kit_files::PathOf(kit_files::Role::kSettings));
  const long long seconds = files::SecondsSinceWritten(settings);
  if (seconds < 0) return "";
  const std::time_t when = std::time(nullptr) - static_cast<std::time_t>(seconds);
  char text[64];
  const std::tm* local = std::localtime(&when);
  if (local == nullptr || std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M", local) == 0)
    return "";
  return std::string("your settings (Core") + kSeparator + "AIConfig.ai) last changed " + text;
}

enum class Action { kInstall, kDoctor, kUninstall, kWindow, kOtherFolder, kQuit };

// Where the menu goes after a folder's actions: back to the list of game folders, or out.
enum class Next { kGameFolders, kQuit };

// What install or uninstall would change, printed as their dry run prints it, then the question.
// True when the player agreed; false when there was nothing to do, the dry run refused (refused
// set) or the player said anything but yes.
bool PreviewAndAsk(bool uninstall, const InstallOptions& options, const std::string& question,
                   std::istream& in, std::ostream& out, bool& refused) {
  InstallOptions dry = options;
  dry.dry_run = true;
  std::ostringstream plan;
  const int status = RunCaught(uninstall, dry, plan);
  std::string lines = plan.str();
  refused = status != 0;
  const std::string end = std::string(kDryRunEnd) + "\n";
  const bool changes = status == 0 && lines.size() >= end.size() &&
                       lines.compare(lines.size() - end.size(), end.size(), end) == 0;
  if (changes) lines.resize(lines.size() - end.size());
  std::istringstream each(lines);
  for (std::string line; std::getline(each, line);)
    out << (changes ? WillLine(line) : line) << "\n";
  if (!changes) return false;
  std::string answer;
  if (Ask(in, out, question, answer) && Agrees(answer)) return true;
  out << "nothing changed\n";
  return false;
}

// What install would do here now, by its dry run, said as a choice of the menu: "install the
// kit", "upgrade the kit to 1.2.0", "repair the kit" (this version with a file changed); empty
// when there is nothing to do (note says so) or install would refuse (note holds why).
std::string InstallChoice(const InstallOptions& options, bool installed, std::string& note) {
  InstallOptions dry = options;
  dry.dry_run = true;
  std::ostringstream plan, refusal;
  std::streambuf* const error = std::cerr.rdbuf(refusal.rdbuf());
  const int status = InstallKit(dry, plan);
  std::cerr.rdbuf(error);
  const std::string lines = plan.str(), end = std::string(kDryRunEnd) + "\n";
  if (status != 0) {
    note = MenuWords(Line(refusal.str()));
    return "";
  }
  if (lines.size() < end.size() || lines.compare(lines.size() - end.size(), end.size(), end) != 0) {
    note = std::string("the kit here is this kit, version ") + kit_build::Version() +
           ": nothing to install";
    return "";
  }
  if (!installed) return menu_words::kInstall;
  bool exists = false;
  kit_record::Record record;
  std::string why;
  if (kit_record::Read(options.game_dir, exists, record, why) && exists &&
      record.version == kit_build::Version()) {
    return menu_words::kRepair;
  }
  return std::string(menu_words::kUpgrade) + kit_build::Version();
}

// The actions on one folder until the player quits or goes back to the game folders; status is
// the last command's.
Next FolderMenu(const std::string& folder, std::istream& in, std::ostream& out, int& status) {
  while (true) {
    const bool installed = KitInstalled(folder);
    // The kit that this program came with: none when it is the game folder's own copy.
    const bool kit_at_hand = KitSourceProblem(files::ProgramFolder(), folder).empty();
    InstallOptions options;
    options.game_dir = folder;
    options.settings_beside = false;  // never a Core/AIConfig.ai.new that nobody asked for
    std::string install_note;
    const std::string install_words =
        kit_at_hand ? InstallChoice(options, installed, install_note) : std::string();
    out << "\n"
        << shell_quote::Shown(files::FullPath(folder)) << "\n"
        << output::OneLineOf(DoctorLine(folder)) << "\n";
    const std::string changed = SettingsChanged(folder);
    if (!changed.empty()) out << changed << "\n";
    if (!install_note.empty()) out << install_note << "\n";
    std::vector<Action> actions;
    std::vector<std::string> words;
    if (!install_words.empty()) {
      actions.push_back(Action::kInstall);
      words.push_back(install_words);
    }
    actions.push_back(Action::kDoctor);
    words.push_back(menu_words::kDoctor);
    if (installed) {
      actions.push_back(Action::kUninstall);
      words.push_back(menu_words::kUninstall);
    }
    if (HasFile(folder, kit_files::PathOf(kit_files::Role::kEditor))) {
      actions.push_back(Action::kWindow);
      words.push_back(menu_words::kWindow);
    }
    actions.push_back(Action::kOtherFolder);
    words.push_back(menu_words::kOtherFolder);
    actions.push_back(Action::kQuit);
    words.push_back(menu_words::kQuit);
    if (!kit_at_hand) {
      out << "To " << (installed ? "upgrade" : "install") << " the kit, unpack its archive ("
          << kit_build::ArchiveName()
          << ", from where you got the kit) into a folder of its own and run the aiconfig there.\n";
    }
    for (std::size_t i = 0; i < words.size(); ++i) out << "  " << i + 1 << "  " << words[i] << "\n";
    std::string answer;
    if (!Ask(in, out, "Choose a number (Enter alone quits): ", answer)) return Next::kQuit;
    const std::size_t choice = Choice(answer, actions.size());
    if (choice == 0) {
      out << "no such choice: " << answer << "\n";
      continue;
    }
    bool refused = false;
    switch (actions[choice - 1]) {
      case Action::kInstall: {
        out << "\nThis will put the kit's files (" << player_words::kWindow
            << ", aiconfig, a library for mods and the settings files) into the game folder:\n"
            << shell_quote::Shown(files::FullPath(folder))
            << "\nFiles it replaces are kept there in .ai-control-kit" << kSeparator
            << "backup, your own Core" << kSeparator
            << "AIConfig.ai is never changed, and uninstall puts everything back. It will:\n";
        const std::string question =
            std::string("Type y and Enter to ") + (installed ? "go ahead" : "install") + ": ";
        if (PreviewAndAsk(false, options, question, in, out, refused)) {
          status = RunCaught(false, options, out);
          refused = status == 2;
        } else if (refused) {
          status = 2;
        }
        break;
      }
      case Action::kDoctor:
        out << "\n";
        RunDoctor(folder, false, out);  // a report, not a change: its verdict is not the menu's
        break;
      case Action::kUninstall:
        out << "\nThis will take the kit's files out of the game folder:\n"
            << shell_quote::Shown(files::FullPath(folder))
            << "\nand put back what was there before the install. It will:\n";
        if (PreviewAndAsk(true, options, "Type y and Enter to uninstall: ", in, out, refused)) {
          status = RunCaught(true, options, out);
          refused = status == 2;
        } else if (refused) {
          status = 2;
        }
        break;
      case Action::kWindow:
        status = OpenWindow(folder, out);
        break;
      case Action::kOtherFolder:
        return Next::kGameFolders;
      case Action::kQuit:
        return Next::kQuit;
    }
    out.flush();
    if (refused) {
      // Back at this game's choices: once the words above are followed (close the AI Control
      // window or the game, say), the same choice goes ahead.
      out << "nothing was changed: do what the line above says, then choose it again here\n";
    }
  }
}

int Menu(std::istream& in, std::ostream& out) {
  const find::Search search = find::FindGames();
  for (const std::string& warning : search.warnings) std::cerr << warning << "\n";
  std::cerr.flush();
  int status = 0;
  while (true) {
    if (search.games.empty()) {
      out << "No game folder found (a game folder holds VAVIra.dll).\n";
    } else {
      out << "Game folders found:\n";
    }
    for (std::size_t i = 0; i < search.games.size(); ++i) {
      out << "  " << i + 1 << "  " << shell_quote::Shown(search.games[i].path) << "\n";
    }
    const std::size_t count = search.games.size() + 1;
    out << "  " << count << "  " << menu_words::kTypeFolder << "\n";
    std::string answer;
    if (!Ask(in, out, "Choose a number (Enter alone quits): ", answer)) return status;
    const std::size_t choice = Choice(answer, count);
    if (choice == 0) {
      out << "no such choice: " << answer << "\n";
      continue;
    }
    std::string folder;
    if (choice == count) {
      if (!Ask(in, out, "The game folder: ", folder)) return status;
      std::string note;
      folder = JudgedFolder(PastedFolder(folder), note);
      if (!note.empty()) out << output::OneLineOf(note) << "\n";
      if (folder.empty()) continue;
    } else {
      folder = search.games[choice - 1].path;
    }
    if (FolderMenu(folder, in, out, status) == Next::kQuit) return status;
    out << "\n";
  }
}

// No options: the answers come from standard input.
class MenuOptions final : public CommandOptions {
 public:
  void AddOptions(OptionParser&) override {}
  int Run(const Command&, std::ostream& out) override { return Menu(std::cin, out); }
};

}  // namespace

extern const Command kMenuCommand = {
    "menu",
    "",
    "choose the game, then install, check or uninstall the kit by number",
    "  The answers are read from standard input, one a line; an empty line or\n"
    "  the end of the input quits. Install, upgrade and uninstall show what they\n"
    "  will change and go ahead only after y or yes.\n",
    {{0, "quit"},
     {2, "the last install or uninstall was refused, or the window did not open"},
     {3, "the last install or uninstall failed partway", nullptr, true}},
    {"aiconfig menu", "printf '1\\n1\\ny\\n' | aiconfig menu"},
    false,
    NewOptions<MenuOptions>,
};
