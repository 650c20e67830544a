// What the AI Control window calls the levels and the values of the records: the tab names, the
// slider ranges and the label texts. The window writes its controls from these tables and the
// console companion prints the same words, so both say the same thing about a record.
#pragma once

#include <cstdint>

namespace wording {

// The five levels in the order the editor makes their records and shows their tabs.
constexpr int kLevelCount = 5;
extern const char* const kLevelNames[kLevelCount];

// The positions a slider offers. The Attack Delay slider's positions are half the minutes
// stored: 0 to 10 give the even values 0 to 20.
struct SliderRange {
  int minimum;
  int maximum;
};
constexpr SliderRange kDancingRange = {0, 2};
constexpr SliderRange kAttackDelayRange = {0, 10};
constexpr SliderRange kTechSpeedRange = {-2, 2};
constexpr SliderRange kHandicapRange = {-2, 2};

// The label text of a stored value, or null when the value has none (from -2 to 2 for Tech
// Speed and Teching Handicap, 0 to 2 for Dancing): the window's label then keeps the text that
// it showed before.
const char* DancingLabel(std::int32_t value);
const char* TechSpeedLabel(std::int32_t value);
const char* HandicapLabel(std::int32_t value);

// The Attack Delay label of a stored number of minutes, "%i minutes", for any value.
constexpr int kAttackDelayLabelSize = 32;
void AttackDelayLabel(std::int32_t minutes, char (&text)[kAttackDelayLabelSize]);

// What the window keeps for an attack delay once its tab is shown: the slider takes half the
// value, truncated toward zero, and stores twice that, so an odd value loses one minute toward 0.
std::int32_t AttackDelayAsShown(std::int32_t minutes);

// The stored value whose label reads text, in any letter case and with any run of spaces taken
// as one, among the values that the slider offers (slider 0 to 3: Dancing, Attack Delay, Tech
// Speed, Teching Handicap, as in kSettingsKeys). False when no label of that slider reads so.
bool ValueOfLabel(int slider, const char* text, std::int32_t& value);
// The labels of a slider's positions, in order, "Off", "Standard", "Godlike" for Dancing; at
// most 11 (Attack Delay's "0 minutes" to "20 minutes"). Returns how many it wrote.
constexpr int kMaxSliderLabels = 11;
int SliderLabels(int slider, char (&labels)[kMaxSliderLabels][kAttackDelayLabelSize]);

// The captions of the sliders and of the five check boxes, in the order of the record's fields
// (the same order as kSettingsKeys).
extern const char* const kSettingCaptions[9];

}  // namespace wording
