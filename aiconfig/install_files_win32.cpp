#include <windows.h>

#include <vector>

#include "doctor.h"
#include "files.h"
#include "install_files.h"
#include "text.h"
#include "virtual_store.h"

namespace install_files {

namespace {

std::wstring Wide(const std::string& path) { return text::Widen(path); }

// True when the process runs with administrator rights in force. Windows XP has no elevation:
// the call fails there, and XP keeps no VirtualStore either.
bool Elevated() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  TOKEN_ELEVATION elevation = {};
  DWORD size = 0;
  const BOOL ok = GetTokenInformation(token, TokenElevation, &elevation, sizeof(elevation), &size);
  CloseHandle(token);
  return ok && elevation.TokenIsElevated != 0;
}

}  // namespace

Entry Inspect(const std::string& path) {
  Entry entry;
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return entry;
  entry.exists = true;
  entry.is_link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  entry.is_folder = !entry.is_link && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  entry.is_file = !entry.is_link && !entry.is_folder && (attributes & FILE_ATTRIBUTE_DEVICE) == 0;
  return entry;
}

bool SameEntry(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION info[2] = {};
  const std::string paths[2] = {a, b};
  for (int i = 0; i < 2; ++i) {
    const HANDLE handle = CreateFileW(Wide(paths[i]).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const BOOL ok = GetFileInformationByHandle(handle, &info[i]);
    CloseHandle(handle);
    if (!ok) return false;
  }
  return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
         info[0].nFileIndexHigh == info[1].nFileIndexHigh &&
         info[0].nFileIndexLow == info[1].nFileIndexLow;
}

bool MakeFolder(const std::string& path) { return CreateDirectoryW(Wide(path).c_str(), nullptr); }

bool RemoveEmptyFolder(const std::string& path) { return RemoveDirectoryW(Wide(path).c_str()); }

bool RemoveFile(const std::string& path) { return DeleteFileW(Wide(path).c_str()); }

bool Move(const std::string& from, const std::string& to) {
  return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

namespace {

bool Flush(const std::string& path) {
  const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const BOOL ok = FlushFileBuffers(file);
  CloseHandle(file);
  return ok;
}

}  // namespace

bool Copy(const std::string& from, const std::string& to) {
  // CopyFile keeps the time of the last write and the attributes.
  if (!CopyFileW(Wide(from).c_str(), Wide(to).c_str(), TRUE)) return false;
  if (!Flush(to)) {
    const DWORD error = GetLastError();
    DeleteFileW(Wide(to).c_str());
    SetLastError(error);
    return false;
  }
  return true;
}

bool WriteTextReplacing(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".tmp";
  DeleteFileW(Wide(temporary).c_str());
  const HANDLE file = CreateFileW(Wide(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
            written == text.size() && FlushFileBuffers(file);
  if (!CloseHandle(file)) ok = false;
  ok = ok && Move(temporary, path);
  if (!ok) {
    const DWORD error = GetLastError();
    DeleteFileW(Wide(temporary).c_str());
    SetLastError(error);
  }
  return ok;
}

bool HeldOpen(const std::string& path) {
  // A loaded library, or a file opened without sharing, cannot be opened for writing: the
  // system answers with a sharing violation. Opening changes nothing in the file.
  const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return false;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION || GetLastError() == ERROR_LOCK_VIOLATION;
}

std::string ProtectedFolderProblem(const std::string& folder) {
  if (virtual_store::FindCopy(Wide(folder)).path.empty() || Elevated()) return std::string();
  return "it lies below a folder that Windows protects (Program Files or Windows) and aiconfig "
         "runs without administrator rights: Windows would send the settings files to your "
         "VirtualStore and refuse the programs, a half install. Start the command prompt as "
         "administrator (right-click it, \"Run as administrator\") and run the install there, or "
         "move the game to a folder of your own such as C:\\Games";
}

std::string ProgramFolder() {
  std::vector<wchar_t> buffer(32768);
  const DWORD length =
      GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  if (length == 0 || length >= buffer.size()) return ".";
  return files::FolderOf(text::Narrow(std::wstring(buffer.data(), length)));
}

std::string LastError() {
  const unsigned long code = GetLastError();
  const std::string name = SystemErrorName(code);
  return "error " + std::to_string(code) + (name.empty() ? "" : " (" + name + ")");
}

}  // namespace install_files
