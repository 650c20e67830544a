#include <windows.h>

#include <vector>

#include "base/any_case.h"
#include "files.h"
#include "platform/editor_window.h"

namespace {

// NAME in FOLDER as Windows writes a path, with backslashes only.
std::string InFolder(const std::string& folder, const std::string& name) {
  std::string path = files::Join(folder, name);
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

}  // namespace

bool OpenEditorWindow(const std::string& game_dir, const std::string& editor_name,
                      std::string& problem) {
  const std::string folder = files::FullPath(game_dir);
  const any_case::Found editor = any_case::FindInFolder(game_dir, editor_name);
  if (!editor.found()) {
    problem = InFolder(folder, editor_name) + " does not exist; install the kit";
    return false;
  }
  const std::wstring program = files::Widen(InFolder(folder, editor.name));
  // The program is named by its full path; the command line only repeats it for the program.
  std::wstring line = L"\"" + program + L"\"";
  std::vector<wchar_t> writable(line.begin(), line.end());
  writable.push_back(L'\0');
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(program.c_str(), writable.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      files::Widen(folder).c_str(), &startup, &process)) {
    problem = InFolder(folder, editor.name) + ": cannot start: " + files::ErrorText(GetLastError());
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

bool StartDetached(const ProgramStart&, std::string& problem) {
  problem = "the editor starts by itself on Windows";
  return false;
}

std::string FindOnPath(const std::string&) { return std::string(); }
