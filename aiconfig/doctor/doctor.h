// `doctor`: a list of checks of a game folder, each giving one verdict with what to do. It reads
// files only; it never loads or runs them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

enum class Verdict { kOk, kWarning, kFault };
// "ok", "warning" or "fault", as doctor prints a verdict.
const char* VerdictName(Verdict verdict);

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

// Every check's result for the folder, in the order doctor prints them (one result when the
// folder is no game folder at all), details capped as printed. Reads files only.
std::vector<DoctorResult> DiagnoseFolder(const std::string& game_dir);

// The system's name of a Windows error number ("the specified module could not be found"), or
// an empty text for numbers it does not know.
std::string SystemErrorName(unsigned long code);
// One line of the proxy's log in plain words, with what to do where the line reports a failure;
// verdict set to the line's weight.
std::string ExplainLogLine(const std::string& line, Verdict& verdict);

// What a line of the proxy's log says about the value it reports (its handle, address or
// "true"/"false", or the text found in the game's memory).
enum class LogOutcome { kAny, kZero, kNonZero, kTrue, kFalse, kNewText, kOtherText };

// One row of the proxy-log table: a format of the proxy's (proxy/log_lines.h) with one outcome,
// and what doctor and the player's guide say of it. A line that reports a failure has a next
// step; the last-error code's own row (LogErrorRow), where there is one, replaces that step.
struct LogLineRow {
  const char* macro;   // the format's name in log_lines.h, e.g. "KIT_LOG_OPENED"
  const char* format;  // the proxy's format, "\r\n" included
  LogOutcome outcome;
  Verdict verdict;
  const char* explanation;
  const char* next;  // empty for a line that reports no failure
};
// Every row; a format of the proxy's has one row per outcome it can show.
const std::vector<LogLineRow>& ProxyLogLines();

// A last-error code that matters on a failure line: what it means there and what to do.
struct LogErrorRow {
  unsigned long code;
  const char* explanation;
  const char* next;
};
const std::vector<LogErrorRow>& ProxyLogErrors();
// What doctor says of a line no format of the proxy's gives, and what to do.
extern const char kForeignLogLine[];
extern const char kForeignLogLineNext[];

// How much of the proxy's log is read: its end, where the last start of the game is.
constexpr std::size_t kLogTail = 64 * 1024;
// At most this many detail lines a check, then one line counting the rest.
constexpr std::size_t kMaxDetails = 100;
// The proxy-log check over the log's last bytes (cut: the file held more before them).
DoctorResult ExplainLog(const std::string& file_name, const std::string& tail, bool cut);
