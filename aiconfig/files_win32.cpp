/*
 * Inspects, opens and lists files through the wide Windows calls, copies standard input to disk
 * and runs saves. Inspect sorts a path into a FileState, and InputFile::Open relies on it before
 * attaching a buffer to the stream. Two things reach the whole process: the list of temporary
 * files, which are deleted at exit, and the working folder, which SaveSettings changes while the
 * settings code runs.
 */
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "ai_settings.h"
#include "base/text.h"
#include "files.h"
#include "settings_platform.h"

namespace files {

namespace {

// A sharing violation counts as denied, since the file is there but another process holds it in a
// way that shuts this open out. A number without a case becomes kError.
FileState FromError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
      return FileState::kMissing;
    case ERROR_CANT_RESOLVE_FILENAME:
      return FileState::kLoop;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return FileState::kDenied;
    default:
      return FileState::kError;
  }
}

// The file's kind once opened: only a disk file is a file (not a console, a pipe, a printer port).
FileState OpenedState(const std::wstring& wide, std::uint64_t& size) {
  // Sharing read, write and delete lets the open succeed beside programs that use the file in
  // these ways. size keeps its old value unless a disk file's length could be had.
  const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FromError(GetLastError());
  FileState state = GetFileType(file) == FILE_TYPE_DISK ? FileState::kFile : FileState::kNotAFile;
  LARGE_INTEGER bytes;
  if (state == FileState::kFile && GetFileSizeEx(file, &bytes)) {
    size = static_cast<std::uint64_t>(bytes.QuadPart);
  }
  CloseHandle(file);
  return state;
}

std::vector<std::wstring>& TemporaryFiles() {
  static std::vector<std::wstring> names;
  return names;
}

void RemoveTemporaryFiles() {
  for (const std::wstring& name : TemporaryFiles()) DeleteFileW(name.c_str());
}

}  // namespace

FileState Inspect(const std::string& named) {
  const std::string& path = Resolved(named);
  const std::wstring wide = text::Widen(path);
  // Attributes come first because CreateFileW without FILE_FLAG_BACKUP_SEMANTICS refuses a folder
  // with an access error, which would come out as kDenied instead of kFolder.
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return FromError(GetLastError());
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FileState::kFolder;
  std::uint64_t size = 0;
  return OpenedState(wide, size);
}

InputFile::InputFile() : std::istream(nullptr) { setstate(std::ios::failbit); }
InputFile::~InputFile() = default;

FileState InputFile::Open(const std::string& named, bool binary) {
  const std::string& path = Resolved(named);
  state_ = Inspect(path);
  if (state_ != FileState::kFile) return state_;
  const std::wstring wide = text::Widen(path);
  if (OpenedState(wide, size_) != FileState::kFile) return state_ = FileState::kNotAFile;
  std::unique_ptr<std::filebuf> buffer(new std::filebuf);
  if (buffer->open(wide.c_str(), binary ? std::ios::in | std::ios::binary : std::ios::in) ==
      nullptr) {
    return state_ = FileState::kError;
  }
  buffer_.reset(buffer.release());
  rdbuf(buffer_.get());
  clear();
  return state_;
}

bool IsStandardInput(const std::string& path) { return path == "-"; }

