// The five records as the editor makes them, filled by the editor's own load walk, and their
// values key by key.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ai_settings.h"
#include "files.h"

// How a load went.
struct LoadOutcome {
  files::FileState state = files::FileState::kMissing;  // what the name turned out to be
  bool opened = false;
  bool complete = false;  // every record's section was read and closed
  int stopped_at = -1;    // the registry position where the walk stopped, or -1

  // Whether the record at this registry position took its values from the file.
  bool Read(int index) const { return opened && (stopped_at < 0 || index < stopped_at); }
};

// Five records named and constructed in the editor's order. Its loads and its save walk these
// five alone, whatever other records the process holds; they leave the process-wide registry
// when the object ends.
class EditorLevels {
 public:
  EditorLevels();
  ~EditorLevels();
  EditorLevels(const EditorLevels&) = delete;
  EditorLevels& operator=(const EditorLevels&) = delete;

  AISettings& at(int index) { return *records_[static_cast<std::size_t>(index)]; }
  const AISettings& at(int index) const { return *records_[static_cast<std::size_t>(index)]; }

  // The editor's load of the file (its open, its walk, its messages), with the observer (may be
  // null) watching the reader.
  LoadOutcome Load(const std::string& file, ReadObserver* observer);

  // The editor's text of all five records, with "\n" line ends as the section writer writes them.
  std::string Text() const;

  // The editor's save of the five records (SaveSettingsFile): false when the file was not
  // replaced, with the reason in LastSaveFailure().
  bool Save(const std::string& file) const;

  // The five in their order, for a load walk over a stream the caller holds.
  const SettingsRecords& records() const { return walked_; }

 private:
  std::vector<std::unique_ptr<AISettings>> records_;
  SettingsRecords walked_;  // the same records, as the walks take them
};

// One record's value of key k (kSettingsKeys order); flags as 0 or 1.
std::int32_t KeyValue(const AISettings& record, int key);
void SetKeyValue(AISettings& record, int key, std::int32_t value);
