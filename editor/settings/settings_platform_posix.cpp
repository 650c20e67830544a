#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "settings_platform.h"

namespace {
void PrintError(const char* text) { fprintf(stderr, "Error: %s\n", text); }
ErrorReporter g_reporter = PrintError;
unsigned g_temporary_count = 0;

// The folder that holds path ("." for a bare name).
std::string FolderOf(const char* path) {
  const std::string name(path);
  const std::string::size_type slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return name.substr(0, slash);
}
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

std::string CreateTemporaryBeside(const char* target) {
  for (int tries = 0; tries < kTemporaryNameTries; ++tries) {
    const std::string name = std::string(target) + "." + std::to_string(getpid()) + "-" +
                             std::to_string(g_temporary_count++) + ".saving";
    const int file = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (file >= 0) {
      close(file);
      return name;
    }
    if (errno != EEXIST) break;
  }
  return std::string();
}

bool FlushFileToDisk(const char* path) {
  const int file = open(path, O_WRONLY);
  if (file < 0) return false;
  const bool flushed = fsync(file) == 0;
  return close(file) == 0 && flushed;
}

bool ReplaceFileWith(const char* source, const char* target) {
  // The player's permission bits go with the new file; the rename itself is atomic.
  struct stat old_file;
  if (stat(target, &old_file) == 0) chmod(source, old_file.st_mode & 07777);
  if (rename(source, target) != 0) return false;
  // The rename is in the folder's entries: make them reach the disk too. The new text is in
  // place whatever this reports, so the save has succeeded either way.
  const int folder = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return true;
}

unsigned long LastSystemError() { return static_cast<unsigned long>(errno); }
void ClearSystemError() { errno = 0; }

void RemoveFileQuietly(const char* path) { remove(path); }
