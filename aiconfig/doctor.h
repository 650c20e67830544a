// `doctor`: a list of checks of a game folder, each giving one verdict with what to do. It reads
// files only; it never loads or runs them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

enum class Verdict { kOk, kWarning, kFault };

struct DoctorResult {
  std::string name;  // stable, e.g. "settings-file"
  Verdict verdict = Verdict::kOk;
  std::string message;               // what was found, and what to do
  std::vector<std::string> details;  // further lines (the log, explained line by line)
};

// One check of the folder. A new check is a function added to DoctorChecks(). A check with
// nothing to say on this folder returns an empty name and is left out of the output.
using DoctorCheck = DoctorResult (*)(const std::string& game_dir);
const std::vector<DoctorCheck>& DoctorChecks();

// The system's name of a Windows error number ("the specified module could not be found"), or
// an empty text for numbers it does not know.
std::string SystemErrorName(unsigned long code);
// One line of the proxy's log in plain words; verdict set to the line's weight.
std::string ExplainLogLine(const std::string& line, Verdict& verdict);

// How much of the proxy's log is read: its end, where the last start of the game is.
constexpr std::size_t kLogTail = 64 * 1024;
// At most this many detail lines a check, then one line counting the rest.
constexpr std::size_t kMaxDetails = 100;
// The proxy-log check over the log's last bytes (cut: the file held more before them).
DoctorResult ExplainLog(const std::string& file_name, const std::string& tail, bool cut);
