/*
 * Works out where Windows would redirect a game's settings file and whether that would spoil an
 * install. CopyPath is pure text work on the paths it is given and builds on every platform. On
 * Windows, FindCopy feeds it the full long path and the folders from the environment, then looks
 * on the disk, and ProtectedFolderProblem adds the question of administrator rights.
 */
#include "platform/virtual_store.h"

#include "files.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace virtual_store {
namespace {

wchar_t FoldAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c; }

// Backslashes only, no "\\?\" in front, no "\" at the end (except after a drive: "C:\").
std::wstring Normalized(std::wstring path) {
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  // A "\\?\UNC\" path keeps its front: cut, it would read like the relative path
  // "UNC\server\share". HasDrive turns it down as it stands.
  if (path.compare(0, 4, L"\\\\?\\") == 0 && path.compare(4, 4, L"UNC\\") != 0) path.erase(0, 4);
  while (path.size() > 3 && path.back() == L'\\') path.pop_back();
  return path;
}

bool HasDrive(const std::wstring& path) {
  return path.size() >= 3 &&
         ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) &&
         path[1] == L':' && path[2] == L'\\';
}

// PATH is FOLDER or lies below it, comparing ASCII letters without case.
bool IsWithin(const std::wstring& path, const std::wstring& folder) {
  if (folder.size() > path.size()) return false;
  for (std::size_t i = 0; i < folder.size(); ++i) {
    if (FoldAscii(path[i]) != FoldAscii(folder[i])) return false;
  }
  // path[folder.size()] is read only when the path is longer than the folder. folder.back() needs
  // a folder that is not empty, which CopyPath ensures by its length check.
  return path.size() == folder.size() || folder.back() == L'\\' || path[folder.size()] == L'\\';
}

}  // namespace

std::wstring CopyPath(const std::wstring& game_folder, const std::wstring& local_app_data,
                      const std::vector<std::wstring>& protected_folders) {
  const std::wstring game = Normalized(game_folder);
  if (local_app_data.empty() || !HasDrive(game)) return std::wstring();
  bool is_protected = false;
  for (const std::wstring& folder : protected_folders) {
    const std::wstring root = Normalized(folder);
    // A root of three characters is a bare drive such as "C:\"; accepting it would make the whole
    // drive count as protected.
    if (HasDrive(root) && root.size() > 3 && IsWithin(game, root)) is_protected = true;
  }
  if (!is_protected) return std::wstring();
  std::wstring copy = Normalized(local_app_data);
  if (copy.back() != L'\\') copy += L'\\';
  // substr(3) drops "C:\". With "D:\Local" as local_app_data, "C:\Program Files\Game" becomes
  // "D:\Local\VirtualStore\Program Files\Game\Core\AIConfig.ai".
  return copy + L"VirtualStore\\" + game.substr(3) + L"\\" + kSettingsFile;
}

#ifdef _WIN32
namespace {

std::wstring Environment(const wchar_t* name) {
  std::wstring value(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetEnvironmentVariableW(name, &value[0], static_cast<DWORD>(value.size()));
    if (length == 0) return std::wstring();
    // On success the length leaves out the terminating zero, so it is below the buffer size. A
    // value of 300 characters first returns 301; the buffer grows to 301 and the next call returns
    // 300. The loop also copes with a value that grows between two calls.
    if (length < value.size()) {
      value.resize(length);
      return value;
    }
    value.resize(length);  // the size needed, with its terminating zero
  }
}

// A path as the system names it: full, with the long names of its folders where they exist.
std::wstring FullLongPath(const std::wstring& path) {
  // Room for the longest path Windows handles, 32767 characters and a zero, so no second try is
  // needed.
  std::wstring full(32768, L'\0');
  DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
  if (length == 0 || length >= full.size()) return path;
  full.resize(length);
  std::wstring long_path(32768, L'\0');
  length = GetLongPathNameW(full.c_str(), &long_path[0], static_cast<DWORD>(long_path.size()));
  if (length == 0 || length >= long_path.size()) return full;  // e.g. the folder does not exist
  long_path.resize(length);
  return long_path;
}

}  // namespace

// Several variables may name the same folder; that does no harm, as CopyPath only asks whether one
// of them matches.
std::vector<std::wstring> ProtectedFoldersFromEnvironment() {
  std::vector<std::wstring> folders;
  for (const wchar_t* name :
       {L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432", L"SystemRoot"}) {
    std::wstring folder = Environment(name);
    if (!folder.empty()) folders.push_back(folder);
  }
  return folders;
}

Copy FindCopy(const std::wstring& game_folder) {
  Copy copy;
  // CopyPath compares text only, so "C:\PROGRA~1\Game" would match no protected folder without the
  // long names.
  copy.path = CopyPath(FullLongPath(game_folder), Environment(L"LOCALAPPDATA"),
                       ProtectedFoldersFromEnvironment());
  if (!copy.path.empty()) {
    const DWORD attributes = GetFileAttributesW(copy.path.c_str());
    copy.exists =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }
  return copy;
}

namespace {

// True when the process runs with administrator rights in force. Windows XP has no elevation:
// the call fails there, and XP keeps no VirtualStore either.
bool Elevated() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  TOKEN_ELEVATION elevation = {};
  DWORD size = 0;
  const BOOL ok = GetTokenInformation(token, TokenElevation, &elevation, sizeof(elevation), &size);
  CloseHandle(token);
  // A failed query counts as not elevated, the same answer as a token that cannot be opened.
  return ok && elevation.TokenIsElevated != 0;
}

}  // namespace

std::string ProtectedFolderProblem(const std::string& folder) {
  // Only the path has to be there, not the copy itself: the question is what a coming install
  // would meet.
  if (FindCopy(files::Widen(folder)).path.empty() || Elevated()) return std::string();
  return "it lies below a folder that Windows protects (Program Files or Windows) and aiconfig "
         "runs without administrator rights: Windows would send the settings files to your "
         "VirtualStore and refuse the programs, a half install. Start the command prompt as "
         "administrator (right-click it, \"Run as administrator\") and run the install there, or "
         "move the game to a folder of your own such as C:\\Games";
}
#else
std::string ProtectedFolderProblem(const std::string&) { return std::string(); }
#endif

}  // namespace virtual_store
