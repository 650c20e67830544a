#include <windows.h>

#include <vector>

#include "base/text.h"
#include "doctor/doctor.h"
#include "files.h"
#include "install_files.h"
#include "platform/virtual_store.h"

namespace install_files {

namespace {

std::wstring Wide(const std::string& path) { return text::Widen(path); }

// The reason of the last failed operation, read where it failed.
DWORD saved_error = 0;

// Keeps GetLastError() for LastError() and returns false.
bool Failed() {
  saved_error = GetLastError();
  return false;
}

// Keeps the given reason (read before a clean-up call could change it) and returns false.
bool FailedWith(DWORD error) {
  saved_error = error;
  return false;
}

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

Entry InspectFollowing(const std::string& path) {
  Entry entry = Inspect(path);
  if (!entry.is_link) return entry;
  // Opening the path follows the link to what it leads to.
  const HANDLE handle =
      CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Entry();
  BY_HANDLE_FILE_INFORMATION info = {};
  const BOOL ok = GetFileInformationByHandle(handle, &info);
  CloseHandle(handle);
  if (!ok) return Entry();
  entry.is_link = false;
  entry.is_folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  entry.is_file = !entry.is_folder;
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

bool MakeFolder(const std::string& path) {
  return CreateDirectoryW(Wide(path).c_str(), nullptr) || Failed();
}

bool RemoveEmptyFolder(const std::string& path) {
  return RemoveDirectoryW(Wide(path).c_str()) || Failed();
}

bool RemoveFile(const std::string& path) { return DeleteFileW(Wide(path).c_str()) || Failed(); }

bool Move(const std::string& from, const std::string& to) {
  return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ||
         Failed();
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
  if (!CopyFileW(Wide(from).c_str(), Wide(to).c_str(), TRUE)) {
    const DWORD error = GetLastError();
    // A copy that failed partway (a full disk) may leave its start behind: it goes, unless the
    // copy failed because something was there already.
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      SetFileAttributesW(Wide(to).c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(Wide(to).c_str());
    }
    return FailedWith(error);
  }
  // A kit unpacked from a read-only medium has read-only files: the kit's copies must stay
  // replaceable and removable.
  const DWORD attributes = GetFileAttributesW(Wide(to).c_str());
  bool ok = attributes != INVALID_FILE_ATTRIBUTES || Failed();
  if (ok && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
      !SetFileAttributesW(Wide(to).c_str(), attributes & ~FILE_ATTRIBUTE_READONLY)) {
    ok = Failed();
  }
  if (ok && !Flush(to)) ok = Failed();
  if (!ok) {
    SetFileAttributesW(Wide(to).c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(Wide(to).c_str());
  }
  return ok;
}

bool WriteTextReplacing(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".tmp";
  DeleteFileW(Wide(temporary).c_str());
  const HANDLE file = CreateFileW(Wide(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Failed();
  DWORD written = 0;
  bool ok =
      WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) || Failed();
  if (ok && written != text.size()) ok = FailedWith(ERROR_HANDLE_DISK_FULL);
  if (ok && !FlushFileBuffers(file)) ok = Failed();
  if (!CloseHandle(file) && ok) ok = Failed();
  ok = ok && Move(temporary, path);
  if (!ok) DeleteFileW(Wide(temporary).c_str());
  return ok;
}

bool MakeWritable(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Failed();
  if ((attributes & FILE_ATTRIBUTE_READONLY) == 0) return true;
  return SetFileAttributesW(Wide(path).c_str(), attributes & ~FILE_ATTRIBUTE_READONLY) || Failed();
}

namespace {

std::wstring ProgramFile() {
  std::vector<wchar_t> buffer(32768);
  const DWORD length =
      GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  if (length == 0 || length >= buffer.size()) return std::wstring();
  return std::wstring(buffer.data(), length);
}

}  // namespace

bool IsRunningProgram(const std::string& path) {
  const std::wstring program = ProgramFile();
  return !program.empty() && SameEntry(path, text::Narrow(program));
}

bool MoveAside(const std::string& path, const std::string& fallback) {
  // A running program's file may be renamed though not removed. In the temporary folder it
  // leaves the game folder as the kit's own aiconfig would; the system's clean-up of that
  // folder removes it later.
  wchar_t temporary[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
  if (length > 0 && length <= MAX_PATH) {
    const std::wstring aside = std::wstring(temporary, length) + L"aiconfig-replaced-" +
                               std::to_wstring(GetCurrentProcessId()) + L"-" +
                               std::to_wstring(GetTickCount()) + L".exe";
    if (MoveFileExW(Wide(path).c_str(), aside.c_str(), 0)) return true;
  }
  // Another disk: beside the record, where the next run removes it.
  return MoveFileExW(Wide(path).c_str(), Wide(fallback).c_str(), MOVEFILE_REPLACE_EXISTING) ||
         Failed();
}

unsigned long ProcessId() { return GetCurrentProcessId(); }

Lock::Result Lock::Take(const std::string& path, const std::string& holder, std::string& other) {
  Release();
  // Held open without sharing but for reading (so that another run can name this one), and
  // removed by the system when its handle closes, however the process ends.
  const HANDLE file =
      CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) {
      FailedWith(error);
      return kFailed;
    }
    const HANDLE held = CreateFileW(Wide(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE && error == ERROR_ACCESS_DENIED) {
      FailedWith(error);  // not a lock of another run: the user may not write there
      return kFailed;
    }
    if (held != INVALID_HANDLE_VALUE) {
      char text[201];
      DWORD got = 0;
      if (ReadFile(held, text, sizeof(text) - 1, &got, nullptr)) other.assign(text, got);
      CloseHandle(held);
    }
    return kHeldByAnother;
  }
  const std::string line = holder.substr(0, 200);
  DWORD written = 0;
  if (!SetEndOfFile(file) ||
      !WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr)) {
    Failed();
    CloseHandle(file);
    return kFailed;
  }
  path_ = path;
  handle_ = static_cast<long long>(reinterpret_cast<intptr_t>(file));
  return kTaken;
}

void Lock::Release() {
  if (handle_ < 0) return;
  CloseHandle(reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle_)));
  handle_ = -1;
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
  const unsigned long code = saved_error;
  const std::string name = SystemErrorName(code);
  return "error " + std::to_string(code) + (name.empty() ? "" : " (" + name + ")");
}

}  // namespace install_files
