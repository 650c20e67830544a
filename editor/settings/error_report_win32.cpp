#include <windows.h>

#include <string>

#include "settings_platform.h"

namespace {
void ShowErrorBox(const char* text) { MessageBoxA(nullptr, text, "Error", MB_OK); }
ErrorReporter g_reporter = ShowErrorBox;
unsigned g_name_count = 0;

// How often, and how far apart, a replace is tried again while another program has the file
// open or is replacing it itself: about two seconds in all.
const int kReplaceTries = 100;
const DWORD kReplacePause = 20;

// target's name followed by ".<process id>-<count><ending>", a name that no other process makes.
std::string NameBeside(const char* target, const char* ending) {
  return std::string(target) + "." + std::to_string(GetCurrentProcessId()) + "-" +
         std::to_string(g_name_count++) + ending;
}

bool Exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// The attributes a player may have set on the settings file that a new file can take over.
const DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                              FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Gives the new file the old one's attributes and access rules (its discretionary access list),
// as ReplaceFileA would. What cannot be carried over (no right to read or set the access list)
// is left as the folder gives it, as ReplaceFileA does with REPLACEFILE_IGNORE_MERGE_ERRORS.
void CarryOver(const char* old_file, DWORD old_attributes, const char* new_file) {
  const DWORD kept = old_attributes & kKeptAttributes;
  SetFileAttributesA(new_file, kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL);
  DWORD size = 0;
  GetFileSecurityA(old_file, DACL_SECURITY_INFORMATION, nullptr, 0, &size);
  if (size == 0) return;
  std::string descriptor(size, '\0');
  if (GetFileSecurityA(old_file, DACL_SECURITY_INFORMATION, &descriptor[0], size, &size)) {
    SetFileSecurityA(new_file, DACL_SECURITY_INFORMATION, &descriptor[0]);
  }
}

// Failures after which both files are as they were and a later try may succeed: another program
// has the file open without sharing its deletion, or is replacing it at this moment.
bool Passing(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
         error == ERROR_LOCK_VIOLATION || error == ERROR_ALREADY_EXISTS ||
         error == ERROR_FILE_EXISTS;
}
}  // namespace

void ReportError(const char* text) { g_reporter(text); }

ErrorReporter SetErrorReporter(ErrorReporter reporter) {
  const ErrorReporter previous = g_reporter;
  g_reporter = reporter != nullptr ? reporter : ShowErrorBox;
  return previous;
}

bool IsExistingFileReadOnly(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  // Windows refuses to replace a read-only file; Wine's rename would not, so ask ourselves.
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);  // what replacing it would answer
    return true;
  }
  // Opening for writing without truncating tells whether access rights or another program's
  // sharing mode would let us write it. Another editor replacing the file holds it without
  // sharing for a moment only: that is waited out like a replace.
  for (int tries = 1;; ++tries) {
    const HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      return false;
    }
    if (GetLastError() != ERROR_SHARING_VIOLATION || tries >= kReplaceTries) return true;
    Sleep(kReplacePause);
  }
}

std::string CreateTemporaryBeside(const char* target) {
  for (int tries = 0; tries < kTemporaryNameTries; ++tries) {
    const std::string name = NameBeside(target, ".saving");
    const HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      return name;
    }
    // A file or a folder of that name is there (a folder may answer "access denied").
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS &&
        error != ERROR_ACCESS_DENIED) {
      break;
    }
  }
  return std::string();
}

bool FlushFileToDisk(const char* path) {
  // The system keeps one cache per file, so this handle flushes what the stream wrote too.
  const HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool flushed = FlushFileBuffers(file) != 0;
  return CloseHandle(file) != 0 && flushed;
}

// ReplaceFileA would keep the attributes too, but it is no single step: it moves the old file
// away before the new one takes its name (its failure ERROR_UNABLE_TO_MOVE_REPLACEMENT leaves no
// file of that name at all), so that another program may find no settings file in between, and
// two editors replacing at once make each other fail. The old file's attributes and access list
// go to the new file first, and the rename that replaces it is one step.
bool ReplaceFileWith(const char* source, const char* target) {
  for (int tries = 0; tries < kReplaceTries; ++tries) {
    const DWORD attributes = GetFileAttributesA(target);
    DWORD flags = MOVEFILE_WRITE_THROUGH;
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      CarryOver(target, attributes, source);
      flags |= MOVEFILE_REPLACE_EXISTING;
    }
    // Without a file to replace, without "replace existing" either: a file that another program
    // puts there in the meantime is replaced, its attributes kept, on the next round.
    if (MoveFileExA(source, target, flags)) return true;
    if (!Passing(GetLastError()) || !Exists(source)) return false;
    Sleep(kReplacePause);
  }
  return false;
}

unsigned long LastSystemError() { return GetLastError(); }
void ClearSystemError() { SetLastError(ERROR_SUCCESS); }

void RemoveFileQuietly(const char* path) { DeleteFileA(path); }
