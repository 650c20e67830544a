/*
 * Turns the five records of a load into text for a person or JSON for a program. ShowText passes
 * each integer through SliderWords, which compares the stored value with AsShown and WindowKeeps
 * to choose its wording, and prints flags as boxes. ShowJson gives the stored values without the
 * window's view of them. Both need the outcome of the same load that filled the records, since it
 * decides which levels count as read.
 */
#include "settings/show_output.h"

#include <cstdio>
#include <sstream>

#include "output/document.h"
#include "output/failure.h"
#include "output/shell_quote.h"
#include "settings_wording.h"

namespace {

// One slider's line: the label the window shows, and what the window does with a value that it
// does not offer.
std::string SliderWords(const wording::Slider& slider, std::int32_t value) {
  char buffer[160];
  char label[wording::kAttackDelayLabelSize];
  const std::int32_t shown = wording::AsShown(slider, value);
  const std::int32_t kept = WindowKeeps(slider, value);
  // AsShown only truncates to the step while WindowKeeps also clamps to the range, so the two
  // differ for a value beyond the slider's ends.
  if (kept != shown) {
    const char* kept_label = wording::SliderLabel(slider, kept, label);
    if (kept_label == nullptr) kept_label = "";
    if (slider.unit != nullptr) {
      std::snprintf(buffer, sizeof(buffer),
                    "%d %s (beyond the slider's %d to %d: once the slider repaints, the window "
                    "shows and keeps %s)",
                    static_cast<int>(value), slider.unit,
                    static_cast<int>(wording::LowestValue(slider)),
                    static_cast<int>(wording::HighestValue(slider)), kept_label);
    } else {
      std::snprintf(buffer, sizeof(buffer),
                    "%d (beyond the slider's %d to %d: once the slider repaints, the window shows "
                    "and keeps %d, \"%s\")",
                    static_cast<int>(value), static_cast<int>(wording::LowestValue(slider)),
                    static_cast<int>(wording::HighestValue(slider)), static_cast<int>(kept),
                    kept_label);
    }
    return buffer;
  }
  const char* shown_label = wording::SliderLabel(slider, shown, label);
  std::string words = shown_label != nullptr ? shown_label : "";
  // In range but between two steps: with a step of 10, a stored 17 gets the label of 10 and a note
  // that the file says 17.
  if (shown != value) {
    std::snprintf(buffer, sizeof(buffer), " (the file says %d; the window keeps %d)",
                  static_cast<int>(value), static_cast<int>(shown));
    words += buffer;
  }
  return words;
}

}  // namespace

// The range counts slider positions, not stored units, hence the division before the test and the
// multiplication after it. With a step of 10 and positions 0 to 4, 57 gives position 5 and returns
// 40.
std::int32_t WindowKeeps(const wording::Slider& slider, std::int32_t value) {
  const std::int32_t position = wording::AsShown(slider, value) / slider.step;
  if (position < slider.range.minimum) return slider.range.minimum * slider.step;
  if (position > slider.range.maximum) return slider.range.maximum * slider.step;
  return position * slider.step;
}

// An incomplete outcome has its stopped_at used as an index into the level names, so the caller
// must pass one whose file opened; otherwise it is -1.
std::string ShowText(const std::string& file, const LoadOutcome& outcome,
                     const EditorLevels& levels) {
  std::ostringstream out;
  out << "file: " << shell_quote::Shown(file) << "\n";
  if (outcome.complete) {
    out << "read: all five levels\n";
  } else {
    out << "read: stopped at " << wording::kLevelNames[outcome.stopped_at] << ": \""
        << OneLine(kLoadSyntaxError) << "\"\n";
  }
  for (int i = 0; i < wording::kLevelCount; ++i) {
    const AISettings& record = levels.at(i);
    out << "\n" << wording::kLevelNames[i];
    // With stopped_at 2, levels 0 and 1 count as read and levels 2, 3 and 4 get the note.
    if (!outcome.Read(i)) out << " (not read: it keeps the values it had before)";
    out << "\n";
    char line[512];
    for (int key = 0; key < kSettingsKeyCount; ++key) {
      const std::int32_t value = KeyValue(record, key);
      const std::string words = key < kFirstFlagKey ? SliderWords(wording::kSliders[key], value)
                                                    : (value != 0 ? "[x]" : "[ ]");
      std::snprintf(line, sizeof(line), "  %-37s %s\n", wording::kSettingCaptions[key],
                    words.c_str());
      out << line;
    }
  }
  return out.str();
}

nlohmann::ordered_json ShowJson(const std::string& file, const LoadOutcome& outcome,
                                const EditorLevels& levels) {
  nlohmann::ordered_json json = JsonDocument();
  json["file"] = file;
  json["complete"] = outcome.complete;
  // Both arms are wrapped because a bare nullptr beside a char pointer would take the pointer's
  // type instead of becoming JSON null.
  json["stopped_at"] = outcome.stopped_at < 0
                           ? nlohmann::ordered_json(nullptr)
                           : nlohmann::ordered_json(wording::kLevelNames[outcome.stopped_at]);
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (int i = 0; i < wording::kLevelCount; ++i) {
    const AISettings& record = levels.at(i);
    nlohmann::ordered_json level;
    level["name"] = wording::kLevelNames[i];
    level["read"] = outcome.Read(i);
    for (int key = 0; key < kSettingsKeyCount; ++key) {
      if (key < kFirstFlagKey) {
        level[kSettingsKeys[key]] = KeyValue(record, key);
      } else {
        // The comparison yields a JSON boolean; KeyValue's 0 or 1 would come out as a number.
        level[kSettingsKeys[key]] = KeyValue(record, key) != 0;
      }
    }
    list.push_back(level);
  }
  json["levels"] = list;
  return json;
}
