// `check`: what the editor's lenient reader does silently with a settings file, as compiler-style
// findings. The findings come from the reader itself: an observer watches the editor's own load
// walk over the five editor records and names each decision that a player would not expect.
#pragma once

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

// Loads the file as the editor does and returns the findings, ordered by line.
// Codes: cannot-open, encoding, section-not-found, section-not-closed, header-shadowed,
// header-in-text, unknown-key, duplicate-key, flag-reads-false, value-text, out-of-range,
// odd-attack-delay, line-too-long.
std::vector<Finding> CheckFile(const std::string& file);
// The same over text already in memory, as a stream of the editor's reading sees it (no
// text-mode translation); used by the fuzzer.
std::vector<Finding> CheckText(const std::string& bytes);

// "FILE:LINE: error|warning|note: text [code]" (no LINE for the whole file).
std::string FormatFinding(const std::string& file, const Finding& finding);
nlohmann::ordered_json FindingJson(const std::string& file, const Finding& finding);
const char* SeverityName(Severity severity);

// 0 none, 1 warnings or notes only, 2 an error.
int CheckStatus(const std::vector<Finding>& findings);