std::string CopyStandardInput(std::string& problem) {
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  // GetTempPathW returns the length it needs when the buffer is too small, so a result above
  // MAX_PATH means folder was not filled. GetTempFileNameW with the number 0 also creates the
  // file, which reserves the name.
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"aic", 0, name) == 0) {
    problem = "cannot make a temporary file for standard input";
    return std::string();
  }
  // Exit handlers and the destruction of static objects run in reverse order. The call to
  // TemporaryFiles() builds the list before the handler is registered, so RemoveTemporaryFiles
  // runs while the list still exists. The name goes in before any copying, so a copy that fails
  // half way is deleted at exit too.
  if (TemporaryFiles().empty()) std::atexit(RemoveTemporaryFiles);
  TemporaryFiles().push_back(name);
  FILE* out = _wfopen(name, L"wb");
  if (out == nullptr) {
    problem = "cannot make a temporary file for standard input";
    return std::string();
  }
  // In text mode the runtime would turn CR LF into LF and take a Ctrl-Z byte as the end of input.
  _setmode(_fileno(stdin), _O_BINARY);
  char block[1 << 16];
  std::uint64_t total = 0;
  bool written = true;
  for (;;) {
    const std::size_t got = std::fread(block, 1, sizeof(block), stdin);
    if (got == 0) break;
    total += got;
    if (total > kStandardInputLimit) {
      std::fclose(out);
      problem = "standard input is longer than " + std::to_string(kStandardInputLimit >> 20) +
                " MB, more than any settings file";
      return std::string();
    }
    // After a failed write the loop reads on without writing, so input that is too long or
    // unreadable is still reported as that.
    written = written && std::fwrite(block, 1, got, out) == got;
  }
  const bool read_failed = std::ferror(stdin) != 0;
  // fclose stands first so that it runs whatever the other tests say; it also flushes the last
  // bytes, so a full disk may show only here.
  if (std::fclose(out) != 0 || !written || read_failed) {
    problem = read_failed ? "cannot read standard input"
                          : "cannot copy standard input into a temporary file";
    return std::string();
  }
  return text::Narrow(name);
}

bool IsDirectory(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(text::Widen(path).c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would pass
  // as a folder.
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

bool IsMarkedReadOnly(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(text::Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

bool ListFolder(const std::string& folder, std::size_t limit, std::vector<std::string>& names) {
  WIN32_FIND_DATAW data;
  const HANDLE search = FindFirstFileW(text::Widen(Join(folder, "*")).c_str(), &data);
  // No match at all, as in an empty drive root, which has no . or .. entries, is a success with no
  // names.
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    const std::string name = text::Narrow(data.cFileName);
    if (name == "." || name == "..") continue;
    // Entries already in names count towards limit. A cut list still returns true, so a caller
    // that must notice the cut asks for one name more than it wants, as LookInLibrary does.
    if (names.size() >= limit) break;
    names.push_back(name);
  } while (FindNextFileW(search, &data));
  FindClose(search);
  return true;
}

long long SecondsSinceWritten(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(text::Widen(path).c_str(), GetFileExInfoStandard, &data)) return -1;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const auto ticks = [](const FILETIME& t) {
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  const unsigned long long written = ticks(data.ftLastWriteTime), current = ticks(now);
  // A FILETIME counts steps of 100 nanoseconds, 10000000 to the second, so a difference of
  // 25000000 gives 2. A write time ahead of the clock gives 0, which keeps the unsigned
  // subtraction from wrapping and leaves -1 to mean failure.
  return current >= written ? static_cast<long long>((current - written) / 10000000ull) : 0;
}

namespace {

// The name in the ANSI code page when every character maps back unchanged; else empty.
std::string Ansi(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  BOOL lossy = FALSE;
  // WC_NO_BEST_FIT_CHARS stops the system from swapping a character for a similar one, which would
  // name another file without setting lossy. The length -1 makes size count the closing null:
  // "abc" gives 4, and the resize below cuts it to 3.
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

std::string FullPath(const std::string& path) {
  const std::wstring wide = text::Widen(path);
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0 || size > 32768) return std::string();
  std::vector<wchar_t> full(size + 1);
  // The first call counts the closing null, the second does not: C:\a gives 5, then 4. A length
  // above size means the answer grew between the calls.
  const DWORD length = GetFullPathNameW(wide.c_str(), size + 1, full.data(), nullptr);
  if (length == 0 || length > size) return std::string();
  return text::Narrow(std::wstring(full.data(), length));
}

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
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
  // through the cast pointer, so LocalFree must release it. FORMAT_MESSAGE_IGNORE_INSERTS leaves
  // marks such as %1 alone, as no arguments are passed for them.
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

// Entering the file's folder means that only the base name has to fit the code page. The names are
// worked out before _wchdir, since a relative path would mean something else afterwards. The
// working folder belongs to the whole process, so relative paths used by other threads are
// affected during the save.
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
    // GetShortPathNameW returns 0 for a file that does not exist, and the needed size when the
    // buffer is too small; narrow stays empty in both cases.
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
