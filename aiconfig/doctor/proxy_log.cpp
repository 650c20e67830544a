/*
 * Explains the proxy's log to a player, line by line, with one verdict for the whole. ProxyLog
 * settles a link, a missing or an unreadable log, then hands the end of the file to ExplainLog,
 * which asks ExplainLogLine about each line and keeps the worst verdict. ExplainLogLine works the
 * log's print formats backwards: SplitFormat cuts them up, MatchFormat recovers the values, and
 * the first row of ProxyLogLines that fits in shape and outcome explains the line. For a line that
 * is not kOk, the error code is looked up in ProxyLogErrors, with SystemErrorName as the fallback.
 */
#include "doctor/proxy_log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "base/any_case.h"
#include "doctor/check_table.h"
#include "files.h"
#include "forwarded_exports.h"
#include "log_lines.h"
#include "output/output.h"
#include "output/shell_quote.h"
#include "platform/link_target.h"

namespace {

// Gives "error 5 (access denied)" for a code SystemErrorName knows, and the bare "error 1234" for
// one it does not.
std::string Named(unsigned long code) {
  const std::string name = SystemErrorName(code);
  return "error " + std::to_string(code) + (name.empty() ? "" : " (" + name + ")");
}

constexpr char kRestoreModule[] =
    "put the game's own " KIT_GAME_MODULE
    " back in the game folder, beside Ostrel_Dll.dll (verify the game's files)";
constexpr char kAllowProxy[] =
    "allow Ostrel_Dll.dll in your antivirus or exploit protection, then start the game again";
constexpr char kNothingToDo[] = "nothing to do: the game works, without the new text";

// Fills a row's first two fields. An argument beside # is not expanded, so the first is the
// macro's name as text, while the second expands to the format itself.
#define KIT_LOG_ROW(macro) #macro, macro
// The two rows of an export's line: its function found in the game's module, or not.
// clang-format off
#define KIT_LOG_EXPORT_ROWS(name, ordinal)                                                     \
  {"KIT_LOG_GET_PROC_ADDRESS", KIT_LOG_GET_PROC_ADDRESS(name), LogOutcome::kNonZero,           \
   Verdict::kOk, #name " was found in " KIT_GAME_MODULE, ""},                                  \
  {"KIT_LOG_GET_PROC_ADDRESS", KIT_LOG_GET_PROC_ADDRESS(name), LogOutcome::kZero,              \
   Verdict::kFault, #name " is missing from " KIT_GAME_MODULE, kRestoreModule},
// clang-format on

// The pieces of a format between its conversions ("%u", "%lu", "%s", "%.*s"), without its line
// end, and the conversions themselves.
struct FormatPieces {
  std::vector<std::string> literals;  // one more than conversions
  std::vector<std::string> conversions;
};

// Cuts "x=%s, e=%lu" into the literals "x=", ", e=" and "" and the conversions "%s" and "%lu".
// Empty literals are kept, because MatchFormat relies on a literal before and after each
// conversion.
FormatPieces SplitFormat(const char* format) {
  FormatPieces pieces;
  std::string text = format;
  // ExplainLog passes lines without their line end, so a format that kept its own would match none
  // of them.
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
    text.resize(text.size() - 2);
  std::string literal;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      literal += text[i];
      continue;
    }
    std::size_t end = i + 1;
    // Steps over length and precision marks to the letter: "%.*s" passes '.' and '*' and stops at
    // 's', "%lu" passes 'l' and stops at 'u'. Other marks are not known here: "%08x" would stop at
    // '0' and leave "8x" as literal text, so a format using one needs this loop extended first.
    while (end < text.size() && std::strchr("ls.*", text[end]) != nullptr && text[end] != 's') {
      ++end;
    }
    // end is at the conversion's letter ('u' or 's').
    pieces.literals.push_back(literal);
    pieces.conversions.push_back(text.substr(i, end + 1 - i));
    literal.clear();
    i = end;
  }
  pieces.literals.push_back(literal);
  return pieces;
}

// Twenty digits hold the largest 64-bit value, 18446744073709551615. An empty text fails, so a
// line that lacks its number does not match.
bool AllDigits(const std::string& text) {
  return !text.empty() && text.size() <= 20 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether the line is the format's, and the values of its conversions. The literals between the
// conversions are looked for from the line's end, so that a text the line reports may hold
// anything: linear in the line's length.
bool MatchFormat(const FormatPieces& pieces, const std::string& line,
                 std::vector<std::string>& values) {
  const std::vector<std::string>& literals = pieces.literals;
  const std::string& first = literals.front();
  const std::string& last = literals.back();
  const std::size_t count = pieces.conversions.size();
  // Without conversions the whole line must be equal, and values stays as the caller passed it.
  if (count == 0) return line == first;
  // The size test goes first: it keeps the first and last literals from overlapping in a short
  // line, and the subtraction below it from wrapping.
  if (line.size() < first.size() + last.size() || line.compare(0, first.size(), first) != 0 ||
      line.compare(line.size() - last.size(), last.size(), last) != 0) {
    return false;
  }
  values.assign(count, std::string());
  std::size_t end = line.size() - last.size();  // the end of conversion i's value
  // With "x=%s, e=%u" and the line "x=a, e=b, e=5", the last ", e=" is found at 8, so value 1 is
  // "5" and end becomes 8. Value 0 is then all that lies between "x=" and 8, "a, e=b". A search
  // from the left would have cut the text at its own ", e=".
  for (std::size_t i = count - 1; i > 0; --i) {
    const std::string& literal = literals[i];
    // Makes sure the literal still fits after the first one, which also keeps end - literal.size()
    // from wrapping.
    if (end < first.size() + literal.size()) return false;
    const std::size_t at = line.rfind(literal, end - literal.size());
    if (at == std::string::npos || at < first.size()) return false;
    values[i] = line.substr(at + literal.size(), end - at - literal.size());
    end = at;
  }
  values[0] = line.substr(first.size(), end - first.size());
  for (std::size_t i = 0; i < count; ++i) {
    // Only numbers are checked; a %s value may be anything, even empty.
    if (pieces.conversions[i].back() == 'u' && !AllDigits(values[i])) return false;
  }
  return true;
}

// Compares the values as printed, so only the text "0" is zero. kZero and kNonZero split every
// value between them, as do kNewText and kOtherText. kTrue and kFalse do not: a value that is
// neither word satisfies neither, and a line with only such rows ends up as a foreign one.
bool OutcomeHolds(LogOutcome outcome, const std::string& value) {
  switch (outcome) {
    case LogOutcome::kAny:
      return true;
    case LogOutcome::kZero:
      return value == "0";
    case LogOutcome::kNonZero:
      return value != "0";
    case LogOutcome::kTrue:
      return value == "true";
    case LogOutcome::kFalse:
      return value == "false";
    case LogOutcome::kNewText:
      return value == KIT_NEW_TEXT;
    case LogOutcome::kOtherText:
      return value != KIT_NEW_TEXT;
  }
  return false;
}

}  // namespace

// ExplainLogLine joins this and the next text with "; ", the same shape as a row's explanation and
// its advice.
const char kForeignLogLine[] = "a line the proxy does not write: the log is not the proxy's own";
const char kForeignLogLineNext[] = "delete " KIT_PROXY_LOG_NAME " and start the game again";

// Rows with the same format are told apart by outcome. A row whose verdict is not kOk needs a
// format whose last conversion is the error code, because ExplainLogLine reads values.back() for
// it. A kOk row leaves its advice empty, as that field is not shown for it.
const std::vector<LogLineRow>& ProxyLogLines() {
  static const std::vector<LogLineRow> rows = {
      {KIT_LOG_ROW(KIT_LOG_OPENED), LogOutcome::kAny, Verdict::kOk,
       "the proxy started and opened its log", ""},
      {KIT_LOG_ROW(KIT_LOG_LOAD_LIBRARY), LogOutcome::kNonZero, Verdict::kOk,
       "the game's " KIT_GAME_MODULE " was loaded", ""},
      {KIT_LOG_ROW(KIT_LOG_LOAD_LIBRARY), LogOutcome::kZero, Verdict::kFault,
       KIT_GAME_MODULE " could not be loaded", kRestoreModule},
      {KIT_LOG_ROW(KIT_LOG_CLOSING_NO_LIBRARY), LogOutcome::kAny, Verdict::kFault,
       "the proxy gave up, so the game could not start: " KIT_GAME_MODULE " could not be loaded",
       kRestoreModule},
      KIT_PROXY_EXPORTS(KIT_LOG_EXPORT_ROWS)  // two rows an export, in the log's order
      {KIT_LOG_ROW(KIT_LOG_CLOSING_NO_FUNCTIONS), LogOutcome::kAny, Verdict::kFault,
       "the proxy gave up, so the game could not start: the " KIT_GAME_MODULE
       " found is not the game's own",
       kRestoreModule},
      {KIT_LOG_ROW(KIT_LOG_VIRTUAL_PROTECT), LogOutcome::kTrue, Verdict::kOk,
       "the game's text was made writable", ""},
      {KIT_LOG_ROW(KIT_LOG_VIRTUAL_PROTECT), LogOutcome::kFalse, Verdict::kWarning,
       "the game's memory could not be made writable; the next line says whether the text was "
       "replaced all the same",
       "read the next line"},
      {KIT_LOG_ROW(KIT_LOG_NOT_READABLE), LogOutcome::kAny, Verdict::kWarning,
       "the text was not replaced: there is no readable memory where the game keeps it, so this "
       "is another version of the game (or another program), which the proxy does not change",
       kNothingToDo},
      {KIT_LOG_ROW(KIT_LOG_NOT_REPLACED), LogOutcome::kNewText, Verdict::kOk,
       "the text was not replaced: it read \"" KIT_NEW_TEXT "\" already", ""},
      {KIT_LOG_ROW(KIT_LOG_NOT_REPLACED), LogOutcome::kOtherText, Verdict::kWarning,
       "the text was not replaced: the game holds another text (shown after \"; \") where it "
       "keeps \"" KIT_GAME_TEXT "\", so this is another version of the game, which the proxy does "
       "not change",
       kNothingToDo},
      {KIT_LOG_ROW(KIT_LOG_NOT_WRITABLE), LogOutcome::kAny, Verdict::kWarning,
       "the text was not replaced: it is the expected one, but the game's memory could not be "
       "made writable, as an antivirus or exploit protection does (the game's version is not in "
       "question)",
       kAllowProxy},
      {KIT_LOG_ROW(KIT_LOG_REPLACING), LogOutcome::kAny, Verdict::kOk,
       "the text was found and replaced", ""},
      {KIT_LOG_ROW(KIT_LOG_CLOSING), LogOutcome::kAny, Verdict::kOk,
       "the proxy finished its work and closed the log", ""},
  };
  return rows;
}

// A code found here replaces the advice of the line's row as well as adding its explanation. When
// loading the module fails with code 5, the row's kRestoreModule gives way to kAllowProxy, since
// putting the file back would not help against a refusal.
const std::vector<LogErrorRow>& ProxyLogErrors() {
  static const std::vector<LogErrorRow> rows = {
      {2, "the file was not found: " KIT_GAME_MODULE " is not in the game folder", kRestoreModule},
      {5, "access denied: the system refused, as an antivirus or exploit protection does",
       kAllowProxy},
      {126,
       "the module was not found: " KIT_GAME_MODULE ", or a library that " KIT_GAME_MODULE
       " needs, is missing",
       kRestoreModule},
      {127,
       "a function was not found: the " KIT_GAME_MODULE
       " found is not the game's own (another mod's file, say)",
       kRestoreModule},
      {193,
       "not a valid 32-bit Windows program file: " KIT_GAME_MODULE
       " is damaged or not a 32-bit file",
       kRestoreModule},
      {998,
       "invalid access to memory: there is no usable memory where the game keeps the text, as "
       "in another version of the game",
       kNothingToDo},
  };
  return rows;
}

// Also names codes that have no row in ProxyLogErrors, such as 3 and 1114; for those the log row's
// own advice stands. An unknown code gives an empty text, which Named tests for.
std::string SystemErrorName(unsigned long code) {
  switch (code) {
    case 0:
      return "no error";
    case 2:
      return "the file was not found";
    case 3:
      return "the path was not found";
    case 5:
      return "access denied";
    case 8:
      return "not enough memory";
    case 87:
      return "a parameter is wrong";
    case 126:
      return "the module was not found";
    case 127:
      return "a function was not found";
    case 193:
      return "not a valid 32-bit Windows program file";
    case 487:
      return "the address is not valid";
    case 998:
      return "invalid access to memory";
    case 1114:
      return "a library's start-up failed";
    case 14001:
      return "the side-by-side configuration is wrong";
    default:
      return std::string();
  }
}

std::string ExplainLogLine(const std::string& line, Verdict& verdict) {
  // Split once, at the first call. formats[i] belongs to rows[i], so both must follow the order of
  // ProxyLogLines.
  static const std::vector<FormatPieces> formats = [] {
    std::vector<FormatPieces> split;
    for (const LogLineRow& row : ProxyLogLines()) split.push_back(SplitFormat(row.format));
    return split;
  }();
  const std::vector<LogLineRow>& rows = ProxyLogLines();
  std::vector<std::string> values;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!MatchFormat(formats[i], line, values)) continue;
    // The outcome is the first value reported (a handle, an address, "true" or a text) where
    // the line has more than its last-error code.
    const std::string outcome = values.size() > 1 ? values.front() : std::string();
    // A row that fits in shape but not in outcome is passed over: a load that returned 0 skips the
    // kNonZero row and is explained by the kZero row after it.
    if (!OutcomeHolds(rows[i].outcome, outcome)) continue;
    const LogLineRow& row = rows[i];
    verdict = row.verdict;
    // The error code is left out for a line that went well, because Windows' last-error value is
    // not reliably reset by a call that succeeds.
    if (row.verdict == Verdict::kOk) return row.explanation;
    const unsigned long code = std::strtoul(values.back().c_str(), nullptr, 10);
    std::string words = std::string(row.explanation) + ": " + Named(code);
    const char* next = row.next;
    for (const LogErrorRow& error : ProxyLogErrors()) {
      if (error.code != code) continue;
      words = std::string(row.explanation) + ": error " + std::to_string(code) + ", " +
              error.explanation;
      next = error.next;
    }
    return words + "; " + next;
  }
  // No row fitted, so the line gets a warning rather than a fault: it says nothing about whether
  // the game itself works.
  verdict = Verdict::kWarning;
  return std::string(kForeignLogLine) + "; " + kForeignLogLineNext;
}

