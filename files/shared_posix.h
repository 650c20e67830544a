// What both of this system's objects of the file layer share (save_posix.cpp: what a save
// calls, which the editor links alone; files_posix.cpp: the rest): the reason of a failure
// kept, and the helpers both call. Included by those two files only.
#ifndef KIT_FILES_POSIX_SHARED_H_
#define KIT_FILES_POSIX_SHARED_H_

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <ext/stdio_filebuf.h>

#include "files.h"

namespace files {

// The reason of the last failed operation, read where it failed: one for both objects.
extern int g_saved_error;

namespace {

// Keeps errno for LastError() and returns false, so that a failing branch reads
// `return Failed();`.
bool Failed() {
  g_saved_error = errno;
  return false;
}

bool WriteAllTo(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return Failed();
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

}  // namespace files

#endif  // KIT_FILES_POSIX_SHARED_H_
