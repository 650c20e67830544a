#include <iostream>
#include <vector>

#include "commands/commands.h"
#include "doctor/doctor.h"
#include "files.h"
#include "find/find.h"
#include "install/install.h"
#include "output/shell_quote.h"
#include "platform/editor_window.h"

namespace {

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

// doctor's verdict in one line, from its checks.
std::string DoctorLine(const std::string& folder) {
  int faults = 0, warnings = 0;
  for (const DoctorResult& result : DiagnoseFolder(folder)) {
    if (result.verdict == Verdict::kFault) ++faults;
    if (result.verdict == Verdict::kWarning) ++warnings;
  }
  if (faults == 0 && warnings == 0) return "doctor: all is well";
  std::string words;
  if (faults > 0) words = std::to_string(faults) + (faults == 1 ? " fault" : " faults");
  if (warnings > 0) {
    words += (words.empty() ? "" : ", ") + std::to_string(warnings) +
             (warnings == 1 ? " warning" : " warnings");
  }
  return "doctor: " + words + " (choose doctor for the report)";
}

enum class Action { kInstall, kDoctor, kUninstall, kWindow, kQuit };

// The actions on one folder until the player quits; the last command's status.
int FolderMenu(const std::string& folder, std::istream& in, std::ostream& out) {
  int status = 0;
  while (true) {
    const bool installed = KitInstalled(folder);
    out << "\n" << files::FullPath(folder) << "\n" << DoctorLine(folder) << "\n";
    std::vector<Action> actions;
    std::vector<std::string> words;
    actions.push_back(Action::kInstall);
    words.push_back(installed ? "upgrade the kit" : "install the kit");
    actions.push_back(Action::kDoctor);
    words.push_back("doctor: the full report");
    if (installed) {
      actions.push_back(Action::kUninstall);
      words.push_back("uninstall the kit");
    }
    if (CanOpenEditorWindow()) {
      actions.push_back(Action::kWindow);
      words.push_back("open the AI Control window");
    }
    actions.push_back(Action::kQuit);
    words.push_back("quit");
    for (std::size_t i = 0; i < words.size(); ++i) out << "  " << i + 1 << "  " << words[i] << "\n";
    std::string answer;
    if (!Ask(in, out, "Choose a number (Enter alone quits): ", answer)) return status;
    const std::size_t choice = Choice(answer, actions.size());
    if (choice == 0) {
      out << "no such choice: " << answer << "\n";
      continue;
    }
    InstallOptions options;
    options.game_dir = folder;
    switch (actions[choice - 1]) {
      case Action::kInstall:
        out << "\nThis puts the kit's files (the AI Control editor, the proxy, aiconfig and the "
               "settings files) into "
            << files::FullPath(folder)
            << ". Files it replaces are kept in .ai-control-kit/backup there, and your own "
               "Core/AIConfig.ai is never changed; uninstall puts everything back.\n";
        status = RunInstall(options, out);
        break;
      case Action::kDoctor:
        out << "\n";
        RunDoctor(folder, false, out);  // a report, not a change: its verdict is not the menu's
        break;
      case Action::kUninstall:
        out << "\nThis takes the kit's files out of " << files::FullPath(folder)
            << " and puts back what was there before the install.\n";
        if (!Ask(in, out, "Type y and Enter to uninstall: ", answer) || answer != "y") {
          out << "nothing changed\n";
          break;
        }
        status = RunUninstall(options, out);
        break;
      case Action::kWindow: {
        std::string problem;
        if (OpenEditorWindow(folder, problem)) {
          out << "the AI Control window is opening\n";
          status = 0;
        } else {
          std::cerr << "aiconfig: " << problem << std::endl;
          status = 2;
        }
        break;
      }
      case Action::kQuit:
        return status;
    }
    out.flush();
  }
}

}  // namespace

int RunMenu(std::istream& in, std::ostream& out) {
  const find::Search search = find::FindGames();
  for (const std::string& warning : search.warnings) std::cerr << warning << "\n";
  std::cerr.flush();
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
    if (!Ask(in, out, "Choose a number (Enter alone quits): ", answer)) return 0;
    const std::size_t choice = Choice(answer, count);
    if (choice == 0) {
      out << "no such choice: " << answer << "\n";
      continue;
    }
    std::string folder;
    if (choice == count) {
      if (!Ask(in, out, "The game folder: ", folder)) return 0;
      if (!files::IsDirectory(folder)) {
        out << folder << " is no folder\n";
        continue;
      }
    } else {
      folder = search.games[choice - 1].path;
    }
    return FolderMenu(folder, in, out);
  }
}
