/*
 * Holds five settings records and runs the editor's own load, text and save over them alone. The
 * constructor makes the records, which also enter the process-wide registry as they are
 * constructed; Load then hands the walk a forwarding observer that remembers where it stopped.
 * KeyValue and SetKeyValue reach a record's members by key index, through two tables of member
 * pointers.
 */
#include "settings/levels.h"

#include <sstream>

#include "settings_wording.h"

namespace {

// Stops nothing; notes where the walk stopped, and hands every event on to the caller's observer.
class StopWatch : public ReadObserver {
 public:
  explicit StopWatch(ReadObserver* next) : next_(next) {}
  int stopped_at = -1;

  // Each hook has to be forwarded: the base versions do nothing, so an event without a forwarder
  // here would be lost to the caller's observer.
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

// Both tables have to follow the order of kSettingsKeys: key 3 is iHandicap, and key 4 is
// kFlags[0], bAlternativeStrategies.
std::int32_t AISettings::*const kIntegers[] = {&AISettings::iDancing, &AISettings::iAttackDelay,
                                               &AISettings::iTechSpeed, &AISettings::iHandicap};
std::uint8_t AISettings::*const kFlags[] = {&AISettings::bAlternativeStrategies,
                                            &AISettings::bHarassing, &AISettings::bMultiBuildings,
                                            &AISettings::bRelicUnits, &AISettings::bDonations};

}  // namespace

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
  for (const char* name : wording::kLevelNames) {
    records_.push_back(std::unique_ptr<AISettings>(new AISettings(name)));
    walked_.push_back(records_.back().get());
  }
}

// The records are freed after this body, when records_ is destroyed, and their own destructor does
// not unregister them; without this loop the registry would keep dead addresses.
EditorLevels::~EditorLevels() {
  for (const AISettings* record : walked_) SettingsRegistry::Remove(record);
}

LoadOutcome EditorLevels::Load(const std::string& file, ReadObserver* observer) {
  LoadOutcome outcome;
  files::InputFile in;
  outcome.state = in.Open(file, false);
  StopWatch watch(observer);
  outcome.opened = LoadSettingsFrom(in, walked_, &watch);
  outcome.stopped_at = watch.stopped_at;
  // A file that did not open also leaves stopped_at at -1, so that value alone does not mean a
  // full load.
  outcome.complete = outcome.opened && watch.stopped_at < 0;
  return outcome;
}

std::string EditorLevels::Text() const {
  std::ostringstream out;
  for (const AISettings* record : walked_) record->WriteSection(out);
  return out.str();
}

bool EditorLevels::Save(const std::string& file) const {
  return SaveSettingsFile(file.c_str(), walked_);
}
