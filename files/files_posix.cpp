#include <sys/statvfs.h>

#include "shared_posix.h"

namespace files {

namespace {

// Keeps errno and closes a descriptor that the failed step had opened.
bool FailedClosing(int fd) {
  Failed();
  close(fd);
  return false;
}

// A link can show up here only when the caller used lstat, since stat reports what the link leads
// to. The size is filled in for regular files alone.
Entry FromStat(const struct stat& info) {
  Entry entry;
  if (S_ISLNK(info.st_mode)) {
    entry.kind = Kind::kLink;
  } else if (S_ISREG(info.st_mode)) {
    entry.kind = Kind::kFile;
    entry.size = static_cast<std::uint64_t>(info.st_size);
  } else if (S_ISDIR(info.st_mode)) {
    entry.kind = Kind::kFolder;
  } else {
    entry.kind = Kind::kOther;
  }
  return entry;
}

FileState FromError(int error) {
  switch (error) {
    case ENOENT:
    // ENOTDIR means that a part in the middle of the path is not a folder, so nothing can exist at
    // its end.
    case ENOTDIR:
      return FileState::kMissing;
    case ELOOP:
      return FileState::kLoop;
    case EACCES:
    case EPERM:
      return FileState::kDenied;
    case EISDIR:
      return FileState::kFolder;
    default:
      return FileState::kError;
  }
}

FileState FromMode(mode_t mode) {
  if (S_ISREG(mode)) return FileState::kFile;
  if (S_ISDIR(mode)) return FileState::kFolder;
  return FileState::kNotAFile;
}

}  // namespace

Entry Inspect(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return Entry();
  return FromStat(info);
}

Entry InspectFollowing(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return Entry();
  return FromStat(info);
}

Itself IsTheFileItself(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? Itself::kMissing : Itself::kOther;
  }
  if (S_ISLNK(info.st_mode)) return Itself::kLink;
  if (!S_ISREG(info.st_mode)) return Itself::kOther;
  return info.st_nlink > 1 ? Itself::kSeveralNames : Itself::kYes;
}

// Inode numbers are unique only within one file system, so the device has to match too. Links are
// followed: a link and its target count as the same entry, and a path that cannot be looked at
// equals nothing.
bool SameEntry(const std::string& a, const std::string& b) {
  struct stat x, y;
  return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
         x.st_ino == y.st_ino;
}

FileState ReadState(const std::string& named) {
  const std::string& path = Resolved(named);
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return FromError(errno);
  const FileState kind = FromMode(info.st_mode);
  // The kind is settled before the access check, so an unreadable folder is still reported as a
  // folder and not as denied.
  if (kind != FileState::kFile) return kind;
  return access(path.c_str(), R_OK) == 0 ? FileState::kFile : FromError(errno);
}

// With no buffer yet, the failbit makes reads fail until Open has succeeded.
InputFile::InputFile() : std::istream(nullptr) { setstate(std::ios::failbit); }
InputFile::~InputFile() = default;

// The second argument is unused because POSIX has no separate text mode.
FileState InputFile::Open(const std::string& named, bool) {
  // The kind first, from the name alone; then an open that cannot wait for a pipe's writer, and
  // the kind again of what was opened, in case the name changed hands in between.
  const std::string& path = Resolved(named);
  state_ = ReadState(path);
  if (state_ != FileState::kFile) return state_;
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return state_ = FromError(errno);
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return state_ = FileState::kNotAFile;
  }
  // A plain file never blocks; the flag only mattered for the open.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  size_ = static_cast<std::uint64_t>(info.st_size);
  // The stdio_filebuf takes over the descriptor and closes it when destroyed, so nothing here may
  // close fd after this point.
  buffer_.reset(new __gnu_cxx::stdio_filebuf<char>(fd, std::ios::in | std::ios::binary));
  rdbuf(buffer_.get());
  clear();
  return state_;
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Links are followed, so a link whose target is gone counts as not existing.
bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

bool IsWritableFolder(const std::string& path) {
  if (!IsDirectory(path)) {
    // When the path exists but is no folder, stat has succeeded and errno says nothing useful, so
    // the reason is set by hand.
    errno = ENOTDIR;
    return Failed();
  }
  // Adding or removing names in a folder takes both the write and the search right.
  return access(path.c_str(), W_OK | X_OK) == 0 || Failed();
}