DoctorResult ExplainLog(const std::string& file_name, const std::string& tail, bool cut) {
  DoctorResult result;
  result.name = kProxyLogCheck;
  std::string bytes = tail;
  if (cut) {
    // The first line read is most likely the end of a longer one.
    const std::string::size_type line_end = bytes.find('\n');
    // If the part read holds no line end, all of it goes. No line is counted then, and the result
    // is the warning about a missing closing line.
    bytes.erase(0, line_end == std::string::npos ? bytes.size() : line_end + 1);
    result.details.push_back("(only the last " + std::to_string(kLogTail / 1024) +
                             " KB of the log are read)");
  }
  std::istringstream in(bytes);
  std::string line;
  std::string summary = "the last start of the game with the proxy went well";
  bool closed = false;
  int number = 0;
  while (std::getline(in, line)) {
    // getline splits at '\n' and leaves the '\r' of a Windows line end, which would spoil the
    // match with the format's last literal.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    // Counts the non-empty lines read, so in a cut log number 1 is the first whole line of the
    // tail, not of the file.
    ++number;
    Verdict verdict = Verdict::kOk;
    const std::string words = ExplainLogLine(line, verdict);
    // 11 is the length of "Log closing". Only the start is compared, so whatever follows, such as
    // an error code, does not matter; a shorter line simply differs.
    if (line.compare(0, 11, "Log closing") == 0) closed = true;
    // Strictly greater, so among lines of equal verdict the first one gives the summary. This
    // relies on Verdict's values rising with severity.
    if (verdict > result.verdict) {
      result.verdict = verdict;
      summary = words;
    }
    // The limit applies to what is shown, not to what is judged: a fault beyond it still sets the
    // verdict and the summary.
    if (number <= static_cast<int>(kMaxDetails)) {
      result.details.push_back(std::to_string(number) + " " + output::Shortened(line, 200) + ": " +
                               words);
    }
  }
  if (number > static_cast<int>(kMaxDetails)) {
    result.details.push_back("... and " + std::to_string(number - kMaxDetails) +
                             " more lines, not shown");
  }
  if (!closed) {
    result.verdict = std::max(result.verdict, Verdict::kWarning);
    // A fault keeps its own summary, since it explains more than the missing end does. A warning's
    // summary is replaced by this one, though its line may still stand in the details.
    if (result.verdict == Verdict::kWarning) {
      summary =
          "the log ends before its closing line: the game stopped while the proxy was "
          "loading";
    }
  }
  result.message = file_name + ": " + summary;
  return result;
}

