// What a save calls, apart from the rest of the file layer (files_win32.cpp), so that the editor,
// which only saves, links this object alone.
#include "shared_win32.h"

namespace files {

std::wstring Widen(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0) {
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], size);
  }
  return wide;
}

DWORD g_saved_error = 0;

unsigned long LastErrorNumber() { return g_saved_error; }

// ---- Where a name leads ----

namespace {

using FinalPathCall = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);

// GetFinalPathNameByHandleW, looked up once: Windows XP lacks it (and has no links to files).
FinalPathCall FinalPathFunction() {
  static const FinalPathCall call = reinterpret_cast<FinalPathCall>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetFinalPathNameByHandleW")));
  return call;
}

// A path without the system's long form and without a separator at its end: \\?\C:\x as C:\x,
// \\?\UNC\server\share\x as \\server\share\x, C:\ as C:.
std::wstring Unprefixed(std::wstring path) {
  if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) {
    path = L"\\\\" + path.substr(8);
  } else if (path.compare(0, 4, L"\\\\?\\") == 0) {
    path = path.substr(4);
  }
  while (path.size() > 1 && path.back() == L'\\') path.pop_back();
  return path;
}

// The final path of an open handle, unprefixed: each part's name as the disk holds it, every link
// on the way resolved (Wine: the Unix path's real one, given by its drive). Empty when the system
// cannot tell.
std::wstring FinalPathOf(HANDLE handle) {
  const FinalPathCall call = FinalPathFunction();
  if (call == nullptr) return std::wstring();
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  for (int tries = 0; tries < 2; ++tries) {
    // FILE_NAME_NORMALIZED | VOLUME_NAME_DOS: both are 0, the call's default.
    const DWORD length = call(handle, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
    if (length == 0 || length > 32768) return std::wstring();
    if (length < buffer.size()) return Unprefixed(std::wstring(buffer.data(), length));
    buffer.resize(length + 1);  // the size it asked for
  }
  return std::wstring();
}

// True when both names are the same in any letter case (as the file systems of Windows compare
// them, letter by letter; no language's rules).
bool SameIgnoringCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  std::wstring upper_a(a), upper_b(b);
  const int size = static_cast<int>(a.size());
  LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, a.data(), size, &upper_a[0], size);
  LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, b.data(), size, &upper_b[0], size);
  return upper_a == upper_b;
}

}  // namespace

std::wstring FullPathOf(const std::wstring& path) {
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0 || size > 32768) return std::wstring();
  std::vector<wchar_t> full(size + 1);
  const DWORD length = GetFullPathNameW(path.c_str(), size + 1, full.data(), nullptr);
  if (length == 0 || length > size) return std::wstring();
  return std::wstring(full.data(), length);
}

