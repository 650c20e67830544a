/*
 * Runs the show, check, set, reset, format and diff commands and turns each outcome into an exit
 * status, with refusals going through one helper that gives 2. A path is first resolved to a
 * settings file, then loaded into an EditorLevels, except in check, which works from the findings
 * of CheckFile. The commands that change a file alter only the loaded levels until the very end,
 * where they share one save step. Set and format go on only after a complete load of the file they
 * will write; reset needs a complete load of the defaults instead. Diff copies the values out of
 * each load and compares the copies.
 */
#include "commands.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <map>

#include "check.h"
#include "files.h"
#include "levels.h"
#include "output.h"
#include "settings_wording.h"

namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF, which a plain char above 127 can be.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Hands back the status as well as printing, so that a caller can refuse and leave in one return
// statement.
int Refuse(const std::string& message) {
  std::cerr << "aiconfig: " << message << std::endl;
  return 2;
}

// The plain names of the nine keys, in kSettingsKeys order.
const char* const kPlainNames[kSettingsKeyCount] = {
    "dancing",   "attack-delay",    "tech-speed",  "handicap", "alternative-strategies",
    "harassing", "multi-buildings", "relic-units", "donations"};

// Accepts the plain name or the file's own key name in any letter case, so "Attack-Delay" gives 1.
// The result indexes kSettingsKeys, kPlainNames and the captions alike, so the three must keep the
// same order. An unknown name gives -1.
int KeyIndex(const std::string& name) {
  const std::string lower = Lower(name);
  for (int key = 0; key < kSettingsKeyCount; ++key) {
    if (lower == kPlainNames[key] || lower == Lower(kSettingsKeys[key])) return key;
  }
  return -1;
}

// A whole decimal 32-bit number, with an optional sign and nothing else.
bool ParseInteger(const std::string& text, std::int32_t& value) {
  if (text.empty()) return false;
  std::size_t i = (text[0] == '+' || text[0] == '-') ? 1 : 0;
  // A sign with no digit after it stops here: for "-", i is 1 and so is the size.
  if (i == text.size()) return false;
  // The digits are checked by hand because strtoll would skip leading spaces and stop quietly at
  // the first stray character, taking "12x" as 12.
  for (std::size_t j = i; j < text.size(); ++j) {
    if (!std::isdigit(static_cast<unsigned char>(text[j]))) return false;
  }
  // strtoll reports a number too long for 64 bits only through errno, which it never clears
  // itself. The comparison with the 32-bit limits then catches the rest: 2147483648 parses well
  // but is refused. On failure value is left as it was.
  errno = 0;
  const long long parsed = std::strtoll(text.c_str(), nullptr, 10);
  if (errno != 0 || parsed < INT32_MIN || parsed > INT32_MAX) return false;
  value = static_cast<std::int32_t>(parsed);
  return true;
}

// Gives 1 or 0, the same integer form as the numeric settings, so that an Assignment needs only
// one value field. Other numbers, such as 2, are refused and leave value alone.
bool ParseFlag(const std::string& text, std::int32_t& value) {
  const std::string lower = Lower(text);
  if (lower == "true" || lower == "on" || lower == "yes" || lower == "1") {
    value = 1;
    return true;
  }
  if (lower == "false" || lower == "off" || lower == "no" || lower == "0") {
    value = 0;
    return true;
  }
  return false;
}

// One checked change: key is an index from KeyIndex and value a number, or 0 or 1 for a flag.
// Neither field has a default, so both count only after ParseAssignment returned an empty string.
struct Assignment {
  int key;
  std::int32_t value;
};

