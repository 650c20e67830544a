/*
 * Checks a settings file by running the editor's own load over it and reporting what that load
 * decides without a word. CheckObserver receives the reader's callbacks, follows line numbers and
 * the current section through them, and hands findings to a FindingCollector, which bounds and
 * orders them. Two checks look at the bytes instead: CheckEncoding at how the text was saved, and
 * CheckRepeatedHeaders, in a second pass, at sections the load never reaches. CheckFile and
 * CheckText run these steps in the same order, and the functions at the end turn the report into
 * text or JSON.
 */
#include "settings/check.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <tuple>

#include "ai_settings.h"
#include "files.h"
#include "output/output.h"
#include "output/shell_quote.h"
#include "settings/levels.h"
#include "settings/message_capture.h"
#include "settings/missing_settings.h"
#include "settings/settings_paths.h"
#include "settings_wording.h"

namespace {

constexpr char kHeaderPrefix[] = KIT_SECTION_PREFIX;

// The file's own text, quoted; a long text is cut where a character starts, so the quote stays
// whole UTF-8 when the file is.
std::string Quoted(const std::string& text, std::size_t limit = 60) {
  // Leading blanks go, tabs become spaces and line ends are dropped, so the quote stays on one
  // line of output. Text of nothing but blanks gives an empty pair of quotes.
  std::string shown;
  const std::string::size_type start = text.find_first_not_of(" \t");
  for (char c : text.substr(start == std::string::npos ? text.size() : start)) {
    if (c == '\r' || c == '\n') continue;
    shown += c == '\t' ? ' ' : c;
  }
  return "\"" + output::Shortened(shown, limit) + "\"";
}

// The cast matters: isalnum is undefined for a negative char, which a byte above 127 becomes where
// char is signed.
bool IsNameCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Needs zero-terminated text. The zero is not a blank, so the walk stops there at the latest.
const char* SkipBlanks(const char* text) {
  while (IsBlank(*text)) ++text;
  return text;
}

// True when nothing but blanks and at most one "," follow.
bool OnlyCommaAfter(const char* text) {
  text = SkipBlanks(text);
  if (*text == ',') text = SkipBlanks(text + 1);
  return *text == '\0';
}

// Keeps the first findings in line order within a bound, and counts every one.
class FindingCollector {
 public:
  // A limit of 0 means no bound: every finding is kept.
  explicit FindingCollector(std::size_t limit) : limit_(limit) {}

  // False when a finding on this line would not be kept: the bound is reached, and every kept
  // finding lies above it or on it.
  bool Keeps(int line) const {
    // The heap's front is the kept finding furthest down. A new one on that same line would lose
    // to it as well, having come later, hence "<" and not "<=".
    return limit_ == 0 || kept_.size() < limit_ || line < kept_.front().finding.line;
  }
  // A finding that is not kept, counted only.
  void Count(FindingKind kind) {
    Tally(RowOf(kind).severity);
    LeaveOut(RowOf(kind).code);
  }

  void Add(const Finding& finding) {
    Tally(finding.severity());
    Entry entry{finding, order_++};
    if (limit_ == 0 || kept_.size() < limit_) {
      kept_.push_back(entry);
      std::push_heap(kept_.begin(), kept_.end(), Later);
      return;
    }
    // The kept finding furthest down the file gives way to one above it.
    if (Later(entry, kept_.front())) {
      // pop_heap moves the last finding in file order to the back, where it is counted by its code
      // and overwritten; push_heap then restores the heap.
      std::pop_heap(kept_.begin(), kept_.end(), Later);
      LeaveOut(kept_.back().finding.code());
      kept_.back() = entry;
      std::push_heap(kept_.begin(), kept_.end(), Later);
    } else {
      LeaveOut(finding.code());
    }
  }

  // To be called once, at the end: it empties the kept findings, and a second call would add the
  // left-out counts to the report again.
  CheckReport Finish() {
    for (const auto& entry : left_out_) report_.left_out[entry.first] += entry.second;
    // The heap is only partly ordered; this sort puts the findings in line order, and those of one
    // line in the order they were added.
    std::sort(kept_.begin(), kept_.end(), Later);
    for (Entry& entry : kept_) report_.findings.push_back(std::move(entry.finding));
    kept_.clear();
    return report_;
  }

