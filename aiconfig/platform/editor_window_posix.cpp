#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "files.h"
#include "platform/editor_window.h"

bool OpenEditorWindow(const std::string&, const std::string&, std::string& problem) {
  problem = "the AI Control window is a Windows program: it starts through Wine here";
  return false;
}

std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr || name.empty() || name.find('/') != std::string::npos) return "";
  std::string folders = path;
  std::size_t start = 0;
  while (start <= folders.size()) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = folders.substr(start, end - start);
    start = end + 1;
    if (folder.empty() || folder[0] != '/') continue;  // only absolute folders: no surprises
    const std::string candidate = files::Join(folder, name);
    struct stat status;
    if (stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return "";
}

bool StartDetached(const ProgramStart& start, std::string& problem) {
  // Everything the child needs is made before the fork: after it, only calls safe there.
  std::vector<std::string> words = {start.program};
  words.insert(words.end(), start.arguments.begin(), start.arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  // This environment without the names the start sets, then those.
  std::vector<std::string> settings;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string setting = *entry;
    bool replaced = false;
    for (const auto& own : start.environment) {
      replaced = replaced || setting.compare(0, own.first.size() + 1, own.first + "=") == 0;
    }
    if (!replaced) settings.push_back(setting);
  }
  for (const auto& setting : start.environment) {
    settings.push_back(setting.first + "=" + setting.second);
  }
  std::vector<char*> envp;
  for (std::string& setting : settings) envp.push_back(&setting[0]);
  envp.push_back(nullptr);
  // A pipe closed by the exec: a byte through it is the exec's failure, its errno.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    problem = "cannot start " + start.program + ": " + files::LastError();
    return false;
  }
  const pid_t child = fork();
  if (child < 0) {
    close(report[0]);
    close(report[1]);
    problem = "cannot start " + start.program + ": " + files::LastError();
    return false;
  }
  if (child == 0) {
    // The first child leaves at once, so that the program is nobody's to wait for.
    setsid();
    if (fork() != 0) _exit(0);
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
    }
    int error = 0;
    if (!start.folder.empty() && chdir(start.folder.c_str()) != 0) {
      error = errno;
    } else {
      execve(argv[0], argv.data(), envp.data());
      error = errno;
    }
    const unsigned char byte = static_cast<unsigned char>(error > 255 ? 255 : error);
    if (write(report[1], &byte, 1) < 0) _exit(127);
    _exit(127);
  }
  close(report[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  unsigned char byte = 0;
  ssize_t got;
  do {
    got = read(report[0], &byte, 1);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  if (got == 1) {
    problem = "cannot start " + start.program + ": " + files::ErrorText(byte);
    return false;
  }
  return true;
}
