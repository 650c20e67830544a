// Runs many of aiconfig's golden cases in one process, for run_golden.py --batch: in the emulated
// 32-bit machine each Windows process takes seconds to start, far longer than a case itself.
// Each case runs the same code as aiconfig.exe (RunCommandLine, which wmain calls), in its own
// folder, its standard output and standard error written to files of its own, as the runner
// would have given them to the program.
//
//   golden_batch_host.exe LIST
//
// LIST is a UTF-8 file of one case per line, its fields separated by the character 0x1F:
//   FOLDER  OUT  ERR  STATUS  ARGUMENT...
// FOLDER is the case's current folder; OUT and ERR receive standard output and standard error
// (in text mode, as a program's redirected streams); STATUS receives the exit status as decimal
// digits. All paths are Windows paths. Standard input stays the host's (the runner gives it an
// empty pipe, as it gives each program of its own). A case whose STATUS file is missing afterwards
// did not end (the host crashed in it): the runner fails it. At most 10,000 cases of at most
// 64 KiB each; the host exits 2 on a list it cannot read, 0 otherwise.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "files.h"

namespace {

constexpr std::size_t kMaxCases = 10000;
constexpr std::size_t kMaxLine = 64 * 1024;

std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t at = line.find(separator); at != std::string::npos;
       at = line.find(separator, start)) {
    fields.push_back(line.substr(start, at - start));
    start = at + 1;
  }
  fields.push_back(line.substr(start));
  return fields;
}

// One standard stream (1 or 2) pointed at a file for the length of a case.
class Redirection {
 public:
  Redirection(int fd, DWORD handle_id, const std::string& path)
      : fd_(fd),
        handle_id_(handle_id),
        saved_fd_(_dup(fd)),
        saved_handle_(GetStdHandle(handle_id)) {
    const int file = _wopen(files::Widen(path).c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_TEXT,
                            _S_IREAD | _S_IWRITE);
    if (file < 0) return;
    ok_ = _dup2(file, fd) == 0;
    _close(file);
    if (ok_) SetStdHandle(handle_id, reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
  }
  ~Redirection() {
    if (saved_fd_ >= 0) {
      _dup2(saved_fd_, fd_);
      _close(saved_fd_);
    }
    SetStdHandle(handle_id_, saved_handle_);
  }
  Redirection(const Redirection&) = delete;
  Redirection& operator=(const Redirection&) = delete;
  bool ok() const { return ok_; }

 private:
  int fd_;
  DWORD handle_id_;
  int saved_fd_;
  HANDLE saved_handle_;
  bool ok_ = false;
};

void FlushAll() {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(stdout);
  std::fflush(stderr);
}

// Runs one case; false when its streams could not be set up (it is then not run).
bool RunCase(const std::vector<std::string>& fields) {
  const std::string& folder = fields[0];
  std::vector<const char*> argv{"aiconfig"};
  for (std::size_t i = 4; i < fields.size(); ++i) argv.push_back(fields[i].c_str());
  argv.push_back(nullptr);

  wchar_t home[MAX_PATH + 1];
  const DWORD home_size = GetCurrentDirectoryW(MAX_PATH + 1, home);
  if (!SetCurrentDirectoryW(files::Widen(folder).c_str())) return false;
  int status = -1;
  FlushAll();
  {
    Redirection out(1, STD_OUTPUT_HANDLE, fields[1]);
    Redirection err(2, STD_ERROR_HANDLE, fields[2]);
    if (out.ok() && err.ok()) {
      status = RunCommandLine(static_cast<int>(argv.size() - 1), argv.data());
    }
    FlushAll();
  }
  std::cout.clear();
  std::cerr.clear();
  std::cin.clear();
  if (home_size > 0 && home_size <= MAX_PATH) SetCurrentDirectoryW(home);
  if (status < 0) return false;
  FILE* file = _wfopen(files::Widen(fields[3]).c_str(), L"wb");
  if (file == nullptr) return false;
  std::fprintf(file, "%d\n", status);
  return std::fclose(file) == 0;
}

}  // namespace

int wmain(int argc, wchar_t** wargv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: golden_batch_host.exe LIST\n");
    return 2;
  }
  FILE* list = _wfopen(wargv[1], L"rb");
  if (list == nullptr) {
    std::fprintf(stderr, "golden_batch_host: %s: cannot open\n", files::Narrow(wargv[1]).c_str());
    return 2;
  }
  std::vector<std::vector<std::string>> cases;
  std::string line;
  bool fits = true;
  for (int c = std::fgetc(list); c != EOF && fits; c = std::fgetc(list)) {
    if (c == '\n') {
      if (!line.empty()) cases.push_back(Split(line, '\x1f'));
      line.clear();
      fits = cases.size() <= kMaxCases;
    } else if (c != '\r') {
      line.push_back(static_cast<char>(c));
      fits = line.size() <= kMaxLine;
    }
  }
  std::fclose(list);
  if (!line.empty() && fits) cases.push_back(Split(line, '\x1f'));
  if (!fits) {
    std::fprintf(stderr,
                 "golden_batch_host: the list holds more than %u cases or a line over %u bytes\n",
                 static_cast<unsigned>(kMaxCases), static_cast<unsigned>(kMaxLine));
    return 2;
  }
  std::size_t ran = 0;
  for (const std::vector<std::string>& fields : cases) {
    if (fields.size() < 4) {
      std::fprintf(stderr, "golden_batch_host: a case of fewer than four fields\n");
      continue;
    }
    if (RunCase(fields)) {
      ++ran;
    } else {
      std::fprintf(stderr, "golden_batch_host: %s: could not run the case there\n",
                   fields[0].c_str());
    }
  }
  std::printf("golden_batch_host: ran %u of %u cases\n", static_cast<unsigned>(ran),
              static_cast<unsigned>(cases.size()));
  return 0;
}
