#include "commands/commands.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <map>

#include "settings/check.h"
#include "output/colour.h"
#include "output/document.h"
#include "output/failure.h"
#include "files.h"
#include "settings/levels.h"
#include "output/output.h"
#include "settings_wording.h"
#include "output/shell_quote.h"
#include "output/suggest.h"
#include "base/text_diff.h"

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

int Refuse(const std::string& message) { return ReportRefusal(message); }

// The plain names of the nine keys, in kSettingsKeys order.
const char* const kPlainNames[kSettingsKeyCount] = {
    "dancing",   "attack-delay",    "tech-speed",  "handicap", "alternative-strategies",
    "harassing", "multi-buildings", "relic-units", "donations"};

// Lower case, runs of spaces as one and none at either end: a window's label as a player types it.
std::string Folded(const std::string& text) {
  std::string folded;
  bool space = false;
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isspace(u)) {
      space = !folded.empty();
      continue;
    }
    if (space) folded += ' ';
    space = false;
    folded += static_cast<char>(std::tolower(u));
  }
  return folded;
}

// A key by its plain name, its name in the file or the window's label ("Early Harassing"), in
// any letter case; -1 for none.
int KeyIndex(const std::string& name) {
  const std::string folded = Folded(name);
  for (int key = 0; key < kSettingsKeyCount; ++key) {
    if (folded == kPlainNames[key] || folded == Lower(kSettingsKeys[key]) ||
        folded == Lower(wording::kSettingCaptions[key])) {
      return key;
    }
  }
  return -1;
}

std::vector<std::string> KeyChoices() {
  std::vector<std::string> choices(kPlainNames, kPlainNames + kSettingsKeyCount);
  for (const char* key : kSettingsKeys) choices.push_back(key);
  for (const char* caption : wording::kSettingCaptions) choices.push_back(caption);
  return choices;
}

// set, reset and format write the settings file; AIDefaultConfig.ai is what Reset reads, which
// the kit installs and never writes (an upgrade refuses to replace it once it has changed).
int RefuseDefaultsFile(const std::string& file, bool force) {
  if (force || !IsDefaultsFile(file)) return 0;
  return Refuse(file +
                ": this is the file Reset reads, which the kit never writes (an upgrade would "
                "then refuse it as changed); nothing written; give the game folder or "
                "Core/AIConfig.ai (--force writes it all the same)");
}

// A whole decimal 32-bit number, with an optional sign and nothing else.
bool ParseInteger(const std::string& text, std::int32_t& value) {
  if (text.empty()) return false;
  std::size_t i = (text[0] == '+' || text[0] == '-') ? 1 : 0;
  if (i == text.size() || text.size() > 20) return false;
  for (std::size_t j = i; j < text.size(); ++j) {
    if (!std::isdigit(static_cast<unsigned char>(text[j]))) return false;
  }
  errno = 0;
  const long long parsed = std::strtoll(text.c_str(), nullptr, 10);
  if (errno != 0 || parsed < INT32_MIN || parsed > INT32_MAX) return false;
  value = static_cast<std::int32_t>(parsed);
  return true;
}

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

std::vector<std::string> LabelsOf(int slider) {
  char labels[wording::kMaxSliderLabels][wording::kAttackDelayLabelSize];
  const int count = wording::SliderLabels(slider, labels);
  return std::vector<std::string>(labels, labels + count);
}

struct Assignment {
  int key;
  std::int32_t value;
};

// Checks one KEY=VALUE against what the window offers; an empty result when it is fine.
std::string ParseAssignment(const std::string& text, bool force, Assignment& assignment) {
  const std::string::size_type equals = text.find('=');
  if (equals == std::string::npos) return "expected KEY=VALUE, got \"" + text + "\"";
  const std::string name = text.substr(0, equals), value = text.substr(equals + 1);
  assignment.key = KeyIndex(name);
  if (assignment.key < 0) return UnknownWord("key", name, KeyChoices());
  const char* caption = wording::kSettingCaptions[assignment.key];
  if (assignment.key >= kFirstFlagKey) {
    if (!ParseFlag(value, assignment.value)) {
      return std::string(caption) + ": expected on/off, true/false, yes/no or 1/0, got \"" + value +
             "\"";
    }
    return std::string();
  }
  if (!ParseInteger(value, assignment.value) &&
      !wording::ValueOfLabel(assignment.key, value.c_str(), assignment.value)) {
    const std::vector<std::string> labels = LabelsOf(assignment.key);
    const std::string nearest = NearestChoice(value, labels);
    if (!nearest.empty()) {
      return std::string(caption) + ": unknown value \"" + value + "\" (did you mean \"" + nearest +
             "\"?)";
    }
    std::string words;
    for (std::size_t i = 0; i < labels.size(); ++i) {
      if (assignment.key == 1 && i > 0 && i + 1 < labels.size()) continue;  // 0 ... 20 minutes
      words += (words.empty() ? "" : assignment.key == 1 ? " ... " : ", ") + labels[i];
    }
    return std::string(caption) + ": expected a whole number or the window's words (" + words +
           "), got \"" + value + "\"";
  }
  if (force) return std::string();
  const std::int32_t v = assignment.value;
  if (assignment.key == 1) {
    if (v < 0 || v > 20 || v % 2 != 0) {
      return std::string(caption) + ": the window offers the even values 0 to 20, got " + value +
             " (--force stores it all the same)";
    }
    return std::string();
  }
  const wording::SliderRange range = assignment.key == 0   ? wording::kDancingRange
                                     : assignment.key == 2 ? wording::kTechSpeedRange
                                                           : wording::kHandicapRange;
  if (v < range.minimum || v > range.maximum) {
    return std::string(caption) + ": the window offers " + std::to_string(range.minimum) + " to " +
           std::to_string(range.maximum) + ", got " + value + " (--force stores it all the same)";
  }
  return std::string();
}