 private:
  // A short list searched in place: there are only a dozen codes, and millions of findings.
  void LeaveOut(const char* code) {
    for (auto& entry : left_out_) {
      if (entry.first == code) {
        ++entry.second;
        return;
      }
    }
    left_out_.emplace_back(code, 1);
  }

  void Tally(Severity severity) {
    (severity == Severity::kError     ? report_.errors
     : severity == Severity::kWarning ? report_.warnings
                                      : report_.notes) += 1;
  }

  struct Entry {
    Finding finding;
    // Running number of the finding, which settles the order between findings on the same line.
    std::uint64_t order;
  };
  // Heap order: true when a comes before b in the file (the heap's top is the last one).
  static bool Later(const Entry& a, const Entry& b) {
    return a.finding.line != b.finding.line ? a.finding.line < b.finding.line : a.order < b.order;
  }

  std::size_t limit_;
  std::vector<Entry> kept_;
  std::uint64_t order_ = 0;
  std::vector<std::pair<std::string, int>> left_out_;
  CheckReport report_;
};

// Watches one load walk and turns the reader's silent decisions into findings.
class CheckObserver : public ReadObserver {
 public:
  explicit CheckObserver(FindingCollector& findings) : findings_(findings) {}

  void Rewound(std::size_t) override {
    // Kept for SectionUnfinished, which needs the last line number of the search before when the
    // new search cannot read a line at all.
    lines_before_rewind_ = line_;
    // Each record's search reads the file again from its start: what a line says of itself
    // alone was said when an earlier search read it.
    lines_read_before_ = std::max(lines_read_before_, line_);
    line_ = 0;
  }

  void SearchStarted(const AISettings& record) override {
    record_ = record.szName != nullptr ? record.szName : "";
    lines_in_search_ = 0;
    // 0 stands for no header found yet, as lines are counted from 1.
    header_line_ = 0;
    ran_on_ = false;
    // Duplicates are judged within one section, so the lines noted for the previous record must
    // not carry over.
    std::fill(std::begin(key_lines_), std::end(key_lines_), 0);
  }

  void LineRead(const char*, bool cut) override {
    ++line_;
    ++lines_in_search_;
    if (cut && line_ > lines_read_before_) {
      Add(FindingKind::kLineTooLong, line_, [&] {
        const std::string count = std::to_string(kLineCharactersRead);
        return "line longer than " + count + " characters: the editor reads its first " + count +
               " characters and skips the rest";
      });
    }
  }

  void HeaderFound(const char* line, const char* at) override {
    header_line_ = line_;
    // Relies on the reader having matched the prefix and the record's name at this spot; the
    // pointer then lands just after the name, on the closing zero at the latest.
    const char* end = at + std::strlen(kHeaderPrefix) + record_.size();
    // The reader's match is by text, not by whole word: a search for a level called Hard would
    // also stop at a header for Hard2. The character after the name gives that away.
    if (IsNameCharacter(*end)) {
      const char* word_end = end;
      while (IsNameCharacter(*word_end)) ++word_end;
      const std::string other(at, word_end);
      Add(FindingKind::kHeaderShadowed, line_, [&] {
        return std::string(record_ + " reads the section headed " + Quoted(other) +
                           ", the first line that holds \"" KIT_SECTION_PREFIX + record_ +
                           "\"; a section of " + record_ + "'s own further down is never read");
      });
      return;
    }
    // The written form is the header, " =", nothing more; "{" on the same line is harmless.
    const char* rest = SkipBlanks(end);
    if (*rest == '=') rest = SkipBlanks(rest + 1);
    if (*rest == '{') rest = SkipBlanks(rest + 1);
    // The first test catches text before the header, the second anything after the optional "="
    // and "{".
    if (SkipBlanks(line) != at || *rest != '\0') {
      Add(FindingKind::kHeaderInText, line_, [&] {
        return std::string("the header of " + record_ + " stands inside other text " +
                           Quoted(line) + ": the editor reads the lines after it as " + record_ +
                           "'s section all the same and ignores the rest of this line");
      });
    }
  }