DoctorResult ProxyLog(const std::string& game_dir) {
  const std::string file = any_case::PathIn(game_dir, KIT_PROXY_LOG_NAME);
  const std::string file_name = BelowGameFolder(game_dir, file);
  // The proxy neither follows a link at its log's name nor empties what it leads to: what is
  // there is no log of its own.
  std::string target;
  // The link is looked at before the state, so it is reported as a link whatever it leads to. An
  // empty target only drops the " to ..." part of the message.
  const link_target::Link link = link_target::Read(file, target);
  if (link != link_target::Link::kNone) {
    return MakeResult(kProxyLogCheck, Verdict::kWarning,
                      file_name + " is a link" +
                          (target.empty() ? std::string() : " to " + shell_quote::Shown(target)) +
                          ": the proxy writes no log through a link, so the game's starts leave "
                          "no log here. Delete the link; the next start writes the log.");
  }
  const files::FileState state = files::ReadState(file);
  // No log is the normal state of a game without such a mod, hence kOk and not a warning.
  if (state == files::FileState::kMissing) {
    return MakeResult(kProxyLogCheck, Verdict::kOk,
                      "no " KIT_PROXY_LOG_NAME
                      ": the game has not loaded Ostrel_Dll.dll; only a mod made for it does");
  }
  std::string bytes;
  bool cut = false;
  // The || keeps ReadEnd from being tried on anything but an ordinary file. cut goes on to
  // ExplainLog, which needs it to drop a partial first line.
  if (state != files::FileState::kFile || !files::ReadEnd(file, kLogTail, bytes, cut)) {
    return MakeResult(kProxyLogCheck, Verdict::kWarning,
                      file_name + " " + files::Describe(state) +
                          ": the proxy cannot write its log there. Move it out of the way.");
  }
  return ExplainLog(file_name, bytes, cut);
}
