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
#include <iostream>
#include <sstream>
#include <vector>

#include "base/any_case.h"
#include "commands/command.h"
#include "commands/doctor_report.h"
#include "commands/window.h"
#include "doctor/doctor.h"
#include "files.h"
#include "find/find.h"
#include "install/install.h"
#include "kit/kit_files.h"
#include "output/output.h"
#include "output/player_words.h"
#include "output/shell_quote.h"

namespace {

#ifdef _WIN32
constexpr const char* kArchiveName = "ai-control-kit-VERSION-win32.zip";
#else
constexpr const char* kArchiveName = "ai-control-kit-VERSION-linux-x86_64.tar.gz";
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
  if (faults == 0 && warnings == 0) return "doctor: all is well";
  std::string words;
  if (faults > 0) {
    words = std::to_string(faults) + " " +
            (faults == 1 ? player_words::kProblem : player_words::kProblems);
  }
  if (warnings > 0) {
    words += (words.empty() ? "" : ", ") + std::to_string(warnings) + " " +
             (warnings == 1 ? player_words::kWarning : player_words::kWarnings);
  }
  return "doctor: " + words + " (choose doctor for the report)";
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
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\') &&
         !(folder.size() == 3 && folder[1] == ':')) {
    folder.pop_back();
  }
  return folder;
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
  const int status = uninstall ? UninstallKit(dry, plan) : InstallKit(dry, plan);
  std::string lines = plan.str();
  refused = status != 0;
  const std::string end = std::string(kDryRunEnd) + "\n";
  const bool changes = status == 0 && lines.size() >= end.size() &&
                       lines.compare(lines.size() - end.size(), end.size(), end) == 0;
  if (changes) lines.resize(lines.size() - end.size());
  out << lines;
  if (!changes) return false;
  std::string answer;
  if (Ask(in, out, question, answer) && Agrees(answer)) return true;
  out << "nothing changed\n";
  return false;
}

// The actions on one folder until the player quits or goes back to the game folders; status is
// the last command's.
Next FolderMenu(const std::string& folder, std::istream& in, std::ostream& out, int& status) {
  while (true) {
    const bool installed = KitInstalled(folder);
    // The kit that this program came with: none when it is the game folder's own copy.
    const bool kit_at_hand = KitSourceProblem(files::ProgramFolder(), folder).empty();
    out << "\n"
        << shell_quote::Shown(files::FullPath(folder)) << "\n"
        << output::OneLineOf(DoctorLine(folder)) << "\n";
    std::vector<Action> actions;
    std::vector<std::string> words;
    if (kit_at_hand) {
      actions.push_back(Action::kInstall);
      words.push_back(installed ? "upgrade the kit" : "install the kit");
    }
    actions.push_back(Action::kDoctor);
    words.push_back("doctor: the full report");
    if (installed) {
      actions.push_back(Action::kUninstall);
      words.push_back("uninstall the kit");
    }
    if (HasFile(folder, kit_files::PathOf(kit_files::Role::kEditor))) {
      actions.push_back(Action::kWindow);
      words.push_back("open the AI Control window");
    }
    actions.push_back(Action::kOtherFolder);
    words.push_back("another game folder");
    actions.push_back(Action::kQuit);
    words.push_back("quit");
    if (!kit_at_hand) {
      out << "To " << (installed ? "upgrade" : "install") << " the kit, unpack its archive ("
          << kArchiveName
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
    InstallOptions options;
    options.game_dir = folder;
    bool refused = false;
    switch (actions[choice - 1]) {
      case Action::kInstall: {
        out << "\nThis puts the kit's files (the AI Control editor, the proxy, aiconfig and the "
               "settings files) into "
            << shell_quote::Shown(files::FullPath(folder))
            << ". Files it replaces are kept in .ai-control-kit/backup there, and your own "
               "Core/AIConfig.ai is never changed; uninstall puts everything back. It will:\n";
        const std::string question =
            std::string("Type y and Enter to ") + (installed ? "upgrade" : "install") + ": ";
        if (PreviewAndAsk(false, options, question, in, out, refused)) {
          status = InstallKit(options, out);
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
        out << "\nThis takes the kit's files out of " << shell_quote::Shown(files::FullPath(folder))
            << " and puts back what was there before the install. It will:\n";
        if (PreviewAndAsk(true, options, "Type y and Enter to uninstall: ", in, out, refused)) {
          status = UninstallKit(options, out);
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
      // What stopped it may be the folder itself: the player can choose another, or come back
      // once the advice above is followed (a command it names runs in a command prompt).
      out << "nothing was changed (a command named above runs as printed in a console); "
             "back to the game folders\n";
      return Next::kGameFolders;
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
    out << "  " << count << "  type a folder\n";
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
      folder = PastedFolder(folder);
      if (!files::IsDirectory(folder)) {
        out << shell_quote::Shown(folder)
            << " is no folder: type or paste the folder that holds the game's VAVIra.dll\n";
        continue;
      }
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
    "choose the game, then install, doctor or uninstall by number",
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