  void KeyTaken(int key, const char* value, std::int32_t stored) override {
    const std::string setting = record_ + "'s " + wording::kSettingCaptions[key];
    // Once the section has run on into the next one, a repeated key belongs to that next section;
    // the run-on finding already covers it, so no duplicate is reported.
    if (key_lines_[key] != 0 && !ran_on_) {
      Add(FindingKind::kDuplicateKey, line_, [&] {
        return std::string(std::string(kSettingsKeys[key]) + " is given again in the section of " +
                           record_ + " (first on line " + std::to_string(key_lines_[key]) +
                           "): the editor takes this later value");
      });
    }
    key_lines_[key] = line_;
    if (std::strchr(value, '}') != nullptr) {
      Add(FindingKind::kBraceInValue, line_, [&] {
        return std::string(
            "this line sets " + setting +
            " and so its \"}\" does not close the section: the editor reads on into the "
            "lines after it");
      });
    }
    // Keys are numbered with the numeric settings first and the flags from kFirstFlagKey on, so
    // the index alone picks the check.
    if (key >= kFirstFlagKey) {
      CheckFlag(setting, value, stored);
    } else {
      CheckNumber(key, setting, value, stored);
    }
  }

  void LineSkipped(const char* line) override {
    // A header met while a section is still open means that its "}" is missing. It is reported
    // once per search, at the open section's own header, however many headers follow.
    if (std::strstr(line, kHeaderPrefix) != nullptr) {
      if (!ran_on_) {
        ran_on_ = true;
        Add(FindingKind::kSectionRunsOn, header_line_, [&] {
          return std::string("the section of " + record_ +
                             " has no closing \"}\" before the next header on line " +
                             std::to_string(line_) + ": " + record_ +
                             " takes the next section's values too, up to its \"}\"");
        });
      }
      // Leaves before the "=" test below, which would report a header with an "=" as an unknown
      // key.
      return;
    }
    if (std::strchr(line, '=') != nullptr && line_ > lines_read_before_) {
      Add(FindingKind::kUnknownKey, line_, [&] {
        return std::string("no known key on this line " + Quoted(line) +
                           ": the editor ignores it (keys are case-sensitive, such as iDancing)");
      });
    }
  }

  void SectionUnfinished(bool header_found) override {
    if (header_found) {
      Add(FindingKind::kSectionNeverClosed, header_line_, [&] {
        return std::string(
            "the section of " + record_ +
            " is never closed by a line with \"}\": the editor stops at the end of the file "
            "with \"Invalid file syntax!\"; " +
            record_ + " keeps the values read so far");
      });
    } else if (lines_in_search_ == 0 && lines_before_rewind_ > 0) {
      line_ = lines_before_rewind_;
      Add(FindingKind::kNoLineEndAtEnd, line_, [&] {
        return std::string(
            "the file ends right after this closing line, with no line end: the editor reads "
            "no "
            "further and stops with \"Invalid file syntax!\" before " +
            record_ + " (add a line end)");
      });
    } else {
      Add(FindingKind::kNoSection, std::max(line_, 1), [&] {
        return std::string("no section for " + record_ + " (a line holding \"" KIT_SECTION_PREFIX +
                           record_ + "\"): the editor stops with \"Invalid file syntax!\"; " +
                           record_ + " keeps the values it had");
      });
    }
    // Remembered for LoadStopped, whose findings for the levels not reached point to the line
    // where the load gave up.
    stop_line_ = header_found ? header_line_ : std::max(line_, 1);
  }

  void LoadStopped(std::size_t position) override {
    // The record at position has its own finding from SectionUnfinished, so the list starts with
    // the level after it.
    for (int i = static_cast<int>(position) + 1; i < wording::kLevelCount; ++i) {
      Add(FindingKind::kLevelNotRead, stop_line_, [&] {
        return std::string(
            std::string(wording::kLevelNames[i]) +
            " is not read: the load stopped before it, so it keeps the values it had");
      });
    }
  }

 private:
  // The text is made only for a finding that is kept: a file of millions of findings costs the
  // time of counting them.
  template <typename MakeText>
  void Add(FindingKind kind, int line, const MakeText& make_text) {
    // Either way the severity totals rise by one. Only the text is skipped for a finding that
    // would be left out, and make_text runs before this returns, so the callers' lambdas may
    // capture locals by reference.
    if (!findings_.Keeps(line)) {
      findings_.Count(kind);
      return;
    }
    Finding finding;
    finding.kind = kind;
    finding.line = line;
    finding.text = make_text();
    findings_.Add(finding);
  }

