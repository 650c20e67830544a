// The settings of one AI difficulty level, the process-wide list of all of them, and the
// settings files that hold them ("Core/AIConfig.ai" and "Core/AIDefaultConfig.ai").
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>

class AISettings {
 public:
  // Copies the name (may be null) and appends the record to SettingsRegistry.
  explicit AISettings(const char* name);
  virtual ~AISettings();

  AISettings(const AISettings&) = delete;
  AISettings& operator=(const AISettings&) = delete;

  // Appends this record's section, exactly as the game reads it, one flushed line at a time.
  void WriteSection(std::ostream& out) const;
  // Searches the stream from its current position for this record's section and takes the
  // values of the key lines it meets. True when the section was found and closed by "}".
  bool ReadSection(std::istream& in);

  // Plain data, named after the keys of the settings file.
  char* szName;
  std::int32_t iDancing;
  std::int32_t iAttackDelay;
  std::int32_t iTechSpeed;
  std::int32_t iHandicap;
  std::uint8_t bAlternativeStrategies;  // 0 is false, anything else true
  std::uint8_t bHarassing;
  std::uint8_t bMultiBuildings;
  std::uint8_t bRelicUnits;
  std::uint8_t bDonations;
};

// Every AISettings ever constructed, in construction order. Loads and saves walk it; it only
// holds addresses and never drops an entry, so its records must outlive the last load or save.
class SettingsRegistry {
 public:
  static std::size_t Count();
  static AISettings* At(std::size_t index);
  static void Append(AISettings* record);
  // Unit tests make and end records freely; this lets them start each case from an empty list.
  // The editor itself never calls it.
  static void ClearForTesting();
};

// Load every registered record from the file; false only when the file cannot be opened.
bool LoadSettingsFile(const char* path);
// Write every registered record to the file; false when the file was not replaced.
bool SaveSettingsFile(const char* path);

// Start-up calls this with false when it could not make the program's folder the working
// directory: the editor's relative file names would then find another folder's files, so from
// then on LoadSettingsFile and SaveSettingsFile open nothing and report as for a missing file
// ("File error!"), false. True (the state at start) lets them open files again.
void SetSettingsFolderEntered(bool entered);

// The load walk over an already open stream: a rewind and a ReadSection per record, the syntax
// message at the first record whose section is not found. Shared by the file load and the fuzzer.
void LoadSettingsStream(std::istream& in);

// The messages that LoadSettingsFile and SaveSettingsFile show, in an "Error" box.
extern const char* const kLoadOpenError;
extern const char* const kLoadSyntaxError;
extern const char* const kSaveError;