// Checks one KEY=VALUE against what the window offers; an empty result when it is fine.
std::string ParseAssignment(const std::string& text, bool force, Assignment& assignment) {
  // Splits at the first equals sign: "dancing=1=2" has the value "1=2", which the number parser
  // then refuses. An empty value, as in "dancing=", is refused by either parser too.
  const std::string::size_type equals = text.find('=');
  if (equals == std::string::npos) return "expected KEY=VALUE, got \"" + text + "\"";
  const std::string name = text.substr(0, equals), value = text.substr(equals + 1);
  assignment.key = KeyIndex(name);
  if (assignment.key < 0) {
    return "unknown key \"" + name +
           "\" (dancing, attack-delay, tech-speed, handicap, alternative-strategies, harassing, "
           "multi-buildings, relic-units, donations, or the file's own key names)";
  }
  const char* caption = wording::kSettingCaptions[assignment.key];
  // Flags are settled before force is looked at, so --force does not widen the words a flag
  // accepts.
  if (assignment.key >= kFirstFlagKey) {
    if (!ParseFlag(value, assignment.value)) {
      return std::string(caption) + ": expected true/false, on/off, yes/no or 1/0, got \"" + value +
             "\"";
    }
    return std::string();
  }
  if (!ParseInteger(value, assignment.value)) {
    return std::string(caption) + ": expected a whole number, got \"" + value + "\"";
  }
  // Force skips only the window's limits; by now the value is known to be a whole number that fits
  // 32 bits.
  if (force) return std::string();
  const std::int32_t v = assignment.value;
  // The attack delay has a step as well as a range, which a SliderRange check of minimum and
  // maximum would not cover: 8 passes, 7 and 22 do not.
  if (assignment.key == 1) {
    if (v < 0 || v > 20 || v % 2 != 0) {
      return std::string(caption) + ": the window offers the even values 0 to 20, got " + value +
             " (--force stores it all the same)";
    }
    return std::string();
  }
  // Keys 0 and 2 have ranges of their own and whatever number key is left takes the handicap
  // range. A new number key would need its own case here.
  const wording::SliderRange range = assignment.key == 0   ? wording::kDancingRange
                                     : assignment.key == 2 ? wording::kTechSpeedRange
                                                           : wording::kHandicapRange;
  if (v < range.minimum || v > range.maximum) {
    return std::string(caption) + ": the window offers " + std::to_string(range.minimum) + " to " +
           std::to_string(range.maximum) + ", got " + value + " (--force stores it all the same)";
  }
  return std::string();
}

// The start-up load that a change builds on: every level must have been read, or the save would
// replace the sections that the editor did not read with values that never came from the file.
int LoadForChange(const std::string& file, EditorLevels& levels) {
  MessageCapture captured;
  const LoadOutcome outcome = levels.Load(file, nullptr);
  if (!outcome.opened) return Refuse(CannotOpen(file, outcome.state) + "; nothing written");
  // A file can open and still be read only in part. stopped_at then names the level where reading
  // ended, which is why it can index the level names here.
  if (!outcome.complete) {
    return Refuse("the editor stops reading " + file + " at " +
                  wording::kLevelNames[outcome.stopped_at] +
                  " (\"Invalid file syntax!\"), so a save would lose the levels it did not "
                  "read; nothing written (see aiconfig check)");
  }
  return 0;
}

// The last step of set, reset and format. Only the path is passed on, not the levels, so callers
// load and change them first and keep their EditorLevels in scope until this returns.
int Save(const std::string& file, std::ostream& out) {
  if (file == files::kStandardInputName) {
    return Refuse("standard input cannot be saved; nothing written");
  }
  // A save replaces a file or makes one; a folder, a pipe or a device of that name stays.
  const files::FileState state = files::Inspect(file);
  // A missing file is let through so that the save can create it, and a denied one so that the
  // save itself gives the verdict.
  if (state != files::FileState::kFile && state != files::FileState::kMissing &&
      state != files::FileState::kDenied) {
    return Refuse(files::Explain(file, state) + "; nothing written");
  }
  ReportMessagesToStandardError();
  if (!files::SaveSettings(file)) return 2;
  out << file << ": saved" << std::endl;
  return 0;
}

// True when a file's bytes, as the editor's reading sees them (CR LF read as one line feed),
// are the text. Compared in place: the file is held once.
bool ReadsAs(const std::string& bytes, const std::string& text) {
  // Walks both strings with an index each. A carriage return directly before a line feed is
  // skipped, so "a\r\nb" matches "a\nb"; a lone one is compared like any other character.
  std::size_t t = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    // The length test comes first, so text is not indexed past its end when bytes is longer.
    if (t == text.size() || bytes[i] != text[t]) return false;
    ++t;
  }
  // Catches the opposite case, where bytes ran out while text still has characters left.
  return t == text.size();
}

// A plain copy of what one load gave, which outlives the EditorLevels it was taken from and lets
// two files be compared side by side.
struct Snapshot {
  LoadOutcome outcome;
  std::int32_t values[wording::kLevelCount][kSettingsKeyCount] = {};
};

