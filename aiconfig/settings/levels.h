// The five records as the editor makes them, filled by the editor's own load walk, and what the
// window would show of them.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ai_settings.h"
#include "files.h"
#include "settings_wording.h"

// Messages that the settings code reports while a command runs. Commands that print the
// editor's messages as part of their output collect them; the others let them go to standard
// error as they come.
class MessageCapture {
 public:
  MessageCapture();
  ~MessageCapture();
  MessageCapture(const MessageCapture&) = delete;
  MessageCapture& operator=(const MessageCapture&) = delete;
  const std::vector<std::string>& messages() const;

 private:
  void (*previous_)(const char*);  // the reporter before this capture, put back at its end
};
// Routes the settings code's messages to standard error, each on its own lines.
void ReportMessagesToStandardError();

// The settings file that PATH names: a game folder's "Core/AIConfig.ai" (in any letter case, as
// the game finds it), or the file itself.
std::string SettingsFileOf(const std::string& path);
// The defaults file beside a settings file: "AIDefaultConfig.ai" in the same folder, in any letter
// case.
std::string DefaultsFileBeside(const std::string& settings_file);

// What the editor does at its start when its settings file (Core/AIConfig.ai) is missing or
// cannot be opened: its message box, then the values the records are made with, as every tab
// shows them. The one sentence every command says of it, without a closing full stop.
extern const char kMissingSettingsSentence[];

// Whether the file's own name is AIDefaultConfig.ai, in any letter case: the file that Reset
// reads and that the kit installs but never writes.
bool IsDefaultsFile(const std::string& file);

// How a load went.
struct LoadOutcome {
  files::FileState state = files::FileState::kMissing;  // what the name turned out to be
  bool opened = false;
  bool complete = false;  // every record's section was read and closed
  int stopped_at = -1;    // the registry position where the walk stopped, or -1
};

// Five records named and constructed in the editor's order; the only records in the registry
// while the object lives (it empties the registry when made and when ended).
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

 private:
  std::vector<std::unique_ptr<AISettings>> records_;
};

// One record's value of key k (kSettingsKeys order); flags as 0 or 1.
std::int32_t KeyValue(const AISettings& record, int key);
void SetKeyValue(AISettings& record, int key, std::int32_t value);

// `show`: the levels in the window's words, or as the JSON object.
std::string ShowText(const std::string& file, const LoadOutcome& outcome,
                     const EditorLevels& levels);
nlohmann::ordered_json ShowJson(const std::string& file, const LoadOutcome& outcome,
                                const EditorLevels& levels);