// LEVEL: a level's name in any case, a comma list of them, or "all"; the positions it names, in
// the editor's order. An empty result and the problem when a name is unknown.
std::vector<int> ParseLevels(const std::string& text, std::string& problem) {
  std::vector<bool> picked(wording::kLevelCount, false);
  std::vector<std::string> choices(wording::kLevelNames,
                                   wording::kLevelNames + wording::kLevelCount);
  choices.push_back("all");
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    const std::string name =
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const std::string lower = Lower(name);
    bool known = lower == "all";
    for (int i = 0; i < wording::kLevelCount; ++i) {
      if (lower == "all" || lower == Lower(wording::kLevelNames[i])) {
        picked[static_cast<std::size_t>(i)] = true;
        known = true;
      }
    }
    if (!known) {
      problem = UnknownWord("level", name, choices);
      return std::vector<int>();
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  std::vector<int> levels;
  for (int i = 0; i < wording::kLevelCount; ++i) {
    if (picked[static_cast<std::size_t>(i)]) levels.push_back(i);
  }
  return levels;
}

// The start-up load that a change builds on: every level must have been read, or the save would
// replace the sections that the editor did not read with values that never came from the file.
int LoadForChange(const std::string& file, EditorLevels& levels) {
  MessageCapture captured;
  const LoadOutcome outcome = levels.Load(file, nullptr);
  if (!outcome.opened) {
    return ReportFailure(OpenFailure(
        file, outcome.state, kLoadOpenError,
        "nothing written; give a game folder (it holds Core/AIConfig.ai) or a settings file"));
  }
  if (!outcome.complete) {
    Failure failure;
    failure.file = file;
    failure.what = std::string("the editor stops reading at ") +
                   wording::kLevelNames[outcome.stopped_at] +
                   ", so a save would lose the levels it did not read";
    failure.editor_message = kLoadSyntaxError;
    failure.next = "nothing written; to see where the editor stops, run " +
                   shell_quote::Command("check", file);
    return ReportFailure(failure);
  }
  return 0;
}

// The bytes that a save writes: the editor's text with CR LF line ends.
std::string OnDisk(const std::string& text) {
  std::string bytes;
  bytes.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return bytes;
}

// True when a file's bytes, as the editor's reading sees them (CR LF read as one line feed),
// are the text. Compared in place: the file is held once.
bool ReadsAs(const std::string& bytes, const std::string& text) {
  std::size_t t = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    if (t == text.size() || bytes[i] != text[t]) return false;
    ++t;
  }
  return t == text.size();
}

// A file's text as the editor's reading sees it, for a preview: CR LF read as one line feed.
std::string AsRead(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text += bytes[i];
  }
  return text;
}

struct Values {
  std::int32_t of[wording::kLevelCount][kSettingsKeyCount] = {};
};

Values ValuesOf(const EditorLevels& levels) {
  Values values;
  for (int i = 0; i < wording::kLevelCount; ++i) {
    for (int key = 0; key < kSettingsKeyCount; ++key)
      values.of[i][key] = KeyValue(levels.at(i), key);
  }
  return values;
}

// A value and the window's words for it: "2 (Godlike)", "8 (8 minutes)", "on"; a number that
// the window does not offer stands alone.
std::string ValueWords(int key, std::int32_t value) {
  if (key >= kFirstFlagKey) return value != 0 ? "on" : "off";
  const std::string number = std::to_string(value);
  if (key == 1) {
    if (value < 0 || value > 20 || value % 2 != 0) return number;
    char label[wording::kAttackDelayLabelSize];
    wording::AttackDelayLabel(value, label);
    return number + " (" + label + ")";
  }
  const char* label = key == 0   ? wording::DancingLabel(value)
                      : key == 2 ? wording::TechSpeedLabel(value)
                                 : wording::HandicapLabel(value);
  return label != nullptr ? number + " (" + label + ")" : number;
}

