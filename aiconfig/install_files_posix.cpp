/*
 * Carries out the file operations of install and uninstall with POSIX calls. A change that fails
 * passes through Failed(), which stores errno in the one saved_error that LastError() puts into
 * words, so the reason has to be read before a later failure replaces it. Copy and
 * WriteTextReplacing create their files exclusively and flush them before reporting success. Lock
 * ties a run to a lock file by flock, held through an open descriptor from Take until Release.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "files.h"
#include "install_files.h"

namespace install_files {

namespace {

// The reason of the last failed operation, read where it failed.
int saved_error = 0;

// Keeps errno for LastError() and returns false, so that a failing branch reads
// `return Failed();`.
bool Failed() {
  // Callers run this before any close or unlink of their clean-up, since those calls may overwrite
  // errno.
  saved_error = errno;
  return false;
}

Entry FromStat(const struct stat& info) {
  Entry entry;
  entry.exists = true;
  entry.is_link = S_ISLNK(info.st_mode);
  entry.is_file = S_ISREG(info.st_mode);
  entry.is_folder = S_ISDIR(info.st_mode);
  return entry;
}

}  // namespace

Entry Inspect(const std::string& path) {
  struct stat info;
  // Every failure reads as "nothing there", a parent folder without search permission included,
  // and LastError() is left untouched.
  if (lstat(path.c_str(), &info) != 0) return Entry();
  return FromStat(info);
}

Entry InspectFollowing(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return Entry();
  return FromStat(info);
}

bool SameEntry(const std::string& a, const std::string& b) {
  struct stat x, y;
  // An inode number is unique only within its disk, hence the device is compared too.
  return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
         x.st_ino == y.st_ino;
}

bool MakeFolder(const std::string& path) { return mkdir(path.c_str(), 0755) == 0 || Failed(); }

bool RemoveEmptyFolder(const std::string& path) { return rmdir(path.c_str()) == 0 || Failed(); }

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0 || Failed(); }

bool Move(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0 || Failed();
}

namespace {

bool WriteAllTo(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may take fewer bytes than asked: of 65536 it may accept 4096, and the next round
    // offers the remaining 61440.
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Flushes the folder's entry list, so that a rename in it survives a power cut.
void SyncFolder(const std::string& path) {
  // Best effort: the rename has already happened, so a failure here is not reported.
  const int fd = open(files::FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

}  // namespace

bool Copy(const std::string& from, const std::string& to) {
  const int in = open(from.c_str(), O_RDONLY | O_NOFOLLOW);
  if (in < 0) return Failed();
  struct stat info;
  const bool inspected = fstat(in, &info) == 0;
  if (!inspected || !S_ISREG(info.st_mode)) {
    // fstat succeeded and left errno without a meaning, so a reason is set for LastError().
    if (inspected) errno = EINVAL;  // not a file
    Failed();
    close(in);
    return false;
  }
  // O_EXCL makes an existing file at to an error, and that return skips the unlink below, so the
  // existing file stays. Mode 0600 keeps the copy private until fchmod gives it the source's mode.
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
  if (out < 0) {
    Failed();
    close(in);
    return false;
  }
  std::vector<char> buffer(64 * 1024);
  bool ok = true;
  for (;;) {
    const ssize_t got = read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = Failed();
    if (got <= 0) break;
    if (!WriteAllTo(out, buffer.data(), static_cast<std::size_t>(got))) {
      ok = Failed();
      break;
    }
  }
  const struct timespec times[2] = {info.st_atim, info.st_mtim};
  // Mode and times come after the last write, which would itself change the modification time;
  // fsync comes last so that it covers them as well.
  if (ok &&
      (fchmod(out, info.st_mode & 07777) != 0 || futimens(out, times) != 0 || fsync(out) != 0)) {
    ok = Failed();
  }
  close(in);
  // The descriptor is closed in either case, but an earlier failure keeps its own reason.
  if (close(out) != 0 && ok) ok = Failed();
  if (!ok) unlink(to.c_str());  // the partial copy goes; the reason is kept already
  return ok;
}

bool WriteTextReplacing(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".tmp";
  struct stat left;
  // A leftover would make the O_EXCL open below fail on every later run.
  if (lstat(temporary.c_str(), &left) == 0) unlink(temporary.c_str());  // left by a stopped run
  const int out = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
  if (out < 0) return Failed();
  // The text is on the disk before the rename, so path holds either the old content or the whole
  // new one.
  bool ok = (WriteAllTo(out, text.data(), text.size()) && fsync(out) == 0) || Failed();
  if (close(out) != 0 && ok) ok = Failed();
  ok = ok && (std::rename(temporary.c_str(), path.c_str()) == 0 || Failed());
  if (!ok) {
    unlink(temporary.c_str());
    return false;
  }
  SyncFolder(path);
  return true;
}

bool HeldOpen(const std::string&) { return false; }

bool MakeWritable(const std::string&) { return true; }

bool IsRunningProgram(const std::string&) { return false; }

bool MoveAside(const std::string&, const std::string&) {
  errno = ENOTSUP;
  return Failed();
}

unsigned long ProcessId() { return static_cast<unsigned long>(getpid()); }

Lock::Result Lock::Take(const std::string& path, const std::string& holder, std::string& other) {
  Release();
  // A run that ends removes its lock file: one opened just before that is locked in vain, so
  // the lock holds only while the file locked is the one at path.
  for (int attempt = 0; attempt < 8; ++attempt) {
    // No O_TRUNC, as the file may belong to a running holder whose line is read below. O_CLOEXEC
    // keeps a program started by this one from inheriting the descriptor, and the lock with it.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
      Failed();
      return kFailed;
    }
    struct stat opened;
    const bool inspected = fstat(fd, &opened) == 0;
    if (!inspected || !S_ISREG(opened.st_mode)) {
      if (inspected) errno = EINVAL;  // not a file
      Failed();
      close(fd);
      return kFailed;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const bool held = errno == EWOULDBLOCK;
      if (!held) Failed();
      if (held) {
        char text[201];
        // pread adds no terminator; the byte count got sets the length, and 0 bytes or an error
        // give an empty line.
        const ssize_t got = pread(fd, text, sizeof(text) - 1, 0);
        other.assign(text, got > 0 ? static_cast<std::size_t>(got) : 0);
      }
      close(fd);
      return held ? kHeldByAnother : kFailed;
    }
    struct stat now;
    // Example: this run opens inode 10 while another holds it; that one unlinks the file and
    // closes, and the flock here succeeds on 10. A third run may by now have created inode 11 at
    // path and locked it, so the mismatch sends this run round again.
    if (lstat(path.c_str(), &now) == 0 && now.st_dev == opened.st_dev &&
        now.st_ino == opened.st_ino) {
      const std::string line = holder.substr(0, 200);
      if (ftruncate(fd, 0) != 0 ||
          pwrite(fd, line.data(), line.size(), 0) != static_cast<ssize_t>(line.size())) {
        Failed();
        close(fd);
        return kFailed;
      }
      path_ = path;
      handle_ = fd;
      return kTaken;
    }
    close(fd);
  }
  // Eight rounds each lost the file after locking it; the last calls left no fitting errno.
  errno = EAGAIN;
  Failed();
  return kFailed;
}

void Lock::Release() {
  if (handle_ < 0) return;
  // Removed while still held, so that no other run locks the file on its way out.
  unlink(path_.c_str());
  close(static_cast<int>(handle_));
  handle_ = -1;
}

std::string ProtectedFolderProblem(const std::string&) { return std::string(); }

std::string ProgramFolder() {
  std::vector<char> buffer(4096);
  // readlink does not terminate the text, so length delimits it. Where /proc is absent the call
  // fails and "." is returned.
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return ".";
  return files::FolderOf(std::string(buffer.data(), static_cast<std::size_t>(length)));
}

std::string LastError() { return std::strerror(saved_error); }

}  // namespace install_files