bool IsMarkedReadOnly(const std::string& path) {
  struct stat info;
  // 0222 covers the write bits of owner, group and others: mode 0444 is marked read-only, 0644 is
  // not, as 0200 remains.
  return stat(path.c_str(), &info) == 0 && (info.st_mode & 0222) == 0;
}

// A visit that returns false ends the listing early, which still counts as success; false comes
// back only when the folder cannot be opened. An empty folder name means the current one.
bool ForEachName(const std::string& folder, const std::function<bool(const std::string&)>& visit) {
  DIR* listing = opendir(folder.empty() ? "." : folder.c_str());
  if (listing == nullptr) return Failed();
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (!visit(name)) break;
  }
  closedir(listing);
  return true;
}

long long SecondsSinceWritten(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return -1;
  const time_t now = time(nullptr);
  // A file time ahead of the clock gives 0, so that -1 stays reserved for a failed look.
  return now >= info.st_mtime ? static_cast<long long>(now - info.st_mtime) : 0;
}

unsigned long ReadError(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting when the path is a pipe without a writer.
  const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (file < 0) return static_cast<unsigned long>(errno);
  close(file);
  return 0;
}

std::string ErrorText(unsigned long error) { return std::strerror(static_cast<int>(error)); }

Cause CauseOf(unsigned long error) {
  switch (static_cast<int>(error)) {
    case EROFS:
      return Cause::kReadOnlyDisk;
    case EACCES:
    case EPERM:
      return Cause::kNoRights;
    case ETXTBSY:
    case EBUSY:
      return Cause::kInUse;
    case ENOSPC:
    case EDQUOT:
      return Cause::kDiskFull;
    default:
      return Cause::kOther;
  }
}

std::string FullPath(const std::string& path) {
  // realpath allocates its result with malloc when given a null buffer, hence the copy into a
  // string and the free.
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved != nullptr) {
    const std::string full = resolved;
    std::free(resolved);
    return full;
  }
  // Nothing there (yet): where it was looked for, as Windows' GetFullPathNameW tells it.
  if (!path.empty() && path[0] == '/') return path;
  char* folder = getcwd(nullptr, 0);
  if (folder == nullptr) return std::string();
  const std::string full = Join(folder, path);
  std::free(folder);
  return full;
}

bool IsStandardInput(const std::string& path) {
  if (path == "-") return true;
  struct stat named, input;
  if (stat(path.c_str(), &named) != 0 || fstat(0, &input) != 0) return false;
  // Only a pipe, terminal or other non-regular input is matched by identity. When a plain file is
  // redirected to standard input, naming that same file still means the file itself.
  return !S_ISREG(input.st_mode) && named.st_dev == input.st_dev && named.st_ino == input.st_ino;
}

// On success the descriptor stays open on purpose: the file has no name left, and closing it would
// lose the copy. Opening the returned /proc name starts at offset 0, so no rewind is needed. Each
// failure after mkstemp closes it and returns an empty string with problem set.
std::string CopyStandardInput(std::string& problem) {
  const char* folder = std::getenv("TMPDIR");
  std::string name = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") +
                     "/aiconfig-stdin.XXXXXX";
  const int fd = mkstemp(&name[0]);
  if (fd < 0) {
    problem = "cannot make a temporary file for standard input in " + FolderOf(name);
    return std::string();
  }
  // Gone from the folder at once; the program reaches it by its descriptor's name until it ends.
  unlink(name.c_str());
  char block[1 << 16];
  std::uint64_t total = 0;
  for (;;) {
    const ssize_t got = read(0, block, sizeof(block));
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      problem = "cannot read standard input";
      close(fd);
      return std::string();
    }
    total += static_cast<std::uint64_t>(got);
    // Checked before the block is written, so the temporary file never grows past the limit; input
    // of exactly the limit passes.
    if (total > kStandardInputLimit) {
      problem = "standard input is longer than " + std::to_string(kStandardInputLimit >> 20) +
                " MB, more than any settings file";
      close(fd);
      return std::string();
    }
    // write may accept only part of a block: if 4096 of 65536 bytes go out, the next call offers
    // the remaining 61440.
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = write(fd, block + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        problem = "cannot copy standard input into a temporary file";
        close(fd);
        return std::string();
      }
      done += put;
    }
  }
  return "/proc/self/fd/" + std::to_string(fd);
}

