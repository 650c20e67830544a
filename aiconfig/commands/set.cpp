#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "commands/commands.h"
#include "commands/settings_change.h"
#include "files.h"
#include "output/failure.h"
#include "output/suggest.h"
#include "settings/settings_paths.h"
#include "settings_wording.h"

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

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
    // Words listed in full, a value and its unit as the first and the last: 0 ... 20 minutes.
    const bool numbered = wording::kSliders[assignment.key].unit != nullptr;
    std::string words;
    for (std::size_t i = 0; i < labels.size(); ++i) {
      if (numbered && i > 0 && i + 1 < labels.size()) continue;
      words += (words.empty() ? "" : numbered ? " ... " : ", ") + labels[i];
    }
    return std::string(caption) + ": expected a whole number or the window's words (" + words +
           "), got \"" + value + "\"";
  }
  if (force) return std::string();
  const wording::Slider& slider = wording::kSliders[assignment.key];
  if (!wording::Offers(slider, assignment.value)) {
    return std::string(caption) + ": the window offers " +
           (slider.step == 2 ? "the even values " : "") +
           std::to_string(wording::LowestValue(slider)) + " to " +
           std::to_string(wording::HighestValue(slider)) + ", got " + value +
           " (--force stores it all the same)";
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

}  // namespace

int RunSet(const std::string& path, const std::string& level,
           const std::vector<std::string>& assignments, bool force, bool dry_run,
           std::ostream& out) {
  std::string problem;
  const std::vector<int> picked = ParseLevels(level, problem);
  if (picked.empty()) return ReportRefusal(problem + "; nothing written");
  if (assignments.empty()) return ReportRefusal("nothing to set: give KEY=VALUE; nothing written");
  std::vector<Assignment> parsed;
  for (const std::string& text : assignments) {
    Assignment assignment;
    problem = ParseAssignment(text, force, assignment);
    if (!problem.empty()) return ReportRefusal(problem + "; nothing written");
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