  // Compares the value as written with what the reader stored, and stays silent only for a plain
  // true or false with at most a comma after it. "false," stored as 0 gives no finding; "False"
  // stored as 0 does, and so does "untrue" stored as 1.
  void CheckFlag(const std::string& setting, const char* value, std::int32_t stored) {
    const char* start = SkipBlanks(value);
    const char* end = start;
    while (*end != '\0' && *end != ',' && !IsBlank(*end)) ++end;
    const std::string word(start, end);
    const bool plain = OnlyCommaAfter(end);
    if (stored == 0 && !(word == "false" && plain)) {
      Add(FindingKind::kFlagReadsFalse, line_, [&] {
        return std::string(Quoted(SkipBlanks(value)) + " reads as false: " + setting +
                           " is off (only the lower-case word true turns it on)");
      });
    } else if (stored != 0 && !(word == "true" && plain)) {
      Add(FindingKind::kFlagReadsTrue, line_, [&] {
        return std::string(Quoted(SkipBlanks(value)) +
                           " reads as true because it holds \"true\": " + setting + " is on");
      });
    }
  }

  void CheckNumber(int key, const std::string& setting, const char* value, std::int32_t stored) {
    const char* text = SkipBlanks(value);
    if (*text == '+' || *text == '-') ++text;
    const char* digits = text;
    unsigned long long magnitude = 0;
    bool huge = false;
    while (*text >= '0' && *text <= '9') {
      magnitude = magnitude * 10 + static_cast<unsigned>(*text - '0');
      // Pins the value just above 32 bits once it gets there, so further digits cannot overflow
      // the 64-bit sum, however long the number is.
      if (magnitude > 0xFFFFFFFFull) huge = true, magnitude = 0xFFFFFFFFull + 1;
      ++text;
    }
    const std::string stored_text = std::to_string(stored);
    // No digit was passed, as in "abc", "-" or an empty value. The range checks below have nothing
    // to judge then.
    if (text == digits) {
      Add(FindingKind::kNoDigits, line_, [&] {
        return std::string("the value " + Quoted(SkipBlanks(value)) + " has no digits: " + setting +
                           " reads as 0");
      });
      return;
    }
    // For "1.5" the digits end at the ".", so the rest counts as text after the number; "15 ,"
    // passes, as blanks and one comma are allowed.
    if (!OnlyCommaAfter(text)) {
      Add(FindingKind::kTextAfterNumber, line_, [&] {
        return std::string("text after the number is ignored " + Quoted(SkipBlanks(value)) + ": " +
                           setting + " reads as " + stored_text);
      });
    }
    // The sign is read again from the value because text has moved past it.
    const bool negative = *SkipBlanks(value) == '-';
    // The negative side reaches one further: -2147483648 fits, while 2147483648 does not.
    if (huge || magnitude > (negative ? 0x80000000ull : 0x7FFFFFFFull)) {
      Add(FindingKind::kBeyond32Bits, line_, [&] {
        return std::string("the number does not fit in 32 bits: " + setting + " reads as " +
                           stored_text);
      });
      // The stored number is no longer the one written, so comparing it with the slider would only
      // mislead.
      return;
    }
    const wording::Slider& slider = wording::kSliders[key];
    const std::string unit = slider.unit != nullptr ? std::string(" ") + slider.unit : "";
    if (stored < wording::LowestValue(slider) || stored > wording::HighestValue(slider)) {
      Add(FindingKind::kBeyondSlider, line_, [&] {
        return std::string(setting + " is " + stored_text + unit +
                           ", beyond what the window offers (" +
                           std::to_string(wording::LowestValue(slider)) + " to " +
                           std::to_string(wording::HighestValue(slider)) +
                           "): its slider shows the nearest end, and once the slider repaints "
                           "the window keeps that value");
      });
    }
    // With a step of 2, 7 leaves 1 and is reported, and -3 leaves -1, which is not 0 either; a
    // step of 1 never leaves a rest. One value can get this finding and the one above.
    if (stored % slider.step != 0) {
      Add(FindingKind::kOddAttackDelay, line_, [&] {
        return std::string(
            setting + " is " + stored_text + unit + ", an odd number: the window shows and keeps " +
            std::to_string(wording::AsShown(slider, stored)) + " once its tab is shown");
      });
    }
  }

