// What a save calls, apart from the rest of the file layer (files_posix.cpp), so that the editor,
// which only saves, links this object alone.
#include "shared_posix.h"

namespace files {

int g_saved_error = 0;

unsigned long LastErrorNumber() { return static_cast<unsigned long>(g_saved_error); }

bool IsWritableFile(const std::string& path) {
  return access(path.c_str(), F_OK) != 0 || access(path.c_str(), W_OK) == 0 || Failed();
}

// ---- Writing ----

namespace {

unsigned g_temporary_count = 0;

// The folder that holds path by '/' alone ("." for a bare name): natively a backslash is part of
// a name.
std::string SlashFolderOf(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The file a save really replaces: a settings file that is a symbolic link (to a mod's file, say)
// stays a link, and the file it leads to gets the new text, in that file's own folder. A link to
// nowhere leads to the name a new file takes; too many links in a row are left as they are.
std::string ThroughLinks(const std::string& target) {
  std::string path = target;
  for (int hops = 0; hops < 40; ++hops) {
    char buffer[4096];
    const ssize_t length = readlink(path.c_str(), buffer, sizeof(buffer) - 1);
    if (length <= 0) return path;
    const std::string link(buffer, static_cast<std::size_t>(length));
    path = link[0] == '/' ? link : SlashFolderOf(path) + "/" + link;
  }
  return target;
}

// Flushes the entries of the folder that holds path, so that a rename in it survives a power
// cut. The rename is done whatever this reports.
void SyncFolderOf(const std::string& path) {
  const int fd = open(SlashFolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

// Opens a new file of this replace's own beside target; -1 when none could be made.
int OpenTemporary(const std::string& target, const std::string& fixed, std::string& name) {
  if (!fixed.empty()) {
    name = fixed;
    struct stat left;
    if (lstat(name.c_str(), &left) == 0 && !S_ISDIR(left.st_mode)) unlink(name.c_str());
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) Failed();
    return fd;
  }
  for (int tries = 0; tries < kTemporaryNameTries; ++tries) {
    name = target + "." + std::to_string(getpid()) + "-" + std::to_string(g_temporary_count++) +
           ".saving";
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    Failed();
    if (errno != EEXIST) break;
  }
  return -1;
}

// The old file's owner, group and permission bits go with the new file, as far as this process
// may set them: a save run as root leaves the player's file the player's.
void CarryOver(const std::string& old_file, int new_file) {
  struct stat old_info;
  if (stat(old_file.c_str(), &old_info) != 0) return;
  struct stat new_info;
  if (fstat(new_file, &new_info) == 0 &&
      (new_info.st_uid != old_info.st_uid || new_info.st_gid != old_info.st_gid)) {
    if (fchown(new_file, old_info.st_uid, old_info.st_gid) != 0) {
      // Not allowed to give the file away: keep at least the group, where this user is in it.
      (void)fchown(new_file, static_cast<uid_t>(-1), old_info.st_gid);
    }
  }
  fchmod(new_file, old_info.st_mode & 07777);
}

}  // namespace

ReplaceStep Replace(const std::string& path, const std::string& bytes,
                    const std::string& temporary) {
  const bool fixed = !temporary.empty();
  const std::string target = fixed ? path : ThroughLinks(path);
  std::string name;
  const int fd = OpenTemporary(target, temporary, name);
  if (fd < 0) return ReplaceStep::kTemporaryFile;
  ReplaceStep failed = ReplaceStep::kDone;
  if (!WriteAllTo(fd, bytes.data(), bytes.size())) {
    failed = ReplaceStep::kWrite;
  } else if (fsync(fd) != 0) {
    failed = ReplaceStep::kFlush;
    Failed();
  }
  if (failed == ReplaceStep::kDone && !fixed) CarryOver(target, fd);
  if (close(fd) != 0 && failed == ReplaceStep::kDone) {
    failed = ReplaceStep::kWrite;  // a network disk may report a lost write only here
    Failed();
  }
  if (failed == ReplaceStep::kDone && std::rename(name.c_str(), target.c_str()) != 0) {
    failed = ReplaceStep::kReplace;
    Failed();
  }
  if (failed != ReplaceStep::kDone) {
    unlink(name.c_str());
    return failed;
  }
  SyncFolderOf(target);
  return ReplaceStep::kDone;
}

}  // namespace files
