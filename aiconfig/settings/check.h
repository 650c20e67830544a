// `check`: what the editor's lenient reader does silently with a settings file, as compiler-style
// findings. The findings come from the reader itself: an observer watches the editor's own load
// walk over the five editor records and names each decision that a player would not expect.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

enum class Severity { kNote, kWarning, kError };

struct Finding {
  int line = 0;  // 1-based; 0 for the whole file (it cannot be opened)
  Severity severity = Severity::kNote;
  std::string text;
  std::string code;  // stable, e.g. "section-not-found"
};

// What check found in one file: the first findings in line order, within a bound, and the
// counts of all of them, so that a file of millions of findings costs little memory.
struct CheckReport {
  std::vector<Finding> findings;            // ordered by line, at most the limit given
  int errors = 0, warnings = 0, notes = 0;  // every finding, kept or not
  std::map<std::string, int> left_out;      // the findings not kept, by code
  bool cut() const { return !left_out.empty(); }
  // 0 none, 1 warnings or notes only, 2 an error.
  int status() const { return errors > 0 ? 2 : warnings + notes > 0 ? 1 : 0; }
};

// How many findings a file keeps unless told otherwise.
constexpr std::size_t kDefaultMaxFindings = 100;

// Loads the file as the editor does and reports its findings, the first max_findings (0: all).
// Codes: cannot-open, encoding, section-not-found, section-not-closed, header-shadowed,
// header-in-text, section-repeated, unknown-key, duplicate-key, flag-reads-false, value-text,
// out-of-range, odd-attack-delay, line-too-long.
CheckReport CheckFile(const std::string& file, std::size_t max_findings = kDefaultMaxFindings);
// The same over text already in memory, as a stream of the editor's reading sees it (no
// text-mode translation); used by the fuzzer.
CheckReport CheckText(const std::string& bytes, std::size_t max_findings = kDefaultMaxFindings);

// "FILE:LINE: error|warning|note: text [code]" (no LINE for the whole file).
std::string FormatFinding(const std::string& file, const Finding& finding);
nlohmann::ordered_json FindingJson(const std::string& file, const Finding& finding);
const char* SeverityName(Severity severity);
// "and 12 more: 10 unknown-key, 2 value-text", for the findings left out.
std::string LeftOutLine(const CheckReport& report);
// "2 errors, 10 warnings, 1 note in 3 files"
std::string CountLine(int errors, int warnings, int notes, int files);
