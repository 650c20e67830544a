#include <direct.h>
#include <windows.h>

#include <vector>

#include "ai_settings.h"
#include "files.h"
#include "settings_platform.h"
#include "text.h"

namespace files {

void OpenForReading(const std::string& path, bool binary, std::ifstream& in) {
  const std::wstring wide = text::Widen(path);
  in.open(wide.c_str(), binary ? std::ios::in | std::ios::binary : std::ios::in);
}

bool IsDirectory(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(text::Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool Exists(const std::string& path) {
  return GetFileAttributesW(text::Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsWritableFolder(const std::string& path) {
  if (!IsDirectory(path)) return false;
  // Opening the folder itself asks the system's access check for the rights a save uses (add a
  // file, remove one) without making anything.
  const HANDLE folder = CreateFileW(text::Widen(path).c_str(), FILE_ADD_FILE | FILE_DELETE_CHILD,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return false;
  CloseHandle(folder);
  return true;
}

bool IsWritableFile(const std::string& path) {
  const std::wstring wide = text::Widen(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return false;
  // Opening for writing without truncating, as the settings code's own test does.
  const HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

namespace {

// The name in the ANSI code page when every character maps back unchanged; else empty.
std::string Ansi(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  BOOL lossy = FALSE;
  const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, nullptr, 0,
                                       nullptr, &lossy);
  if (size <= 0 || lossy) return std::string();
  std::string narrow(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, &narrow[0], size, nullptr,
                      &lossy);
  narrow.resize(static_cast<std::size_t>(size - 1));
  return lossy ? std::string() : narrow;
}

std::wstring BaseName(const std::wstring& path) {
  const std::wstring::size_type slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

unsigned long ReadError(const std::string& path) {
  const HANDLE file =
      CreateFileW(text::Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  CloseHandle(file);
  return 0;
}

std::string ErrorText(unsigned long error) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string words;
  if (length > 0 && buffer != nullptr) words = text::Narrow(std::wstring(buffer, length));
  if (buffer != nullptr) LocalFree(buffer);
  // The system's sentence ends in a full stop and a line end; the number follows it here.
  while (!words.empty() && (words.back() == '\r' || words.back() == '\n' || words.back() == ' ' ||
                            words.back() == '.')) {
    words.pop_back();
  }
  if (words.empty()) words = "system error";
  return words + " (error " + std::to_string(error) + ")";
}

bool SaveSettings(const std::string& path, SaveFailure& failure) {
  const std::wstring wide = text::Widen(path);
  const std::wstring folder = text::Widen(FolderOf(path));
  std::wstring base = BaseName(wide);
  std::string narrow = Ansi(base);
  if (narrow.empty()) {
    // A name outside the code page: its short name, when the volume keeps them.
    std::vector<wchar_t> short_name(32768);
    const DWORD length =
        GetShortPathNameW(wide.c_str(), short_name.data(), static_cast<DWORD>(short_name.size()));
    if (length > 0 && length < short_name.size()) {
      narrow = Ansi(BaseName(std::wstring(short_name.data(), length)));
    }
  }
  wchar_t previous[MAX_PATH * 4];
  const bool have_previous = _wgetcwd(previous, sizeof(previous) / sizeof(previous[0])) != nullptr;
  failure = SaveFailure();
  if (narrow.empty() || _wchdir(folder.c_str()) != 0) {
    // The folder cannot be entered (it is missing), or the name has no form the settings code
    // can open: no file for the new text can be made, as the settings code would put it.
    failure.step = SaveStep::kTemporaryFile;
    failure.system_error = narrow.empty() ? ERROR_INVALID_NAME : GetLastError();
    ReportError(kSaveError);
    return false;
  }
  const bool saved = SaveSettingsFile(narrow.c_str());
  failure = LastSaveFailure();
  if (have_previous) _wchdir(previous);
  return saved;
}

}  // namespace files
