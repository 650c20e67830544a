// doctor's reading of the proxy's log (the game folder's VAVIra_Ostrel_log.txt, which the proxy
// writes at every start of the game that loads it): each line in plain words, with what to do
// where a line reports a failure. The words come from one table, a row for each format the proxy
// writes (proxy/log_lines.h) and outcome, which the unit tests hold to the proxy's source and to
// the player's guide.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "doctor/result.h"

// The check "proxy-log": the log's last start of the game, line by line.
DoctorResult ProxyLog(const std::string& game_dir);

// How much of the proxy's log is read: its end, where the last start of the game is.
constexpr std::size_t kLogTail = 64 * 1024;
// The proxy-log check over the log's last bytes (cut: the file held more before them).
DoctorResult ExplainLog(const std::string& file_name, const std::string& tail, bool cut);

// One line of the proxy's log in plain words, with what to do where the line reports a failure;
// verdict set to the line's weight.
std::string ExplainLogLine(const std::string& line, Verdict& verdict);

// The system's name of a Windows error number ("the specified module could not be found"), or
// an empty text for numbers it does not know.
std::string SystemErrorName(unsigned long code);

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
