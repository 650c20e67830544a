// `check`: what the editor's lenient reader does silently with a settings file, as compiler-style
// findings. The findings come from the reader itself: an observer watches the editor's own load
// walk over the five editor records and names each decision that a player would not expect.
#pragma once

#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

enum class Severity { kNote, kWarning, kError };

// Every finding check reports, one row each: X(kind, code, severity). The code is the stable
// name that the line and the JSON show (one code can cover findings of different weight); this
// table is the only place where a finding's code and severity are written.
#define KIT_CHECK_FINDINGS(X)                                                                  \
  X(kCannotOpen, "cannot-open", kError)                /* the file cannot be opened */         \
  X(kUtf16, "encoding", kError)                        /* a UTF-16 byte-order mark */          \
  X(kZeroBytes, "encoding", kError)                    /* zero bytes, as UTF-16 holds */       \
  X(kByteOrderMark, "encoding", kWarning)              /* a UTF-8 byte-order mark */           \
  X(kNoSection, "section-not-found", kError)           /* a level's header is nowhere */       \
  X(kNoLineEndAtEnd, "section-not-found", kError)      /* the last line has no line end */     \
  X(kLevelNotRead, "section-not-found", kNote)         /* a level after the load stopped */    \
  X(kSectionNeverClosed, "section-not-closed", kError) /* no "}" before the file's end */      \
  X(kSectionRunsOn, "section-not-closed", kWarning)    /* the next header comes before "}" */  \
  X(kBraceInValue, "section-not-closed", kWarning)     /* a "}" on a key's line */             \
  X(kHeaderShadowed, "header-shadowed", kWarning)      /* a longer name's header read first */ \
  X(kHeaderInText, "header-in-text", kWarning)         /* the header inside other text */      \
  X(kSectionRepeated, "section-repeated", kWarning)    /* a level's second section */          \
  X(kUnknownKey, "unknown-key", kWarning)              /* a "=" line with no known key */      \
  X(kDuplicateKey, "duplicate-key", kWarning)          /* a key given twice in a section */    \
  X(kFlagReadsFalse, "flag-reads-false", kWarning)     /* a flag's word that reads as false */ \
  X(kFlagReadsTrue, "value-text", kWarning)            /* a flag's word holding "true" */      \
  X(kNoDigits, "value-text", kWarning)                 /* a number without digits */           \
  X(kTextAfterNumber, "value-text", kWarning)          /* text after a number */               \
  X(kBeyond32Bits, "out-of-range", kWarning)           /* a number past 32 bits */             \
  X(kBeyondSlider, "out-of-range", kWarning)           /* a value the slider does not offer */ \
  X(kOddAttackDelay, "odd-attack-delay", kWarning)     /* a value between two slider steps */  \
  X(kLineTooLong, "line-too-long", kWarning)           /* a line past 255 characters */

enum class FindingKind {
#define KIT_FINDING_KIND(kind, code, severity) kind,
  KIT_CHECK_FINDINGS(KIT_FINDING_KIND)
#undef KIT_FINDING_KIND
};

struct FindingRow {
  FindingKind kind;
  const char* code;
  Severity severity;
};
inline constexpr FindingRow kFindingRows[] = {
#define KIT_FINDING_ROW(kind, code, severity) {FindingKind::kind, code, Severity::severity},
    KIT_CHECK_FINDINGS(KIT_FINDING_ROW)
#undef KIT_FINDING_ROW
};
constexpr const FindingRow& RowOf(FindingKind kind) { return kFindingRows[static_cast<int>(kind)]; }

struct Finding {
  FindingKind kind = FindingKind::kCannotOpen;
  int line = 0;  // 1-based; 0 for the whole file (it cannot be opened)
  std::string text;
  const char* code() const { return RowOf(kind).code; }  // stable, e.g. "section-not-found"
  Severity severity() const { return RowOf(kind).severity; }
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

// Loads the file as the editor does and reports its findings (KIT_CHECK_FINDINGS), the first
// max_findings (0: all).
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