// Copies the values of every level whatever the outcome, so the caller has to look at
// outcome.opened first, and at IsRead to learn which levels the file really supplied.
Snapshot Take(const std::string& file) {
  MessageCapture quiet;
  EditorLevels levels;
  Snapshot snapshot;
  snapshot.outcome = levels.Load(file, nullptr);
  for (int i = 0; i < wording::kLevelCount; ++i) {
    for (int key = 0; key < kSettingsKeyCount; ++key) {
      snapshot.values[i][key] = KeyValue(levels.at(i), key);
    }
  }
  return snapshot;
}

// A negative stopped_at means that reading did not stop early. Otherwise the level at that index
// counts as unread too: with 2, only levels 0 and 1 were read.
bool IsRead(const LoadOutcome& outcome, int index) {
  return outcome.opened && (outcome.stopped_at < 0 || index < outcome.stopped_at);
}

}  // namespace

// Refuses only a file that cannot be opened. A partly read one is still shown, with the outcome
// passed along to the text or JSON writer, and the status stays 0.
int RunShow(const std::string& path, bool json, std::ostream& out) {
  const std::string file = SettingsFileOf(path);
  MessageCapture captured;
  EditorLevels levels;
  const LoadOutcome outcome = levels.Load(file, nullptr);
  if (!outcome.opened) {
    return Refuse(CannotOpen(file, outcome.state) +
                  ": the editor shows \"File error!\" and keeps its values");
  }
  if (json) {
    out << output::JsonText(ShowJson(file, outcome, levels)) << std::endl;
  } else {
    out << ShowText(file, outcome, levels);
  }
  return 0;
}

// Text findings are printed as each file is checked, while JSON ones are collected and written as
// one object at the end. Counts add up over the files, but the status is the worst of them: 1, 0
// and 2 give 2.
int RunCheck(const std::vector<std::string>& paths, std::size_t max_findings, bool json,
             std::ostream& out) {
  int status = 0, errors = 0, warnings = 0, notes = 0;
  bool cut = false;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  std::map<std::string, int> left_out;
  for (const std::string& path : paths) {
    const std::string file = SettingsFileOf(path);
    const CheckReport report = CheckFile(file, max_findings);
    for (const Finding& finding : report.findings) {
      if (json) {
        list.push_back(FindingJson(file, finding));
      } else {
        out << FormatFinding(file, finding) << "\n";
      }
    }
    if (report.cut() && !json) {
      out << file << ": " << LeftOutLine(report) << " (--max-findings 0 shows them all)\n";
    }
    for (const auto& entry : report.left_out) left_out[entry.first] += entry.second;
    cut = cut || report.cut();
    errors += report.errors;
    warnings += report.warnings;
    notes += report.notes;
    status = std::max(status, report.status());
  }
  const int file_count = static_cast<int>(paths.size());
  if (json) {
    nlohmann::ordered_json result;
    result["status"] = status;
    result["findings"] = list;
    result["counts"] = {
        {"errors", errors}, {"warnings", warnings}, {"notes", notes}, {"files", file_count}};
    result["cut"] = cut;
    result["left_out"] = left_out;
    out << output::JsonText(result) << std::endl;
  } else {
    out << CountLine(errors, warnings, notes, file_count) << "\n";
  }
  out.flush();
  return status;
}

int RunSet(const std::string& path, const std::string& level,
           const std::vector<std::string>& assignments, bool force, std::ostream& out) {
  // Starts with the full range for "all"; a single level's name narrows both ends to its index, so
  // one loop serves both cases.
  int first = 0, last = wording::kLevelCount - 1;
  if (Lower(level) != "all") {
    first = -1;
    for (int i = 0; i < wording::kLevelCount; ++i) {
      if (Lower(level) == Lower(wording::kLevelNames[i])) first = last = i;
    }
    if (first < 0) {
      return Refuse("unknown level \"" + level +
                    "\" (Easy, Standard, Hard, Harder, Insane or all); nothing written");
    }
  }
  if (assignments.empty()) return Refuse("nothing to set: give KEY=VALUE; nothing written");
  // All assignments are parsed before the file is loaded, so one bad word refuses the whole
  // command and no part of it is applied.
  std::vector<Assignment> parsed;
  for (const std::string& text : assignments) {
    Assignment assignment;
    const std::string problem = ParseAssignment(text, force, assignment);
    if (!problem.empty()) return Refuse(problem + "; nothing written");
    parsed.push_back(assignment);
  }
  const std::string file = SettingsFileOf(path);
  EditorLevels levels;
  if (const int refused = LoadForChange(file, levels)) return refused;
  for (int i = first; i <= last; ++i) {
    // Assignments are applied in the order given, so for a repeated key the last wins: "dancing=1
    // dancing=2" leaves 2.
    for (const Assignment& a : parsed) SetKeyValue(levels.at(i), a.key, a.value);
  }
  return Save(file, out);
}

