#include "settings_wording.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct LabelCase {
  int slider;
  const char* text;
  bool found;
  std::int32_t value;
};

// The window's label words read back to the value that shows them, in any letter case; words of
// another slider, values the slider does not offer and near misses are not taken.
TEST(SettingsWording, LabelsReadBackToTheirValues) {
  const std::string too_long(300, 'a');
  // The attack delay's highest value and the one a step past it, as the sliders' table has them.
  const wording::Slider& delay = wording::kSliders[wording::kAttackDelaySlider];
  const std::int32_t highest = wording::HighestValue(delay);
  const std::string highest_label = std::to_string(highest) + " minutes";
  const std::string past_label = std::to_string(highest + delay.step) + " minutes";
  const LabelCase cases[] = {
      {0, "Godlike", true, 2},
      {0, "off", true, 0},
      {0, "STANDARD", true, 1},
      {1, "12 minutes", true, 12},
      {1, "  0   Minutes ", true, 0},
      {1, highest_label.c_str(), true, highest},
      {1, "7 minutes", false, 0},
      {1, past_label.c_str(), false, 0},
      {1, "12", false, 0},
      {2, "very slow", true, -2},
      {2, "Very Fast", true, 2},
      {2, "average", true, 0},
      {2, "veryslow", false, 0},
      {3, "Opponents Major", true, 2},
      {3, "allies minor", true, -1},
      {3, "Off", true, 0},
      {3, "Godlike", false, 0},
      {0, "Very Slow", false, 0},
      {0, "", false, 0},
      {4, "Off", false, 0},
      {2, too_long.c_str(), false, 0},
  };
  for (const LabelCase& c : cases) {
    std::int32_t value = -99;
    EXPECT_EQ(wording::ValueOfLabel(c.slider, c.text, value), c.found)
        << "slider " << c.slider << " \"" << c.text << "\"";
    if (c.found) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

// Every label that the window shows reads back to the value that shows it.
TEST(SettingsWording, EveryLabelOfEverySliderRoundTrips) {
  for (int slider = 0; slider < wording::kSliderCount; ++slider) {
    const wording::Slider& row = wording::kSliders[slider];
    char labels[wording::kMaxSliderLabels][wording::kAttackDelayLabelSize];
    const int count = wording::SliderLabels(slider, labels);
    ASSERT_EQ(count, row.range.maximum - row.range.minimum + 1) << slider;
    for (int i = 0; i < count; ++i) {
      std::int32_t value = -99;
      ASSERT_TRUE(wording::ValueOfLabel(slider, labels[i], value)) << labels[i];
      EXPECT_EQ(value, (row.range.minimum + i) * row.step) << labels[i];
      char text[wording::kAttackDelayLabelSize];
      const char* shown = wording::SliderLabel(row, value, text);
      ASSERT_NE(shown, nullptr);
      EXPECT_STREQ(shown, labels[i]);
    }
  }
}

}  // namespace