  std::string record_;
  int line_ = 0;
  int lines_in_search_ = 0;
  int lines_before_rewind_ = 0;
  // Line of the current section's header, where findings about the section as a whole are put.
  int header_line_ = 0;
  int stop_line_ = 1;
  bool ran_on_ = false;
  // Line on which each key was last taken in the current section; 0 means not yet.
  int key_lines_[kSettingsKeyCount] = {};
  // The furthest line any earlier search has read. Findings about a line by itself are made only
  // beyond it, so that several searches over the same lines do not repeat them.
  int lines_read_before_ = 0;
  FindingCollector& findings_;
};

// What the first bytes say about how the file was saved.
void CheckEncoding(const std::string& bytes, FindingCollector& findings) {
  Finding finding;
  finding.line = 1;
  // The order of the tests matters: UTF-16 text usually holds zero bytes too, so its mark is
  // looked for first. At most one of the three findings is made.
  if (bytes.size() >= 2 &&
      ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) {
    finding.kind = FindingKind::kUtf16;
    finding.text =
        "the file is saved as UTF-16 (two bytes a character): the editor finds no section in "
        "it; save it as plain ANSI text";
  } else if (bytes.find('\0', 0) != std::string::npos) {
    finding.kind = FindingKind::kZeroBytes;
    finding.text =
        "the file holds zero bytes, as a UTF-16 file does: the editor stops reading each line "
        "at the first of them; save it as plain ANSI text";
  } else if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    // For a text shorter than three bytes compare takes what is there and finds it unequal, so no
    // length test is needed.
    finding.kind = FindingKind::kByteOrderMark;
    finding.text =
        "the file starts with a UTF-8 byte-order mark: the editor reads its three bytes as "
        "part of the first line; save it without the mark";
  } else {
    return;
  }
  findings.Add(finding);
}

// Headers of a level met again after that level's first section: the editor's search for a level
// stops at the first line holding its header, so a later section of the same level is never
// read. Only the first kLineCharactersRead of a line count, as only those reach the editor.
void CheckRepeatedHeaders(std::istream& in, FindingCollector& findings) {
  int first_line[wording::kLevelCount] = {};
  std::vector<char> block(1 << 16);
  std::string line;  // the first kLineCharactersRead of the line being read
  int number = 1;
  const auto header_line = [&]() {
    // Looks at every header on the line, not just the first. The name is taken up to the first
    // character that cannot belong to one, so only a whole level name matches.
    for (std::string::size_type at = line.find(kHeaderPrefix); at != std::string::npos;
         at = line.find(kHeaderPrefix, at + 1)) {
      const std::string::size_type start = at + std::strlen(kHeaderPrefix);
      std::string::size_type end = start;
      while (end < line.size() && IsNameCharacter(line[end])) ++end;
      for (int level = 0; level < wording::kLevelCount; ++level) {
        if (line.compare(start, end - start, wording::kLevelNames[level]) != 0) continue;
        if (first_line[level] == 0) {
          first_line[level] = number;
        } else if (first_line[level] != number) {
          const int first = first_line[level];
          Finding finding;
          finding.line = number;
          finding.kind = FindingKind::kSectionRepeated;
          finding.text = std::string("a second section of ") + wording::kLevelNames[level] +
                         " (the first is on line " + std::to_string(first) +
                         "): the editor reads the first and never this one";
          findings.Add(finding);
        }
      }
    }
  };
  bool pending = false;  // a line has begun that has not ended yet
  // The last block is usually short: read then fails but gcount still tells how many bytes came.
  // The next round gets none, which ends the loop.
  while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
    const char* data = block.data();
    const char* const end = data + in.gcount();
    while (data < end) {
      const char* line_end = static_cast<const char*>(std::memchr(data, '\n', end - data));
      const char* piece_end = line_end != nullptr ? line_end : end;
      // Only the part that the reader would see is stored, so a line of any length takes bounded
      // memory; the rest is passed over up to its line end.
      if (line.size() < kLineCharactersRead) {
        line.append(data,
                    std::min<std::size_t>(kLineCharactersRead - line.size(), piece_end - data));
      }
      pending = true;
      // The line goes on in the next block: what was stored of it stays in line, and number does
      // not move.
      if (line_end == nullptr) break;
      if (line.find(kHeaderPrefix) != std::string::npos) header_line();
      line.clear();
      pending = false;
      ++number;
      data = line_end + 1;
    }
  }
  // A last line without a line end never reaches the check inside the loop.
  if (pending && line.find(kHeaderPrefix) != std::string::npos) header_line();
}

}  // namespace

