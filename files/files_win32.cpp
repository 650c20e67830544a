#include "shared_win32.h"

namespace files {

std::string Narrow(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) {
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &utf8[0], size,
                        nullptr, nullptr);
  }
  return utf8;
}

namespace {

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

Entry Inspect(const std::string& path) {
  Entry entry;
  const std::wstring wide = Widen(path);
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) return entry;
  const DWORD attributes = data.dwFileAttributes;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    entry.kind = Kind::kLink;
  } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    entry.kind = Kind::kFolder;
  } else if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
    entry.kind = Kind::kOther;
  } else {
    // A plain file by its attributes; Wine's view of a Unix link to a file too, which only the
    // handle's final path tells (one open, and no more for a name without a link on the way).
    const HANDLE file = OpenItself(wide);
    const bool elsewhere = file != INVALID_HANDLE_VALUE && OpenedElsewhere(file, wide);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    entry.kind = elsewhere ? Kind::kLink : Kind::kFile;
    if (!elsewhere) {
      entry.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
  }
  return entry;
}

Itself IsTheFileItself(const std::string& path) {
  const std::wstring wide = Widen(path);
  const HANDLE file = OpenItself(wide);
  if (file == INVALID_HANDLE_VALUE) {
    return GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES ? Itself::kMissing
                                                                       : Itself::kOther;
  }
  BY_HANDLE_FILE_INFORMATION info = {};
  Itself answer = Itself::kOther;
  if (GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info)) {
    const DWORD attributes = info.dwFileAttributes;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || OpenedElsewhere(file, wide)) {
      answer = Itself::kLink;
    } else if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0) {
      answer = info.nNumberOfLinks > 1 ? Itself::kSeveralNames : Itself::kYes;
    }
  }
  CloseHandle(file);
  return answer;
}

Entry InspectFollowing(const std::string& path) {
  Entry entry = Inspect(path);
  if (!entry.is_link()) return entry;
  // Opening the path follows the link to what it leads to.
  const HANDLE handle =
      CreateFileW(Widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Entry();
  BY_HANDLE_FILE_INFORMATION info = {};
  const BOOL ok = GetFileInformationByHandle(handle, &info);
  CloseHandle(handle);
  if (!ok) return Entry();
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    entry.kind = Kind::kFolder;
  } else {
    entry.kind = Kind::kFile;
    entry.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  }
  return entry;
}

bool SameEntry(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION info[2] = {};
  const std::string paths[2] = {a, b};
  for (int i = 0; i < 2; ++i) {
    const HANDLE handle = CreateFileW(Widen(paths[i]).c_str(), 0,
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

FileState ReadState(const std::string& named) {
  const std::string& path = Resolved(named);
  const std::wstring wide = Widen(path);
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
  state_ = ReadState(path);
  if (state_ != FileState::kFile) return state_;
  const std::wstring wide = Widen(path);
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
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"aic", 0, name) == 0) {
    problem = "cannot make a temporary file for standard input";
    return std::string();
  }
  if (TemporaryFiles().empty()) std::atexit(RemoveTemporaryFiles);
  TemporaryFiles().push_back(name);
  FILE* out = _wfopen(name, L"wb");
  if (out == nullptr) {
    problem = "cannot make a temporary file for standard input";
    return std::string();
  }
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
    written = written && std::fwrite(block, 1, got, out) == got;
  }
  const bool read_failed = std::ferror(stdin) != 0;
  if (std::fclose(out) != 0 || !written || read_failed) {
    problem = read_failed ? "cannot read standard input"
                          : "cannot copy standard input into a temporary file";
    return std::string();
  }
  return Narrow(name);
}