bool Copy(const std::string& from, const std::string& to, const Pieces& seen) {
  const int in = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) return Failed();
  struct stat info;
  const bool inspected = fstat(in, &info) == 0;
  if (!inspected || !S_ISREG(info.st_mode)) {
    if (inspected) errno = EINVAL;  // not a file
    return FailedClosing(in);
  }
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) return FailedClosing(in);
  std::vector<char> buffer(64 * 1024);
  bool ok = true;
  for (;;) {
    const ssize_t got = read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = Failed();
    if (got <= 0) break;
    if (seen) seen(buffer.data(), static_cast<std::size_t>(got));
    if (!WriteAllTo(out, buffer.data(), static_cast<std::size_t>(got))) {
      ok = false;
      break;
    }
  }
  const struct timespec times[2] = {info.st_atim, info.st_mtim};
  // A disk that keeps no modes (FAT through FUSE) has none to give the copy.
  const bool moded =
      fchmod(out, info.st_mode & 07777) == 0 || errno == ENOSYS || errno == EOPNOTSUPP;
  if (ok && (!moded || futimens(out, times) != 0 || fsync(out) != 0)) {
    ok = Failed();
  }
  close(in);
  if (close(out) != 0 && ok) ok = Failed();
  if (!ok) unlink(to.c_str());  // the partial copy goes; the reason is kept already
  return ok;
}

bool Move(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0 || Failed();
}

namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The no-replace move of a file system that has neither the flag nor hard links (exFAT and FAT
// through FUSE): the place is taken by an empty file of this run's own, made exclusively, so that
// a file that appears there meanwhile makes it fail; looked at again, that file alone is renamed
// over; and looked at once more, the moved entry must be what stands there. Run under the kit's
// lock, where only another program saving into the gap of the two looks could be overrun.
bool MoveOverOwnPlaceholder(const std::string& from, const std::string& to) {
  struct stat moving;
  if (lstat(from.c_str(), &moving) != 0) return Failed();
  const int fd = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return Failed();
  struct stat placeholder, there;
  const bool own = fstat(fd, &placeholder) == 0 && lstat(to.c_str(), &there) == 0 &&
                   SameFile(placeholder, there) && there.st_size == 0;
  close(fd);
  if (!own) {
    // Another entry took the place between the exclusive make and the look: it stays.
    errno = EEXIST;
    return Failed();
  }
  if (std::rename(from.c_str(), to.c_str()) != 0) {
    Failed();
    const int error = errno;
    if (lstat(to.c_str(), &there) == 0 && SameFile(placeholder, there)) unlink(to.c_str());
    errno = error;
    return false;
  }
  if (lstat(to.c_str(), &there) != 0 || !SameFile(moving, there)) {
    // Moved, but what stands there now is another program's: the file moved is at to no longer.
    errno = EEXIST;
    return Failed();
  }
  // Some of these disks date a file anew when it is renamed (FAT through FUSE): it keeps its
  // time, as a move does elsewhere.
  if (there.st_mtim.tv_sec != moving.st_mtim.tv_sec ||
      there.st_mtim.tv_nsec != moving.st_mtim.tv_nsec) {
    const struct timespec times[2] = {moving.st_atim, moving.st_mtim};
    utimensat(AT_FDCWD, to.c_str(), times, AT_SYMLINK_NOFOLLOW);
  }
  return true;
}

}  // namespace

bool MoveNew(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return Failed();
  // A file system without the flag (ntfs-3g, some network disks): a second name, which is
  // refused when the place is taken, then the first one goes.
  if (link(from.c_str(), to.c_str()) != 0) {
    // No hard links either (exFAT, FAT): the place taken by a file of this run's own first.
    if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL ||
        errno == EMLINK) {
      return MoveOverOwnPlaceholder(from, to);
    }
    return Failed();
  }
  if (unlink(from.c_str()) != 0) {
    Failed();
    const int error = errno;
    unlink(to.c_str());
    errno = error;
    return false;
  }
  return true;
}

bool MakeFolder(const std::string& path) { return mkdir(path.c_str(), 0755) == 0 || Failed(); }

bool RemoveEmptyFolder(const std::string& path) { return rmdir(path.c_str()) == 0 || Failed(); }

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0 || Failed(); }

// On POSIX, replacing or removing a file depends on the rights of its folder, not on the file's
// own write bits, so there is nothing to change.
bool MakeWritable(const std::string&) { return true; }

