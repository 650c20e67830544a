#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <ext/stdio_filebuf.h>

#include "ai_settings.h"
#include "files.h"
#include "settings_platform.h"

namespace files {

namespace {

FileState FromError(int error) {
  switch (error) {
    case ENOENT:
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

FileState Inspect(const std::string& named) {
  const std::string& path = Resolved(named);
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return FromError(errno);
  const FileState kind = FromMode(info.st_mode);
  if (kind != FileState::kFile) return kind;
  return access(path.c_str(), R_OK) == 0 ? FileState::kFile : FromError(errno);
}

InputFile::InputFile() : std::istream(nullptr) { setstate(std::ios::failbit); }
InputFile::~InputFile() = default;

FileState InputFile::Open(const std::string& named, bool) {
  // The kind first, from the name alone; then an open that cannot wait for a pipe's writer, and
  // the kind again of what was opened, in case the name changed hands in between.
  const std::string& path = Resolved(named);
  state_ = Inspect(path);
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
  buffer_.reset(new __gnu_cxx::stdio_filebuf<char>(fd, std::ios::in | std::ios::binary));
  rdbuf(buffer_.get());
  clear();
  return state_;
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

bool IsWritableFolder(const std::string& path) {
  return IsDirectory(path) && access(path.c_str(), W_OK | X_OK) == 0;
}

bool IsWritableFile(const std::string& path) { return !IsExistingFileReadOnly(path.c_str()); }

bool IsMarkedReadOnly(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && (info.st_mode & 0222) == 0;
}

bool ListFolder(const std::string& folder, std::size_t limit, std::vector<std::string>& names) {
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) return false;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (names.size() >= limit) break;
    names.push_back(name);
  }
  closedir(listing);
  return true;
}

long long SecondsSinceWritten(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return -1;
  const time_t now = time(nullptr);
  return now >= info.st_mtime ? static_cast<long long>(now - info.st_mtime) : 0;
}

bool SaveSettings(const std::string& path, SaveFailure& failure) {
  const bool saved = SaveSettingsFile(path.c_str());
  failure = LastSaveFailure();
  return saved;
}

unsigned long ReadError(const std::string& path) {
  const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (file < 0) return static_cast<unsigned long>(errno);
  close(file);
  return 0;
}

std::string ErrorText(unsigned long error) { return std::strerror(static_cast<int>(error)); }

std::string FullPath(const std::string& path) {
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
  return !S_ISREG(input.st_mode) && named.st_dev == input.st_dev && named.st_ino == input.st_ino;
}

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
    if (total > kStandardInputLimit) {
      problem = "standard input is longer than " + std::to_string(kStandardInputLimit >> 20) +
                " MB, more than any settings file";
      close(fd);
      return std::string();
    }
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

}  // namespace files
