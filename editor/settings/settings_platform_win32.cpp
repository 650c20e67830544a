#include <windows.h>

#include "settings_platform.h"

namespace {
void ShowErrorBox(const char* text) { MessageBoxA(nullptr, text, "Error", MB_OK); }
ErrorReporter g_reporter = ShowErrorBox;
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

bool ReplaceFileWith(const char* source, const char* target) {
  return MoveFileExA(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void RemoveFileQuietly(const char* path) { DeleteFileA(path); }