long long FreeBytes(const std::string& folder) {
  struct statvfs disk;
  if (statvfs(folder.c_str(), &disk) != 0) return -1;
  return static_cast<long long>(disk.f_bavail) * static_cast<long long>(disk.f_frsize);
}

bool HeldOpen(const std::string&) { return false; }

bool IsRunningProgram(const std::string&) { return false; }

bool MoveAside(const std::string&, const std::string&) {
  errno = ENOTSUP;
  return Failed();
}

void RemoveMovedAsideCopies() {}

// ---- Locking ----

namespace {

// What is at a lock's place when it is no lock file, "" when it may be one (or nothing is there).
const char* NotALock(const struct stat& info) {
  if (S_ISLNK(info.st_mode)) return "is a link";
  if (S_ISDIR(info.st_mode)) return "is a folder";
  if (!S_ISREG(info.st_mode)) return "is a pipe, a device or a socket";
  if (info.st_nlink > 1) return "is a file with more than one name (a hard link)";
  return "";
}

}  // namespace

Lock::Result Lock::Take(const std::string& path, const std::string& holder, std::string& other) {
  Release();
  // A lock file of a run begins with the first word of every holder line ("aiconfig").
  const std::string own_word = holder.substr(0, holder.find(' ') + 1);
  // A run that ends removes its lock file: one opened just before that is locked in vain, so
  // the lock holds only while the file locked is the one at path.
  for (int attempt = 0; attempt < 8; ++attempt) {
    struct stat named;
    if (lstat(path.c_str(), &named) == 0 && *NotALock(named) != '\0') {
      other = NotALock(named);
      return kNotALock;
    }
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
      Failed();
      if (errno == ELOOP) {
        other = "is a link";
        return kNotALock;
      }
      return kFailed;
    }
    struct stat opened;
    if (fstat(fd, &opened) != 0) {
      FailedClosing(fd);
      return kFailed;
    }
    if (*NotALock(opened) != '\0') {
      other = NotALock(opened);
      close(fd);
      return kNotALock;
    }
    char text[201];
    const ssize_t got = pread(fd, text, sizeof(text) - 1, 0);
    const std::string line(text, got > 0 ? static_cast<std::size_t>(got) : 0);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const bool held = errno == EWOULDBLOCK;
      if (!held) Failed();
      if (held) other = line;
      close(fd);
      return held ? kHeldByAnother : kFailed;
    }
    if (opened.st_size > 200 ||
        (!line.empty() && line.compare(0, own_word.size(), own_word) != 0)) {
      other = "is not a lock file of this program's (it holds other text)";
      close(fd);
      return kNotALock;
    }
    struct stat now;
    if (lstat(path.c_str(), &now) == 0 && now.st_dev == opened.st_dev &&
        now.st_ino == opened.st_ino && now.st_nlink == 1) {
      const std::string own_line = holder.substr(0, 200);
      const ssize_t put =
          ftruncate(fd, 0) == 0 ? pwrite(fd, own_line.data(), own_line.size(), 0) : -1;
      if (put != static_cast<ssize_t>(own_line.size())) {
        // A full disk: the file locked, ours by now, is not left behind as a lock of no run.
        if (put >= 0) errno = ENOSPC;
        Failed();
        unlink(path.c_str());
        close(fd);
        return kFailed;
      }
      path_ = path;
      handle_ = fd;
      return kTaken;
    }
    close(fd);
  }
  errno = EAGAIN;
  Failed();
  return kFailed;
}

void Lock::Release() {
  // A negative handle means that no lock is held, so a repeated call does nothing.
  if (handle_ < 0) return;
  // Removed while still held, so that no other run locks the file on its way out; only when the
  // name still leads to the file held.
  struct stat named, held;
  if (lstat(path_.c_str(), &named) == 0 && fstat(static_cast<int>(handle_), &held) == 0 &&
      named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
    unlink(path_.c_str());
  }
  close(static_cast<int>(handle_));
  handle_ = -1;
}

// ---- Names ----

std::string ProgramFolder() {
  std::vector<char> buffer(4096);
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return ".";
  // readlink adds no terminating zero, so the string is built from the returned length.
  return FolderOf(std::string(buffer.data(), static_cast<std::size_t>(length)));
}

unsigned long ProcessId() { return static_cast<unsigned long>(getpid()); }

}  // namespace files
