/*
 * Answers the file questions through POSIX calls, passing each path to the system byte for byte,
 * and hands saves on to the settings code.
 */
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "ai_settings.h"
#include "files.h"
#include "settings_platform.h"

namespace files {

void OpenForReading(const std::string& path, bool binary, std::ifstream& in) {
  in.open(path.c_str(), binary ? std::ios::in | std::ios::binary : std::ios::in);
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

bool IsWritableFolder(const std::string& path) {
  // Making or replacing an entry in a folder needs both the right to write it and the right to
  // pass through it.
  return IsDirectory(path) && access(path.c_str(), W_OK | X_OK) == 0;
}

bool IsWritableFile(const std::string& path) { return !IsExistingFileReadOnly(path.c_str()); }

bool SaveSettings(const std::string& path, SaveFailure& failure) {
  const bool saved = SaveSettingsFile(path.c_str());
  failure = LastSaveFailure();
  return saved;
}

unsigned long ReadError(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path names a FIFO.
  const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (file < 0) return static_cast<unsigned long>(errno);
  close(file);
  return 0;
}

std::string ErrorText(unsigned long error) { return std::strerror(static_cast<int>(error)); }

}  // namespace files
