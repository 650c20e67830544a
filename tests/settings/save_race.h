// The records of the save race and the text a save of them puts on disk; shared by the race's
// test and its worker program.
#pragma once

#include <memory>
#include <sstream>
#include <string>

#include "ai_settings.h"
#include "test_files.h"

constexpr int kRaceLevels = 5;

// Level i of a racing editor whose records all carry `value`, so that two editors' texts differ
// in every section.
inline std::unique_ptr<AISettings> MakeRaceRecord(int level, int value) {
  static const char* const kNames[kRaceLevels] = {"Easy", "Standard", "Hard", "Harder", "Insane"};
  std::unique_ptr<AISettings> record(new AISettings(kNames[level]));
  record->iDancing = value;
  record->iAttackDelay = value * 2;
  record->iTechSpeed = -value;
  record->iHandicap = value + level;
  record->bRelicUnits = static_cast<std::uint8_t>(value % 2);
  return record;
}

// The file that a save of the records of `value` writes, with CR LF line ends on disk. The
// records it makes for this enter SettingsRegistry and are ended again.
inline std::string RaceText(int value) {
  std::ostringstream text;
  for (int i = 0; i < kRaceLevels; ++i) {
    std::unique_ptr<AISettings> made = MakeRaceRecord(i, value);
    made->WriteSection(text);
  }
  return test_files::WithLineEnds(text.str(), "\r\n");
}