HANDLE OpenItself(const std::wstring& path) {
  return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool OpenedElsewhere(HANDLE file, const std::wstring& path) {
  const std::wstring final_path = FinalPathOf(file);
  const std::wstring full = FullPathOf(path);
  if (final_path.empty() || full.empty()) return false;
  const std::wstring opened = Unprefixed(full);
  // The common case, and the cheap one: no link on the way, the names as the disk holds them.
  if (final_path == opened) return false;
  const std::size_t final_end = final_path.rfind(L'\\'), opened_end = full.rfind(L'\\');
  if (final_end == std::wstring::npos || opened_end == std::wstring::npos) return false;
  const std::wstring final_folder = final_path.substr(0, final_end);
  const std::wstring final_name = final_path.substr(final_end + 1);
  const std::wstring opened_name = full.substr(opened_end + 1);
  // The folder: a link to a folder on the way (the game's Core elsewhere, a junction, a mapped
  // drive, Wine's \\?\unix\ form) changes the path, not the folder the file lies in.
  if (final_folder != Unprefixed(full.substr(0, opened_end))) {
    const HANDLE folder = CreateFileW(full.substr(0, opened_end + 1).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return true;  // not to be confirmed: not the file itself
    const std::wstring folder_final = FinalPathOf(folder);
    CloseHandle(folder);
    if (folder_final != final_folder) return true;
  }
  if (final_name == opened_name) return false;
  // The name: the folder's entry of that name (found in any letter case, by its long or short
  // name) must be the one the handle holds. A link's entry is the link's own name.
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileW(full.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return true;
  FindClose(search);
  return final_name != entry.cFileName ||
         !(SameIgnoringCase(opened_name, entry.cFileName) ||
           SameIgnoringCase(opened_name, entry.cAlternateFileName));
}

bool LeadsToAnotherFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes &
       (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0) {
    return false;
  }
  const HANDLE file = OpenItself(path);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool elsewhere = OpenedElsewhere(file, path);
  CloseHandle(file);
  return elsewhere;
}

bool ChangeableByName(const std::wstring& path) {
  return !LeadsToAnotherFile(path) || FailedWith(kLeadsToAnotherFile);
}

bool IsWritableFile(const std::string& path) {
  const std::wstring wide = Widen(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  // Windows refuses to replace a read-only file; Wine's rename would not, so ask ourselves.
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return FailedWith(ERROR_ACCESS_DENIED);
  // Opening for writing without truncating tells whether access rights or another program's
  // sharing mode would let us write it. Another editor replacing the file holds it without
  // sharing for a moment only: that is waited out like a replace. A denied access is the answer
  // at once (the read-only mark was asked above; rights do not change in a moment).
  return WhileInUse(
      wide,
      [&] {
        const HANDLE file =
            CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        CloseHandle(file);
        return true;
      },
      false);
}

// ---- Writing ----

namespace {

unsigned g_name_count = 0;

// The attributes a player may have set on a file that a new file can take over.
const DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                              FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Gives the new file the old one's attributes and access rules (its discretionary access list),
// as ReplaceFileW would. What cannot be carried over (no right to read or set the access list)
// is left as the folder gives it, as ReplaceFileW does with REPLACEFILE_IGNORE_MERGE_ERRORS.
void CarryOver(const std::wstring& old_file, DWORD old_attributes, const std::wstring& new_file) {
  const DWORD kept = old_attributes & kKeptAttributes;
  SetFileAttributesW(new_file.c_str(), kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL);
  DWORD size = 0;
  GetFileSecurityW(old_file.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &size);
  if (size == 0) return;
  std::vector<char> descriptor(size);
  if (GetFileSecurityW(old_file.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), size,
                       &size)) {
    SetFileSecurityW(new_file.c_str(), DACL_SECURITY_INFORMATION, descriptor.data());
  }
}

// Failures after which both files are as they were and a later try may succeed: another program
// has the file open without sharing its deletion, or is replacing it at this moment.
bool Passing(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
         error == ERROR_LOCK_VIOLATION || error == ERROR_ALREADY_EXISTS ||
         error == ERROR_FILE_EXISTS;
}

// Makes the new file of a replace beside target: at the fixed name, or at the first fresh name of
// this process that is free. INVALID_HANDLE_VALUE, the reason kept, when none could be made.
HANDLE CreateTemporary(const std::string& target, const std::string& fixed, std::wstring& name) {
  if (!fixed.empty()) {
    name = Widen(fixed);
    // Left by a stopped run; a name that leads to another file is not removed through.
    if (!ChangeableByName(name)) return INVALID_HANDLE_VALUE;
    DeleteFileW(name.c_str());
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) Failed();
    return file;
  }
  for (int tries = 0; tries < kTemporaryNameTries; ++tries) {
    // Made as UTF-8 and widened: the wide number formatting would add the C library's wide
    // printing to the editor.
    name = Widen(target + "." + std::to_string(GetCurrentProcessId()) + "-" +
                 std::to_string(g_name_count++) + ".saving");
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    Failed();
    // A file or a folder of that name is there (a folder may answer "access denied").
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS &&
        error != ERROR_ACCESS_DENIED) {
      break;
    }
  }
  return INVALID_HANDLE_VALUE;
}

bool WriteAll(HANDLE file, const std::string& bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const DWORD chunk = static_cast<DWORD>(left < (1u << 30) ? left : (1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, data, chunk, &written, nullptr)) return Failed();
    if (written == 0) return FailedWith(ERROR_HANDLE_DISK_FULL);
    data += written;
    left -= written;
  }
  return true;
}

// Puts source in target's place in one step. ReplaceFileW would keep the attributes too, but it
// is no single step: it moves the old file away before the new one takes its name (its failure
// ERROR_UNABLE_TO_MOVE_REPLACEMENT leaves no file of that name at all), so that another program
// may find no file in between, and two editors replacing at once make each other fail. The old
// file's attributes and access list go to the new file first, and the rename is one step.
bool RenameOver(const std::wstring& source, const std::wstring& target) {
  for (int tries = 0; tries < kBusyTries; ++tries) {
    const DWORD attributes = GetFileAttributesW(target.c_str());
    DWORD flags = MOVEFILE_WRITE_THROUGH;
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      CarryOver(target, attributes, source);
      flags |= MOVEFILE_REPLACE_EXISTING;
    }
    // Without a file to replace, without "replace existing" either: a file that another program
    // puts there in the meantime is replaced, its attributes kept, on the next round.
    if (MoveFileExW(source.c_str(), target.c_str(), flags)) return true;
    const DWORD error = GetLastError();
    if (!Passing(error) || GetFileAttributesW(source.c_str()) == INVALID_FILE_ATTRIBUTES) {
      return FailedWith(error);
    }
    Sleep(kBusyPause);
  }
  return Failed();
}

}  // namespace

ReplaceStep Replace(const std::string& path, const std::string& bytes,
                    const std::string& temporary) {
  const bool fixed = !temporary.empty();
  const std::wstring target = Widen(path);
  std::wstring name;
  const HANDLE file = CreateTemporary(path, temporary, name);
  if (file == INVALID_HANDLE_VALUE) return ReplaceStep::kTemporaryFile;
  ReplaceStep failed = ReplaceStep::kDone;
  if (!WriteAll(file, bytes)) {
    failed = ReplaceStep::kWrite;
  } else if (!FlushFileBuffers(file)) {
    failed = ReplaceStep::kFlush;
    Failed();
  }
  if (!CloseHandle(file) && failed == ReplaceStep::kDone) {
    failed = ReplaceStep::kWrite;
    Failed();
  }
  if (failed == ReplaceStep::kDone) {
    const bool replaced = fixed ? MoveFileExW(name.c_str(), target.c_str(),
                                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ||
                                      Failed()
                                : RenameOver(name, target);
    if (!replaced) failed = ReplaceStep::kReplace;
  }
  // The temporary is this run's own, unless another program put something at its name since.
  if (failed != ReplaceStep::kDone && !LeadsToAnotherFile(name)) DeleteFileW(name.c_str());
  return failed;
}

}  // namespace files
