#include "settings/levels.h"

#include <cctype>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "base/any_case.h"
#include "error_report.h"
#include "files.h"
#include "output/document.h"

namespace {

std::vector<std::string>& Captured() {
  static std::vector<std::string> messages;
  return messages;
}
void Capture(const char* text) { Captured().push_back(text); }
void PrintToStandardError(const char* text) { std::cerr << text << std::endl; }

// Stops nothing; notes where the walk stopped, and hands every event on to the caller's observer.
class StopWatch : public ReadObserver {
 public:
  explicit StopWatch(ReadObserver* next) : next_(next) {}
  int stopped_at = -1;

  void Rewound(std::size_t position) override {
    if (next_) next_->Rewound(position);
  }
  void SearchStarted(const AISettings& record) override {
    if (next_) next_->SearchStarted(record);
  }
  void LineRead(const char* text, bool cut) override {
    if (next_) next_->LineRead(text, cut);
  }
  void HeaderFound(const char* line, const char* at) override {
    if (next_) next_->HeaderFound(line, at);
  }
  void KeyTaken(int key, const char* value, std::int32_t stored) override {
    if (next_) next_->KeyTaken(key, value, stored);
  }
  void LineSkipped(const char* line) override {
    if (next_) next_->LineSkipped(line);
  }
  void SectionClosed(const char* line) override {
    if (next_) next_->SectionClosed(line);
  }
  void SectionUnfinished(bool header_found) override {
    if (next_) next_->SectionUnfinished(header_found);
  }
  void LoadStopped(std::size_t position) override {
    stopped_at = static_cast<int>(position);
    if (next_) next_->LoadStopped(position);
  }

 private:
  ReadObserver* next_;
};

std::int32_t AISettings::*const kIntegers[] = {&AISettings::iDancing, &AISettings::iAttackDelay,
                                               &AISettings::iTechSpeed, &AISettings::iHandicap};
std::uint8_t AISettings::*const kFlags[] = {&AISettings::bAlternativeStrategies,
                                            &AISettings::bHarassing, &AISettings::bMultiBuildings,
                                            &AISettings::bRelicUnits, &AISettings::bDonations};

}  // namespace

MessageCapture::MessageCapture() : previous_(SetErrorReporter(Capture)) { Captured().clear(); }
MessageCapture::~MessageCapture() { SetErrorReporter(previous_); }
const std::vector<std::string>& MessageCapture::messages() const { return Captured(); }

void ReportMessagesToStandardError() { SetErrorReporter(PrintToStandardError); }

std::string SettingsFileOf(const std::string& path) {
  if (!files::IsDirectory(path)) return path;
  return any_case::FindPath(path, "Core/AIConfig.ai").path;
}

const char kMissingSettingsSentence[] =
    "the editor shows \"File error! Using default settings now.\" and every level starts at 0: "
    "Dancing Off, Attack Delay 0 minutes, Tech Speed Average, Teching Handicap Off, every box "
    "unticked";

bool IsDefaultsFile(const std::string& file) {
  const std::string::size_type slash = file.find_last_of(
#ifdef _WIN32
      "/\\"
#else
      "/"
#endif
  );
  std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name == "aidefaultconfig.ai";
}

std::string DefaultsFileBeside(const std::string& settings_file) {
  const std::string folder = files::FolderOf(settings_file);
  return any_case::PathIn(folder, "AIDefaultConfig.ai");
}

std::int32_t KeyValue(const AISettings& record, int key) {
  if (key < kFirstFlagKey) return record.*kIntegers[key];
  return record.*kFlags[key - kFirstFlagKey] != 0 ? 1 : 0;
}

void SetKeyValue(AISettings& record, int key, std::int32_t value) {
  if (key < kFirstFlagKey) {
    record.*kIntegers[key] = value;
  } else {
    record.*kFlags[key - kFirstFlagKey] = value != 0 ? 1 : 0;
  }
}

EditorLevels::EditorLevels() {
  SettingsRegistry::Clear();
  for (const char* name : wording::kLevelNames) {
    records_.push_back(std::unique_ptr<AISettings>(new AISettings(name)));
  }
}

EditorLevels::~EditorLevels() { SettingsRegistry::Clear(); }

LoadOutcome EditorLevels::Load(const std::string& file, ReadObserver* observer) {
  LoadOutcome outcome;
  files::InputFile in;
  outcome.state = in.Open(file, false);
  StopWatch watch(observer);
  outcome.opened = LoadSettingsFrom(in, &watch);
  outcome.stopped_at = watch.stopped_at;
  outcome.complete = outcome.opened && watch.stopped_at < 0;
  return outcome;
}

std::string EditorLevels::Text() const {
  std::ostringstream out;
  for (const auto& record : records_) record->WriteSection(out);
  return out.str();
}

namespace {

bool IsRead(const LoadOutcome& outcome, int index) {
  return outcome.opened && (outcome.stopped_at < 0 || index < outcome.stopped_at);
}

// One slider's line: the label the window shows, and what the window does with a value that it
// does not offer.
std::string SliderWords(const wording::Slider& slider, std::int32_t value) {
  char buffer[160];
  char label[wording::kAttackDelayLabelSize];
  const std::int32_t shown = wording::AsShown(slider, value);
  const std::int32_t position = shown / slider.step;
  if (position < slider.range.minimum || position > slider.range.maximum) {
    const std::int32_t kept =
        (position < slider.range.minimum ? slider.range.minimum : slider.range.maximum) *
        slider.step;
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
  if (shown != value) {
    std::snprintf(buffer, sizeof(buffer), " (the file says %d; the window keeps %d)",
                  static_cast<int>(value), static_cast<int>(shown));
    words += buffer;
  }
  return words;
}

std::string OneLine(const std::string& message) {
  std::string line = message;
  for (char& c : line) {
    if (c == '\n') c = ' ';
  }
  return line;
}

}  // namespace

std::string ShowText(const std::string& file, const LoadOutcome& outcome,
                     const EditorLevels& levels) {
  std::ostringstream out;
  out << "file: " << file << "\n";
  if (outcome.complete) {
    out << "load: complete\n";
  } else {
    out << "load: stopped at " << wording::kLevelNames[outcome.stopped_at] << ": \""
        << OneLine(kLoadSyntaxError) << "\"\n";
  }
  for (int i = 0; i < wording::kLevelCount; ++i) {
    const AISettings& record = levels.at(i);
    out << "\n" << wording::kLevelNames[i];
    if (!IsRead(outcome, i)) out << " (not read: it keeps the values it had before the load)";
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
  json["stopped_at"] = outcome.stopped_at < 0
                           ? nlohmann::ordered_json(nullptr)
                           : nlohmann::ordered_json(wording::kLevelNames[outcome.stopped_at]);
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (int i = 0; i < wording::kLevelCount; ++i) {
    const AISettings& record = levels.at(i);
    nlohmann::ordered_json level;
    level["name"] = wording::kLevelNames[i];
    level["read"] = IsRead(outcome, i);
    for (int key = 0; key < kSettingsKeyCount; ++key) {
      if (key < kFirstFlagKey) {
        level[kSettingsKeys[key]] = KeyValue(record, key);
      } else {
        level[kSettingsKeys[key]] = KeyValue(record, key) != 0;
      }
    }
    list.push_back(level);
  }
  json["levels"] = list;
  return json;
}
