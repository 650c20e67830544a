#include <stdio.h>
#include <unistd.h>

#include "settings_platform.h"

namespace {
void PrintError(const char* text) { fprintf(stderr, "Error: %s\n", text); }
ErrorReporter g_reporter = PrintError;
}  // namespace

void ReportError(const char* text) { g_reporter(text); }

ErrorReporter SetErrorReporter(ErrorReporter reporter) {
  const ErrorReporter previous = g_reporter;
  g_reporter = reporter != nullptr ? reporter : PrintError;
  return previous;
}

bool IsExistingFileReadOnly(const char* path) {
  return access(path, F_OK) == 0 && access(path, W_OK) != 0;
}

bool ReplaceFileWith(const char* source, const char* target) { return rename(source, target) == 0; }

void RemoveFileQuietly(const char* path) { remove(path); }