int RunReset(const std::string& path, std::ostream& out) {
  const std::string file = SettingsFileOf(path);
  const std::string defaults = DefaultsFileBeside(file);
  EditorLevels levels;
  {
    // This block ends the capture before Save runs, since Save has messages reported to standard
    // error.
    MessageCapture captured;
    // The outcome is dropped on purpose: a missing or broken settings file must not prevent a
    // reset, as only the defaults have to be read completely.
    levels.Load(file, nullptr);  // the start-up load; Reset then reads every level anew
    const LoadOutcome outcome = levels.Load(defaults, nullptr);
    if (!outcome.opened) return Refuse(CannotOpen(defaults, outcome.state) + "; nothing written");
    if (!outcome.complete) {
      return Refuse("the editor stops reading " + defaults + " at " +
                    wording::kLevelNames[outcome.stopped_at] +
                    " (\"Invalid file syntax!\"); nothing written (see aiconfig check)");
    }
  }
  return Save(file, out);
}

int RunFormat(const std::string& path, bool check_only, std::ostream& out) {
  const std::string file = SettingsFileOf(path);
  EditorLevels levels;
  if (const int refused = LoadForChange(file, levels)) return refused;
  std::string bytes;
  if (!files::ReadAll(file, bytes)) return Refuse("cannot read " + file);
  // Compares the file's raw bytes with the text of the levels just loaded from it, so differences
  // in layout count even where the values agree.
  const bool same = ReadsAs(bytes, levels.Text());
  if (check_only) {
    out << file << (same ? ": in the editor's text" : ": differs from the editor's text")
        << std::endl;
    // 1 means only that the text differs; a file that cannot be read completely was already
    // refused with 2, in this mode too.
    return same ? 0 : 1;
  }
  if (same) {
    out << file << ": already in the editor's text" << std::endl;
    return 0;
  }
  return Save(file, out);
}

int RunDiff(const std::string& a, const std::string& b, bool json, std::ostream& out) {
  const std::string file_a = SettingsFileOf(a), file_b = SettingsFileOf(b);
  const Snapshot first = Take(file_a);
  if (!first.outcome.opened) return Refuse(CannotOpen(file_a, first.outcome.state));
  const Snapshot second = Take(file_b);
  if (!second.outcome.opened) return Refuse(CannotOpen(file_b, second.outcome.state));
  nlohmann::ordered_json differences = nlohmann::ordered_json::array();
  for (int i = 0; i < wording::kLevelCount; ++i) {
    const bool read_a = IsRead(first.outcome, i), read_b = IsRead(second.outcome, i);
    // A level that only one file supplies gets an entry of its own under the key "read", even if
    // all its values happen to agree.
    if (read_a != read_b) {
      differences.push_back(
          {{"level", wording::kLevelNames[i]}, {"key", "read"}, {"a", read_a}, {"b", read_b}});
    }
    for (int key = 0; key < kSettingsKeyCount; ++key) {
      const std::int32_t va = first.values[i][key], vb = second.values[i][key];
      if (va == vb) continue;
      if (key >= kFirstFlagKey) {
        differences.push_back({{"level", wording::kLevelNames[i]},
                               {"key", kSettingsKeys[key]},
                               {"a", va != 0},
                               {"b", vb != 0}});
      } else {
        differences.push_back({{"level", wording::kLevelNames[i]},
                               {"key", kSettingsKeys[key]},
                               {"a", va},
                               {"b", vb}});
      }
    }
  }
  if (json) {
    nlohmann::ordered_json result;
    result["a"] = file_a;
    result["b"] = file_b;
    result["same"] = differences.empty();
    result["differences"] = differences;
    out << output::JsonText(result) << std::endl;
  } else {
    out << "--- " << file_a << "\n+++ " << file_b << "\n";
    for (const auto& d : differences) {
      // The level and key are taken out as strings to print without quotes, while dump writes a
      // and b whether they hold a number or a boolean.
      out << d["level"].get<std::string>() << " " << d["key"].get<std::string>() << ": "
          << d["a"].dump() << " -> " << d["b"].dump() << "\n";
    }
    if (differences.empty()) out << "the editor reads the same values from both\n";
    out.flush();
  }
  return differences.empty() ? 0 : 1;
}
