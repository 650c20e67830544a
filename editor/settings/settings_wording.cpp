#include "settings_wording.h"

#include <cstdio>

namespace wording {

const char* const kLevelNames[kLevelCount] = {"Easy", "Standard", "Hard", "Harder", "Insane"};

const char* const kSettingCaptions[9] = {"Dancing",
                                         "Attack Delay",
                                         "Tech Speed",
                                         "Teching Handicap",
                                         "Alternative Strategies",
                                         "Early Harassing",
                                         "Multiple Troop Production Buildings",
                                         "Build Relic Units",
                                         "Resource donations"};

namespace {

// Indexed by value + 2 (values -2 to 2); null entries have no text.
const char* const kDancingTexts[] = {nullptr, nullptr, "Off", "Standard", "Godlike"};
const char* const kTechSpeedTexts[] = {"Very Slow", "Slow", "Average", "Fast", "Very Fast"};
const char* const kHandicapTexts[] = {"Allies Major", "Allies Minor", "Off", "Opponents Minor",
                                      "Opponents Major"};

const char* FromTable(const char* const (&texts)[5], std::int32_t value) {
  if (value < -2 || value > 2) return nullptr;
  return texts[value + 2];
}

}  // namespace

const char* DancingLabel(std::int32_t value) { return FromTable(kDancingTexts, value); }
const char* TechSpeedLabel(std::int32_t value) { return FromTable(kTechSpeedTexts, value); }
const char* HandicapLabel(std::int32_t value) { return FromTable(kHandicapTexts, value); }

void AttackDelayLabel(std::int32_t minutes, char (&text)[kAttackDelayLabelSize]) {
  std::snprintf(text, sizeof(text), "%i minutes", static_cast<int>(minutes));
}

std::int32_t AttackDelayAsShown(std::int32_t minutes) {
  // In unsigned arithmetic, as the window's 2 x position does, so the extremes wrap, not trap.
  const std::int32_t position = minutes / 2;
  return static_cast<std::int32_t>(2u * static_cast<std::uint32_t>(position));
}

}  // namespace wording
