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

// The file a save really replaces: a settings file that is a symbolic link (to a mod's file, say)
// stays a link, and the file it leads to gets the new text, in that file's own folder. A link to
// nowhere leads to the name a new file takes; too many links in a row are left as they are.
std::string ThroughLinks(const char* target) {
  std::string path = target;
  for (int hops = 0; hops < 40; ++hops) {
    char buffer[4096];
    const ssize_t length = readlink(path.c_str(), buffer, sizeof(buffer) - 1);
    if (length <= 0) return path;
    const std::string link(buffer, static_cast<std::size_t>(length));
    path = link[0] == '/' ? link : FolderOf(path.c_str()) + "/" + link;
  }
  return target;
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

std::string CreateTemporaryBeside(const char* link) {
  const std::string target = ThroughLinks(link);
  for (int tries = 0; tries < kTemporaryNameTries; ++tries) {
    const std::string name = target + "." + std::to_string(getpid()) + "-" +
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

bool ReplaceFileWith(const char* source, const char* link) {
  const std::string replaced = ThroughLinks(link);
  const char* target = replaced.c_str();
  // The old file's owner, group and permission bits go with the new file, as far as this process
  // may set them: a save run as root leaves the player's file the player's. The rename itself is
  // atomic.
  struct stat old_file;
  if (stat(target, &old_file) == 0) {
    struct stat new_file;
    if (stat(source, &new_file) == 0 &&
        (new_file.st_uid != old_file.st_uid || new_file.st_gid != old_file.st_gid)) {
      if (chown(source, old_file.st_uid, old_file.st_gid) != 0) {
        // Not allowed to give the file away: keep at least the group, where this user is in it.
        (void)chown(source, static_cast<uid_t>(-1), old_file.st_gid);
      }
    }
    chmod(source, old_file.st_mode & 07777);
  }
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
