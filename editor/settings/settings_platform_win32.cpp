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

// Replaces an existing target, keeping its attributes and security settings. The old file goes
// to a backup name first, so that each of ReplaceFileA's failures leaves both files whole:
//   ERROR_UNABLE_TO_REMOVE_REPLACED, ERROR_UNABLE_TO_MOVE_REPLACEMENT: both keep their names;
//   ERROR_UNABLE_TO_MOVE_REPLACEMENT_2: the old file is under the backup name and is moved back
//     (or dropped, when another program's file has taken target's place in the meantime);
//   anything else: both keep their names.
// Returns the error, or ERROR_SUCCESS.
DWORD ReplaceExisting(const char* source, const char* target) {
  std::string backup = NameBeside(target, ".replaced");
  while (Exists(backup.c_str())) backup = NameBeside(target, ".replaced");
  if (ReplaceFileA(target, source, backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                   nullptr)) {
    DeleteFileA(backup.c_str());  // the old text; should it stay, it is a stray file, no harm
    return ERROR_SUCCESS;
  }
  const DWORD error = GetLastError();
  if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
    if (Exists(target)) {
      DeleteFileA(backup.c_str());  // another program's file took the place meanwhile
    } else {
      // The old file goes back, or stays under the backup name when even that fails.
      MoveFileExA(backup.c_str(), target, MOVEFILE_WRITE_THROUGH);
    }
  }
  return error;
}

// Failures after which source is still there, target holds a complete file, and a later try may
// succeed: another program
// has the file open without sharing its deletion, or is replacing it at this moment.
bool Passing(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
         error == ERROR_LOCK_VIOLATION || error == ERROR_UNABLE_TO_REMOVE_REPLACED ||
         error == ERROR_UNABLE_TO_MOVE_REPLACEMENT || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 ||
         error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ||
         error == ERROR_FILE_NOT_FOUND;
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
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return true;
  // Opening for writing without truncating tells whether access rights or another program's
  // sharing mode would let us write it.
  const HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return true;
  CloseHandle(file);
  return false;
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

bool ReplaceFileWith(const char* source, const char* target) {
  for (int tries = 0; tries < kReplaceTries; ++tries) {
    DWORD error;
    if (Exists(target)) {
      error = ReplaceExisting(source, target);
    } else {
      // No file to keep anything of. Without "replace existing", so that a file another program
      // has put there in the meantime is replaced the keeping way on the next round.
      error = MoveFileExA(source, target, MOVEFILE_WRITE_THROUGH) ? ERROR_SUCCESS : GetLastError();
    }
    if (error == ERROR_SUCCESS) return true;
    if (!Passing(error) || !Exists(source)) return false;
    Sleep(kReplacePause);
  }
  return false;
}

void RemoveFileQuietly(const char* path) { DeleteFileA(path); }
