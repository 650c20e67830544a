#include "settings_wording.h"

#include <cctype>
#include <cstdio>
#include <cstring>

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

// Lower case, leading and trailing spaces dropped, inner runs of spaces made one.
void Folded(const char* text, char* folded, std::size_t size) {
  std::size_t length = 0;
  bool space = false;
  for (; *text != '\0'; ++text) {
    const unsigned char c = static_cast<unsigned char>(*text);
    if (std::isspace(c)) {
      space = length > 0;
      continue;
    }
    if (space && length + 1 < size) folded[length++] = ' ';
    space = false;
    if (length + 1 < size) folded[length++] = static_cast<char>(std::tolower(c));
  }
  folded[length] = '\0';
}

const SliderRange kRanges[4] = {kDancingRange, kAttackDelayRange, kTechSpeedRange, kHandicapRange};

// The label of slider position p, or null; the value it stores in *value.
const char* LabelOfPosition(int slider, int position, std::int32_t* value,
                            char (&buffer)[kAttackDelayLabelSize]);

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

namespace {
const char* LabelOfPosition(int slider, int position, std::int32_t* value,
                            char (&buffer)[kAttackDelayLabelSize]) {
  switch (slider) {
    case 0:
      *value = position;
      return DancingLabel(position);
    case 1:
      *value = 2 * position;
      AttackDelayLabel(*value, buffer);
      return buffer;
    case 2:
      *value = position;
      return TechSpeedLabel(position);
    case 3:
      *value = position;
      return HandicapLabel(position);
    default:
      return nullptr;
  }
}
}  // namespace

bool ValueOfLabel(int slider, const char* text, std::int32_t& value) {
  if (slider < 0 || slider > 3 || text == nullptr) return false;
  char wanted[64], label_folded[64];
  Folded(text, wanted, sizeof(wanted));
  if (std::strlen(text) >= sizeof(wanted)) return false;  // longer than any label
  for (int p = kRanges[slider].minimum; p <= kRanges[slider].maximum; ++p) {
    char buffer[kAttackDelayLabelSize];
    std::int32_t stored = 0;
    const char* label = LabelOfPosition(slider, p, &stored, buffer);
    if (label == nullptr) continue;
    Folded(label, label_folded, sizeof(label_folded));
    if (std::strcmp(wanted, label_folded) == 0) {
      value = stored;
      return true;
    }
  }
  return false;
}

int SliderLabels(int slider, char (&labels)[kMaxSliderLabels][kAttackDelayLabelSize]) {
  if (slider < 0 || slider > 3) return 0;
  int count = 0;
  for (int p = kRanges[slider].minimum; p <= kRanges[slider].maximum && count < kMaxSliderLabels;
       ++p) {
    char buffer[kAttackDelayLabelSize];
    std::int32_t stored = 0;
    const char* label = LabelOfPosition(slider, p, &stored, buffer);
    if (label == nullptr) continue;
    std::snprintf(labels[count++], kAttackDelayLabelSize, "%s", label);
  }
  return count;
}

std::int32_t AttackDelayAsShown(std::int32_t minutes) {
  // In unsigned arithmetic, as the window's 2 x position does, so the extremes wrap, not trap.
  const std::int32_t position = minutes / 2;
  return static_cast<std::int32_t>(2u * static_cast<std::uint32_t>(position));
}

}  // namespace wording