// "Hard: Dancing 2 (Godlike) -> 0 (Off)", one line per value that differs.
std::string Changes(const Values& before, const Values& after) {
  std::string lines;
  for (int i = 0; i < wording::kLevelCount; ++i) {
    for (int key = 0; key < kSettingsKeyCount; ++key) {
      if (before.of[i][key] == after.of[i][key]) continue;
      lines += std::string(wording::kLevelNames[i]) + ": " + wording::kSettingCaptions[key] + " " +
               ValueWords(key, before.of[i][key]) + " -> " + ValueWords(key, after.of[i][key]) +
               "\n";
    }
  }
  return lines;
}

// The end of set, reset and format: nothing to change when the editor's text of the records is
// the file's bytes already; a preview under --dry-run; else the save, with the changes after it.
int Conclude(const std::string& file, const std::string& changes, const std::string& bytes,
             bool have_bytes, const EditorLevels& levels, bool dry_run, std::ostream& out) {
  const std::string text = levels.Text();
  if (have_bytes && OnDisk(text) == bytes) {
    out << file << ": nothing to change" << std::endl;
    return 0;
  }
  if (dry_run) {
    out << changes;
    if (changes.empty()) out << file << ": no value changes; the text becomes the editor's\n";
    std::string diff = UnifiedDiff(AsRead(bytes), text, file, file + " (new)");
    if (diff.empty() && have_bytes) {
      diff = "(the same lines; the line ends become CR LF)\n";
    }
    out << diff << file << ": dry run, nothing written" << std::endl;
    return 0;
  }
  if (file == files::kStandardInputName) {
    return Refuse("standard input cannot be saved; nothing written (--dry-run shows the changes)");
  }
  // A save replaces a file or makes one; a folder, a pipe or a device of that name stays.
  const files::FileState state = files::Inspect(file);
  if (state != files::FileState::kFile && state != files::FileState::kMissing &&
      state != files::FileState::kDenied) {
    return Refuse(files::Explain(file, state) + "; nothing written");
  }
  {
    MessageCapture quiet;  // the reason is told below, with the editor's message in it
    SaveFailure failure;
    if (!files::SaveSettings(file, failure)) return ReportFailure(SaveFailureOf(file, failure));
  }
  out << changes;
  out << file << (changes.empty() ? ": saved in the editor's text" : ": saved") << std::endl;
  return 0;
}

struct Snapshot {
  LoadOutcome outcome;
  std::int32_t values[wording::kLevelCount][kSettingsKeyCount] = {};
};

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

bool IsRead(const LoadOutcome& outcome, int index) {
  return outcome.opened && (outcome.stopped_at < 0 || index < outcome.stopped_at);
}

}  // namespace

int RunShow(const std::string& path, bool json, std::ostream& out) {
  const std::string file = SettingsFileOf(path);
  MessageCapture captured;
  EditorLevels levels;
  const LoadOutcome outcome = levels.Load(file, nullptr);
  if (!outcome.opened) {
    // A name that is no folder may have been meant as one.
    return ReportFailure(OpenFailure(
        file, outcome.state, kLoadOpenError,
        std::string(kMissingSettingsSentence) +
            (files::IsDirectory(path) ? std::string()
                                      : "; give a game folder (it holds Core/AIConfig.ai) or a "
                                        "settings file")));
  }
  if (json) {
    out << output::JsonText(ShowJson(file, outcome, levels)) << std::endl;
  } else {
    out << ShowText(file, outcome, levels);
  }
  return 0;
}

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
        WriteFindingLine(out, FormatFinding(file, finding));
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
    nlohmann::ordered_json result = JsonDocument();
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
           const std::vector<std::string>& assignments, bool force, bool dry_run,
           std::ostream& out) {
  std::string problem;
  const std::vector<int> picked = ParseLevels(level, problem);
  if (picked.empty()) return Refuse(problem + "; nothing written");
  if (assignments.empty()) return Refuse("nothing to set: give KEY=VALUE; nothing written");
  std::vector<Assignment> parsed;
  for (const std::string& text : assignments) {
    Assignment assignment;
    problem = ParseAssignment(text, force, assignment);
    if (!problem.empty()) return Refuse(problem + "; nothing written");
    parsed.push_back(assignment);
  }
  const std::string file = SettingsFileOf(path);
  if (const int refused = RefuseDefaultsFile(file, force)) return refused;
  EditorLevels levels;
  if (const int refused = LoadForChange(file, levels)) return refused;
  std::string bytes;
  const bool have_bytes = files::ReadAll(file, bytes);
  const Values before = ValuesOf(levels);
  for (int i : picked) {
    for (const Assignment& a : parsed) SetKeyValue(levels.at(i), a.key, a.value);
  }
  return Conclude(file, Changes(before, ValuesOf(levels)), bytes, have_bytes, levels, dry_run, out);
}