bool IsDirectory(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool Exists(const std::string& path) {
  return GetFileAttributesW(Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsWritableFolder(const std::string& path) {
  if (!IsDirectory(path)) return FailedWith(ERROR_DIRECTORY);
  // Opening the folder itself asks the system's access check for the rights a save uses (add a
  // file, remove one) without making anything.
  const HANDLE folder = CreateFileW(Widen(path).c_str(), FILE_ADD_FILE | FILE_DELETE_CHILD,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return Failed();
  CloseHandle(folder);
  return true;
}

bool IsMarkedReadOnly(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

bool ForEachName(const std::string& folder, const std::function<bool(const std::string&)>& visit) {
  WIN32_FIND_DATAW data;
  const HANDLE search =
      FindFirstFileW(Widen(Join(folder.empty() ? "." : folder, "*")).c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND || Failed();
  do {
    const std::string name = Narrow(data.cFileName);
    if (name == "." || name == "..") continue;
    if (!visit(name)) break;
  } while (FindNextFileW(search, &data));
  FindClose(search);
  return true;
}

long long SecondsSinceWritten(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data)) return -1;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const auto ticks = [](const FILETIME& t) {
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  const unsigned long long written = ticks(data.ftLastWriteTime), current = ticks(now);
  return current >= written ? static_cast<long long>((current - written) / 10000000ull) : 0;
}

std::string FullPath(const std::string& path) { return Narrow(FullPathOf(Widen(path))); }

unsigned long ReadError(const std::string& path) {
  const HANDLE file =
      CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  CloseHandle(file);
  return 0;
}

std::string ErrorText(unsigned long error) {
  // The kit's own refusal, in the same words on every system (Wine has none for the number).
  if (error == kLeadsToAnotherFile) {
    return "it is a link to a file elsewhere, which Wine shows as a plain file: removing or "
           "moving it would change that file (error " +
           std::to_string(error) + ")";
  }
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string words;
  if (length > 0 && buffer != nullptr) words = Narrow(std::wstring(buffer, length));
  if (buffer != nullptr) LocalFree(buffer);
  // The system's sentence ends in a full stop and a line end; the number follows it here.
  while (!words.empty() && (words.back() == '\r' || words.back() == '\n' || words.back() == ' ' ||
                            words.back() == '.')) {
    words.pop_back();
  }
  if (words.empty()) words = "system error";
  return words + " (error " + std::to_string(error) + ")";
}

Cause CauseOf(unsigned long error) {
  switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return Cause::kInUse;
    case ERROR_WRITE_PROTECT:
    case ERROR_NOT_READY:
      return Cause::kReadOnlyDisk;
    case ERROR_ACCESS_DENIED:
      return Cause::kNoRights;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return Cause::kDiskFull;
    default:
      return Cause::kOther;
  }
}

namespace {

// Removes a file whatever its read-only mark: the clean-up after a failed copy.
void RemoveAnyway(const std::wstring& path) {
  if (LeadsToAnotherFile(path)) return;  // no longer the copy's own file
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  WhileInUse(path, [&] { return DeleteFileW(path.c_str()) != 0; });
}

// The attributes a copy takes over from its source: not the read-only mark (the kit's copies
// stay replaceable and removable, even from a kit unpacked from a read-only medium).
const DWORD kCopiedAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Copies the open source into the new target, both handles this process's own; the reason is kept.
bool CopyBytes(HANDLE in, HANDLE out, const Pieces& seen) {
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(in, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
      return Failed();
    }
    if (got == 0) return true;
    if (seen) seen(buffer.data(), got);
    for (DWORD done = 0; done < got;) {
      DWORD put = 0;
      if (!WriteFile(out, buffer.data() + done, got - done, &put, nullptr)) return Failed();
      if (put == 0) return FailedWith(ERROR_HANDLE_DISK_FULL);
      done += put;
    }
  }
}

}  // namespace

bool Copy(const std::string& from, const std::string& to, const Pieces& seen) {
  const std::wstring source = Widen(from);
  const std::wstring target = Widen(to);
  // The source shared every way, so that a scanner or the game holding it changes nothing.
  HANDLE in = INVALID_HANDLE_VALUE;
  if (!WhileInUse(source, [&] {
        in = CreateFileW(source.c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        return in != INVALID_HANDLE_VALUE;
      })) {
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info = {};
  if (!GetFileInformationByHandle(in, &info) || GetFileType(in) != FILE_TYPE_DISK ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    const DWORD error = GetLastError() != 0 ? GetLastError() : ERROR_INVALID_PARAMETER;
    CloseHandle(in);
    return FailedWith(error);
  }
  // Opened through a link (a reparse point followed, or Wine's view of a Unix link): refused, as
  // natively.
  if (OpenedElsewhere(in, source)) {
    CloseHandle(in);
    return FailedWith(kLeadsToAnotherFile);
  }
  const DWORD kept = info.dwFileAttributes & kCopiedAttributes;
  // Others may read the new file meanwhile (a scanner does), not change it.
  const HANDLE out = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                 CREATE_NEW, kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    Failed();
    CloseHandle(in);
    return false;
  }
  // The time of the last write goes with the bytes, as the system's own copy keeps it; the new
  // file is flushed through the handle that wrote it.
  bool ok = CopyBytes(in, out, seen) &&
            (SetFileTime(out, nullptr, nullptr, &info.ftLastWriteTime) || Failed()) &&
            (FlushFileBuffers(out) || Failed());
  CloseHandle(in);
  if (!CloseHandle(out) && ok) ok = Failed();
  if (!ok) {
    const DWORD error = g_saved_error;
    RemoveAnyway(target);  // a copy that failed partway (a full disk) leaves nothing
    g_saved_error = error;
  }
  return ok;
}

bool Move(const std::string& from, const std::string& to) {
  const std::wstring source = Widen(from);
  const std::wstring target = Widen(to);
  // A link at the target is replaced itself (Wine's rename too); one at the source would move
  // what it leads to.
  if (!ChangeableByName(source)) return false;
  return WhileInUse(source, [&] {
    return MoveFileExW(source.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  });
}

bool MoveNew(const std::string& from, const std::string& to) {
  const std::wstring source = Widen(from);
  const std::wstring target = Widen(to);
  if (!ChangeableByName(source)) return false;
  // Without "replace existing", the rename fails when anything is at the target.
  return WhileInUse(source, [&] {
    return MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
  });
}

bool MakeFolder(const std::string& path) {
  return CreateDirectoryW(Widen(path).c_str(), nullptr) || Failed();
}

bool RemoveEmptyFolder(const std::string& path) {
  const std::wstring wide = Widen(path);
  return WhileInUse(wide, [&] { return RemoveDirectoryW(wide.c_str()) != 0; });
}

bool RemoveFile(const std::string& path) {
  const std::wstring wide = Widen(path);
  if (!ChangeableByName(wide)) return false;
  return WhileInUse(wide, [&] { return DeleteFileW(wide.c_str()) != 0; });
}

bool MakeWritable(const std::string& path) {
  const std::wstring wide = Widen(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Failed();
  if ((attributes & FILE_ATTRIBUTE_READONLY) == 0) return true;
  if (!ChangeableByName(wide)) return false;
  return SetFileAttributesW(wide.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY) || Failed();
}

long long FreeBytes(const std::string& folder) {
  // A quota of this user's counts: the bytes free to the caller.
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceExW(Widen(folder).c_str(), &available, nullptr, nullptr)) return -1;
  return static_cast<long long>(available.QuadPart);
}

bool HeldOpen(const std::string& path) {
  // A loaded library, or a file another program opened without sharing its writing or its
  // deletion, cannot be opened for writing and deletion: the system answers with a sharing
  // violation. Opening changes nothing in the file. A scanner lets go in a moment; a running
  // game does not.
  const std::wstring wide = Widen(path);
  const bool free = WhileInUse(
      wide,
      [&] {
        const HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE | DELETE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        CloseHandle(file);
        return true;
      },
      false);
  if (free) return false;
  const DWORD error = g_saved_error;
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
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
  return !program.empty() && SameEntry(path, Narrow(program));
}

bool MoveAside(const std::string& path, const std::string& fallback) {
  // A running program's file may be renamed though not removed. In the temporary folder it
  // leaves the game folder as the kit's own aiconfig would; the system's clean-up of that
  // folder removes it later.
  if (!ChangeableByName(Widen(path))) return false;
  wchar_t temporary[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
  if (length > 0 && length <= MAX_PATH) {
    const std::wstring aside = std::wstring(temporary, length) + L"aiconfig-replaced-" +
                               std::to_wstring(GetCurrentProcessId()) + L"-" +
                               std::to_wstring(GetTickCount()) + L".exe";
    if (MoveFileExW(Widen(path).c_str(), aside.c_str(), 0)) return true;
  }
  // Another disk: beside the record, where the next run removes it.
  return MoveFileExW(Widen(path).c_str(), Widen(fallback).c_str(), MOVEFILE_REPLACE_EXISTING) ||
         Failed();
}

namespace {

// "aiconfig-replaced-PID-TICKS.exe", as MoveAside names a copy: nothing else is taken for one.
bool IsMovedAsideName(const std::string& name) {
  const std::string start = "aiconfig-replaced-", end = ".exe";
  if (name.size() <= start.size() + end.size() || name.compare(0, start.size(), start) != 0 ||
      name.compare(name.size() - end.size(), end.size(), end) != 0) {
    return false;
  }
  const std::string numbers = name.substr(start.size(), name.size() - start.size() - end.size());
  const std::size_t dash = numbers.find('-');
  if (dash == 0 || dash == std::string::npos || dash + 1 == numbers.size()) return false;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i != dash && (numbers[i] < '0' || numbers[i] > '9')) return false;
  }
  return true;
}

}  // namespace

void RemoveMovedAsideCopies() {
  wchar_t temporary[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
  if (length == 0 || length > MAX_PATH) return;
  const std::string folder = Narrow(std::wstring(temporary, length));
  std::vector<std::string> copies;
  std::size_t looked = 0;
  // A temporary folder can hold very many files: a bounded look, again at the next run.
  ForEachName(folder, [&](const std::string& name) {
    if (IsMovedAsideName(name) && copies.size() < kMaxMovedAsideCopies) copies.push_back(name);
    return ++looked < kMaxMovedAsideLook;
  });
  for (const std::string& name : copies) {
    const std::string path = Join(folder, name);
    // Only a plain file of that one name: a copy still running, a folder, a link (Wine's view of
    // a Unix one too) or another file's second name stays.
    if (IsTheFileItself(path) == Itself::kYes) RemoveFile(path);
  }
}

// ---- Locking ----

namespace {

// What is at a lock's place when it is no lock file, "" when it may be one.
const char* NotALock(DWORD attributes, DWORD links) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return "is a link";
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "is a folder";
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return "is a device";
  if (links > 1) return "is a file with more than one name (a hard link)";
  return "";
}

// Looks at what is at a lock's place without following a link or changing anything: what it is
// when no lock file (kind), else its text (at most 200 bytes; more is no lock's). False when
// nothing is there or it cannot be opened at all.
bool LookAtLock(const std::wstring& path, std::string& kind, std::string& text) {
  const HANDLE file = CreateFileW(
      path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // Held by a run, or not to be read by this user: the lock's own open tells. Anything else
    // that is there but cannot be opened as a file (a pipe, a folder) is no lock.
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || error == ERROR_SHARING_VIOLATION ||
        error == ERROR_ACCESS_DENIED) {
      return false;
    }
    kind = NotALock(attributes, 1);
    if (kind.empty()) kind = "is not a plain file (a pipe or a device)";
    return true;
  }
  BY_HANDLE_FILE_INFORMATION info = {};
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info)) {
    kind = "is not a plain file (a pipe or a device)";
  } else {
    kind = NotALock(info.dwFileAttributes, info.nNumberOfLinks);
    // Wine's view of a Unix link: the open below would remove the file it leads to at its end.
    if (kind.empty() && OpenedElsewhere(file, path)) kind = "is a link";
    if (kind.empty() && (info.nFileSizeHigh != 0 || info.nFileSizeLow > 200)) {
      kind = "is not a lock file of this program's (it holds other text)";
    }
  }
  char bytes[201];
  DWORD got = 0;
  if (kind.empty() && ReadFile(file, bytes, sizeof(bytes) - 1, &got, nullptr)) {
    text.assign(bytes, got);
  }
  CloseHandle(file);
  return true;
}

}  // namespace

Lock::Result Lock::Take(const std::string& path, const std::string& holder, std::string& other) {
  Release();
  const std::wstring wide = Widen(path);
  // A lock file of a run begins with the first word of every holder line ("aiconfig").
  const std::string own_word = holder.substr(0, holder.find(' ') + 1);
  // First a look that changes nothing: the lock below is removed when its handle closes, so it is
  // opened only on the kit's own file (or none).
  std::string kind, text;
  if (LookAtLock(wide, kind, text)) {
    if (kind.empty() && !text.empty() && text.compare(0, own_word.size(), own_word) != 0) {
      kind = "is not a lock file of this program's (it holds other text)";
    }
    if (!kind.empty()) {
      other = kind;
      return kNotALock;
    }
  }
  // Held open without sharing but for reading (so that another run can name this one), and
  // removed by the system when its handle closes, however the process ends. A reparse point is
  // opened as itself, never followed.
  const HANDLE file = CreateFileW(
      wide.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) {
      FailedWith(error);
      return kFailed;
    }
    const HANDLE held = CreateFileW(wide.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (held == INVALID_HANDLE_VALUE && error == ERROR_ACCESS_DENIED) {
      FailedWith(error);  // not a lock of another run: the user may not write there
      return kFailed;
    }
    if (held != INVALID_HANDLE_VALUE) {
      char line[201];
      DWORD got = 0;
      if (ReadFile(held, line, sizeof(line) - 1, &got, nullptr)) other.assign(line, got);
      CloseHandle(held);
    }
    return kHeldByAnother;
  }
  // What was opened is looked at again: a name that changed hands since the look is let go (its
  // handle's deletion removes only that name, never what a reparse point leads to), never
  // written. Under Wine a Unix link put there in that moment is not the look's: the deletion at
  // the handle's close, which cannot be taken back, takes the file it leads to.
  BY_HANDLE_FILE_INFORMATION info = {};
  const char* opened = GetFileInformationByHandle(file, &info)
                           ? NotALock(info.dwFileAttributes, info.nNumberOfLinks)
                           : "cannot be looked at";
  if (*opened == '\0' && OpenedElsewhere(file, wide)) opened = "is a link";
  if (*opened != '\0') {
    other = opened;
    CloseHandle(file);
    return kNotALock;
  }
  const std::string line = holder.substr(0, 200);
  DWORD written = 0;
  if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
      !SetEndOfFile(file) ||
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

// ---- Names ----

std::string ProgramFolder() {
  const std::wstring program = ProgramFile();
  return program.empty() ? "." : FolderOf(Narrow(program));
}

unsigned long ProcessId() { return GetCurrentProcessId(); }

}  // namespace files