CheckReport CheckFile(const std::string& file, std::size_t max_findings) {
  FindingCollector findings(max_findings);
  // How the file was saved shows in its first bytes; the rest is the reader's business.
  std::string bytes;
  if (!files::ReadStart(file, 4096, bytes)) {
    const files::FileState state = files::ReadState(file);
    Finding finding;
    finding.kind = FindingKind::kCannotOpen;
    finding.text = "cannot open the file";
    // A missing file needs no more words, and for one that looks like an ordinary file the state
    // would explain nothing.
    if (state != files::FileState::kMissing && state != files::FileState::kFile) {
      finding.text += std::string(" (it ") + files::Describe(state) + ")";
    }
    // Reset reads the defaults file; any other is read as the settings file at start.
    finding.text += IsDefaultsFile(file)
                        ? std::string(
                              ": the editor shows \"File error!\" on Reset and keeps the "
                              "values shown")
                        : ": " + std::string(kMissingSettingsSentence);
    findings.Add(finding);
    return findings.Finish();
  }
  CheckEncoding(bytes, findings);
  MessageCapture quiet;
  EditorLevels levels;
  CheckObserver observer(findings);
  // What stops the load is not asked for here: it reaches the report through the observer's
  // callbacks.
  levels.Load(file, &observer);
  files::InputFile again;
  // The file is opened afresh for the second pass. If that fails, repeated sections are not
  // reported, but the findings so far are still returned.
  if (again.Open(file, true) == files::FileState::kFile) CheckRepeatedHeaders(again, findings);
  return findings.Finish();
}

// The same checks for text already in memory. CheckEncoding gets all of it here, where CheckFile
// passes only the start of the file, so zero bytes further on are noticed too.
CheckReport CheckText(const std::string& bytes, std::size_t max_findings) {
  FindingCollector findings(max_findings);
  CheckEncoding(bytes, findings);
  MessageCapture quiet;
  EditorLevels levels;
  CheckObserver observer(findings);
  std::istringstream in(bytes);
  LoadSettingsStream(in, levels.records(), &observer);
  // A fresh stream, as the load has moved the first one and may have left it at its end.
  std::istringstream again(bytes);
  CheckRepeatedHeaders(again, findings);
  return findings.Finish();
}

const char* SeverityName(Severity severity) {
  switch (severity) {
    case Severity::kError:
      return "error";
    case Severity::kWarning:
      return "warning";
    // Leaves the switch for the shared return below, which also serves a value outside the
    // enumeration.
    case Severity::kNote:
      break;
  }
  return "note";
}

std::string FormatFinding(const std::string& file, const Finding& finding) {
  std::string line = shell_quote::Shown(file) + ":";
  if (finding.line > 0) line += std::to_string(finding.line) + ":";
  return line + " " + SeverityName(finding.severity()) + ": " + finding.text + " [" +
         finding.code() + "]";
}

nlohmann::ordered_json FindingJson(const std::string& file, const Finding& finding) {
  // The ordered type writes the keys in the order they are set here. Unlike the text form, it
  // gives the line even when it is 0.
  nlohmann::ordered_json json;
  json["file"] = file;
  json["line"] = finding.line;
  json["severity"] = SeverityName(finding.severity());
  json["code"] = finding.code();
  json["text"] = finding.text;
  return json;
}

// Counts of 3 and 5 give "and 8 more: 3 x, 5 y", x and y being the codes. With nothing left out it
// would read "and 0 more: ", so it suits only a report that has some.
std::string LeftOutLine(const CheckReport& report) {
  int total = 0;
  std::string codes;
  for (const auto& entry : report.left_out) {
    total += entry.second;
    codes += (codes.empty() ? "" : ", ") + std::to_string(entry.second) + " " + entry.first;
  }
  return "and " + std::to_string(total) + " more: " + codes;
}

// Each count picks its own word, and 0 takes the plural: "1 error, 0 warnings, 2 notes in 1 file".
std::string CountLine(int errors, int warnings, int notes, int files) {
  const auto counted = [](int n, const char* one, const char* more) {
    return std::to_string(n) + " " + (n == 1 ? one : more);
  };
  return counted(errors, "error", "errors") + ", " + counted(warnings, "warning", "warnings") +
         ", " + counted(notes, "note", "notes") + " in " + counted(files, "file", "files");
}
