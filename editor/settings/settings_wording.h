// What the AI Control window calls the levels and the values of the records: the tab names, the
// slider ranges and the label texts. The window writes its controls from these tables and the
// console companion prints the same words, so both say the same thing about a record.
#pragma once

#include <cstdint>

namespace wording {

// The five levels in the order the editor makes their records and shows their tabs.
constexpr int kLevelCount = 5;
extern const char* const kLevelNames[kLevelCount];

// The positions a slider offers, from minimum to maximum.
struct SliderRange {
  int minimum;
  int maximum;
};

// One slider of the window: the record's field it sets (its index in kSettingsKeys), its
// caption, the positions it offers, the value it stores per position (Attack Delay: 2 minutes),
// and what its label shows: a word for each position from the first, or the stored value
// followed by a unit ("%i minutes").
struct Slider {
  int key;
  const char* caption;
  SliderRange range;
  int step;
  const char* const* words;  // null where the label is the value and the unit
  const char* unit;          // null where words name the positions
};

inline constexpr const char* kDancingWords[] = {"Off", "Standard", "Godlike"};
inline constexpr const char* kTechSpeedWords[] = {"Very Slow", "Slow", "Average", "Fast",
                                                  "Very Fast"};
inline constexpr const char* kHandicapWords[] = {"Allies Major", "Allies Minor", "Off",
                                                 "Opponents Minor", "Opponents Major"};

// The sliders, in the order of the record's fields: the first kSliderCount keys.
constexpr int kSliderCount = 4;
inline constexpr Slider kSliders[kSliderCount] = {
    {0, "Dancing", {0, 2}, 1, kDancingWords, nullptr},
    {1, "Attack Delay", {0, 10}, 2, nullptr, "minutes"},
    {2, "Tech Speed", {-2, 2}, 1, kTechSpeedWords, nullptr},
    {3, "Teching Handicap", {-2, 2}, 1, kHandicapWords, nullptr},
};
// The rows the window's own code names.
constexpr int kDancingSlider = 0, kAttackDelaySlider = 1, kTechSpeedSlider = 2, kHandicapSlider = 3;

// The lowest and highest values a slider stores, and whether it stores this value at all.
constexpr std::int32_t LowestValue(const Slider& slider) {
  return slider.range.minimum * slider.step;
}
constexpr std::int32_t HighestValue(const Slider& slider) {
  return slider.range.maximum * slider.step;
}
constexpr bool Offers(const Slider& slider, std::int32_t value) {
  return value >= LowestValue(slider) && value <= HighestValue(slider) && value % slider.step == 0;
}

// The label of a stored value: a slider with words gives its word, or null for a value it does
// not offer (the window's label then keeps the text that it showed before); a slider with a
// unit gives "%i minutes" for any value, written into text.
constexpr int kAttackDelayLabelSize = 32;
const char* SliderLabel(const Slider& slider, std::int32_t value,
                        char (&text)[kAttackDelayLabelSize]);

// What the window keeps for a value once its tab is shown: the slider takes the value divided
// by its step, truncated toward zero, and stores that many steps, so an odd attack delay loses
// one minute toward 0.
std::int32_t AsShown(const Slider& slider, std::int32_t value);

// The labels the window's code writes, as SliderLabel gives them.
const char* DancingLabel(std::int32_t value);
const char* TechSpeedLabel(std::int32_t value);
const char* HandicapLabel(std::int32_t value);
void AttackDelayLabel(std::int32_t minutes, char (&text)[kAttackDelayLabelSize]);
std::int32_t AttackDelayAsShown(std::int32_t minutes);

// The stored value whose label reads text, in any letter case and with any run of spaces taken
// as one, among the values that the slider offers (slider: its row in kSliders). False when no
// label of that slider reads so.
bool ValueOfLabel(int slider, const char* text, std::int32_t& value);
// The labels of a slider's positions, in order, "Off", "Standard", "Godlike" for Dancing; at
// most kMaxSliderLabels. Returns how many it wrote.
constexpr int MostSliderPositions() {
  int most = 0;
  for (const Slider& slider : kSliders) {
    const int positions = slider.range.maximum - slider.range.minimum + 1;
    if (positions > most) most = positions;
  }
  return most;
}
constexpr int kMaxSliderLabels = MostSliderPositions();
int SliderLabels(int slider, char (&labels)[kMaxSliderLabels][kAttackDelayLabelSize]);

// The captions of the sliders and of the five check boxes, in the order of the record's fields
// (the same order as kSettingsKeys).
inline constexpr const char* kSettingCaptions[9] = {kSliders[0].caption,
                                                    kSliders[1].caption,
                                                    kSliders[2].caption,
                                                    kSliders[3].caption,
                                                    "Alternative Strategies",
                                                    "Early Harassing",
                                                    "Multiple Troop Production Buildings",
                                                    "Build Relic Units",
                                                    "Resource donations"};

}  // namespace wording