int RunReset(const std::string& path, bool force, bool dry_run, std::ostream& out) {
  const std::string file = SettingsFileOf(path);
  if (const int refused = RefuseDefaultsFile(file, force)) return refused;
  const std::string defaults = DefaultsFileBeside(file);
  EditorLevels levels;
  Values before;
  bool opened = false;
  {
    MessageCapture captured;
    // The start-up load; where it fails, the levels keep the values they were made with, which
    // Reset then changes like any others. Reset reads every level anew.
    opened = levels.Load(file, nullptr).opened;
    before = ValuesOf(levels);
    const LoadOutcome outcome = levels.Load(defaults, nullptr);
    if (!outcome.opened) {
      return ReportFailure(
          OpenFailure(defaults, outcome.state, kLoadOpenError,
                      "nothing written; put the kit's Core/AIDefaultConfig.ai beside " + file));
    }
    if (!outcome.complete) {
      Failure failure;
      failure.file = defaults;
      failure.what = std::string("the editor stops reading at ") +
                     wording::kLevelNames[outcome.stopped_at] +
                     ", so Reset would keep the values of the levels it did not read";
      failure.editor_message = kLoadSyntaxError;
      failure.next = "nothing written; put the kit's Core/AIDefaultConfig.ai there, or run " +
                     shell_quote::Command("check", defaults);
      return ReportFailure(failure);
    }
  }
  if (!opened) out << file << ": " << kMissingSettingsSentence << "\n";
  std::string bytes;
  const bool have_bytes = opened && files::ReadAll(file, bytes);
  return Conclude(file, Changes(before, ValuesOf(levels)), bytes, have_bytes, levels, dry_run, out);
}

int RunFormat(const std::string& path, bool check_only, bool force, bool dry_run,
              std::ostream& out) {
  const std::string file = SettingsFileOf(path);
  // --check writes nothing, so it checks the defaults file too.
  if (!check_only) {
    if (const int refused = RefuseDefaultsFile(file, force)) return refused;
  }
  EditorLevels levels;
  if (const int refused = LoadForChange(file, levels)) return refused;
  std::string bytes;
  if (!files::ReadAll(file, bytes)) {
    return ReportFailure(OpenFailure(file, files::Inspect(file), nullptr, "nothing written"));
  }
  const bool same = ReadsAs(bytes, levels.Text());
  if (check_only) {
    out << file << (same ? ": in the editor's text" : ": differs from the editor's text")
        << std::endl;
    return same ? 0 : 1;
  }
  if (same) {
    out << file << ": already in the editor's text" << std::endl;
    return 0;
  }
  return Conclude(file, std::string(), bytes, true, levels, dry_run, out);
}

int RunDiff(const std::string& a, const std::string& b, bool json, std::ostream& out) {
  const std::string file_a = SettingsFileOf(a), file_b = SettingsFileOf(b);
  const Snapshot first = Take(file_a);
  if (!first.outcome.opened) {
    return ReportFailure(
        OpenFailure(file_a, first.outcome.state, kLoadOpenError, kMissingSettingsSentence));
  }
  const Snapshot second = Take(file_b);
  if (!second.outcome.opened) {
    return ReportFailure(
        OpenFailure(file_b, second.outcome.state, kLoadOpenError, kMissingSettingsSentence));
  }
  nlohmann::ordered_json differences = nlohmann::ordered_json::array();
  for (int i = 0; i < wording::kLevelCount; ++i) {
    const bool read_a = IsRead(first.outcome, i), read_b = IsRead(second.outcome, i);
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
    nlohmann::ordered_json result = JsonDocument();
    result["a"] = file_a;
    result["b"] = file_b;
    result["same"] = differences.empty();
    result["differences"] = differences;
    out << output::JsonText(result) << std::endl;
  } else {
    out << "--- " << file_a << "\n+++ " << file_b << "\n";
    for (const auto& d : differences) {
      out << d["level"].get<std::string>() << " " << d["key"].get<std::string>() << ": "
          << d["a"].dump() << " -> " << d["b"].dump() << "\n";
    }
    if (differences.empty()) out << "the editor reads the same values from both\n";
    out.flush();
  }
  return differences.empty() ? 0 : 1;
}
