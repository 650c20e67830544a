// Where Windows keeps its per-user copy of a game's settings file.
//
// A program without a manifest that names an execution level (the game, the editor, aiconfig)
// that writes into a protected folder (Program Files, Program Files (x86), Windows) as a normal
// user does not get "access denied": Windows writes the file to
//   %LOCALAPPDATA%\VirtualStore\<the folder's path without its drive>\...
// and from then on shows that copy, to that user only, in place of the real file. Windows XP
// has no such copies (and no LOCALAPPDATA variable); Wine makes none.
#pragma once

#include <string>
#include <vector>

namespace virtual_store {

// The settings file below a game folder whose copy is looked for.
inline constexpr wchar_t kSettingsFile[] = L"Core\\AIConfig.ai";

// Where the copy of GAME_FOLDER\Core\AIConfig.ai would be kept, or an empty text when Windows
// keeps none for that folder:
// - game_folder: the folder's full path with its drive letter ("C:\Program Files (x86)\Game");
//   "/" is read as "\", a trailing "\" and a leading "\\?\" are ignored. Relative paths, other
//   drives' and network paths ("\\server\share") get no copy.
// - local_app_data: the LOCALAPPDATA folder; empty means none (Windows XP), so no copy.
// - protected_folders: full paths of the folders Windows treats this way (see
//   ProtectedFoldersFromEnvironment); the game folder must be one of them or lie below one.
//   Compared without regard to the case of ASCII letters, whole folder names only ("C:\Program
//   Files Extra" is not below "C:\Program Files").
// The path is not checked against the disk: 8.3 short names ("PROGRA~1") are not expanded.
std::wstring CopyPath(const std::wstring& game_folder, const std::wstring& local_app_data,
                      const std::vector<std::wstring>& protected_folders);

// Why installing into the folder would end half done on this system, or empty: on Windows Vista
// and later, a folder below Program Files or Windows written by a program without administrator
// rights has its data files sent to VirtualStore while programs are refused. Elsewhere always
// empty.
std::string ProtectedFolderProblem(const std::string& folder);

#ifdef _WIN32
// The protected folders as this system names them: the variables ProgramFiles,
// ProgramFiles(x86), ProgramW6432 and SystemRoot, those that are set.
std::vector<std::wstring> ProtectedFoldersFromEnvironment();

struct Copy {
  std::wstring path;    // where the copy would be; empty when Windows keeps none for the folder
  bool exists = false;  // a file (not a folder) is there
};

// The copy of GAME_FOLDER for the current user: the folder's path is made full and its 8.3 short
// names long first (a relative path is taken from the current folder); LOCALAPPDATA and the
// protected folders are read from the environment.
Copy FindCopy(const std::wstring& game_folder);
#endif

}  // namespace virtual_store
