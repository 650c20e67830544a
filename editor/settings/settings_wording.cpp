/*
 * Turns slider values into label texts and typed label texts back into values, working from the
 * kSliders table. SliderLabel is the central path: a slider with words goes on to WordOf, one with
 * a unit is formatted into the caller's buffer, and both ValueOfLabel and SliderLabels walk a
 * slider's positions through it. The compile-time checks hold the table to the record's key order
 * and to one word a position, which WordOf's indexing relies on. The functions keep no state
 * between calls.
 */
#include "settings_wording.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "ai_settings.h"

namespace wording {

const char* const kLevelNames[kLevelCount] = {"Easy", "Standard", "Hard", "Harder", "Insane"};

namespace {

// Each slider is the row of its key, and a slider with words has one for each position.
constexpr bool RowsAreTheirKeys() {
  for (int i = 0; i < kSliderCount; ++i) {
    if (kSliders[i].key != i) return false;
  }
  return true;
}
static_assert(kSliderCount == kFirstFlagKey, "the record's integers are the sliders");
static_assert(RowsAreTheirKeys(), "a slider's row is its key's");
template <std::size_t N>
constexpr bool HasWordsFor(const char* const (&)[N], int row) {
  // Both ends are positions, hence the + 1: -2 to 2 needs 2 - (-2) + 1 = 5 words.
  return static_cast<int>(N) == kSliders[row].range.maximum - kSliders[row].range.minimum + 1;
}
static_assert(HasWordsFor(kDancingWords, kDancingSlider), "one word a position");
static_assert(HasWordsFor(kTechSpeedWords, kTechSpeedSlider), "one word a position");
static_assert(HasWordsFor(kHandicapWords, kHandicapSlider), "one word a position");

// Lower case, leading and trailing spaces dropped, inner runs of spaces made one.
void Folded(const char* text, char* folded, std::size_t size) {
  // A space is noted first and written when the next visible character arrives, so trailing spaces
  // vanish; "  Very   Fast " becomes "very fast". Text that does not fit is cut, and size must be
  // at least 1 for the terminator.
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

const char* WordOf(const Slider& slider, std::int32_t value) {
  // The range check guards the index below, which counts from the minimum: handicap -2 gives
  // words[0], "Allies Major", and 2 gives words[4]. The slider must have words.
  if (value < slider.range.minimum || value > slider.range.maximum) return nullptr;
  return slider.words[value - slider.range.minimum];
}

}  // namespace

const char* SliderLabel(const Slider& slider, std::int32_t value,
                        char (&text)[kAttackDelayLabelSize]) {
  if (slider.words != nullptr) return WordOf(slider, value);
  std::snprintf(text, sizeof(text), "%i %s", static_cast<int>(value), slider.unit);
  return text;
}

// An attack delay of 7 gives position 3 and comes back as 6; -3 gives -1 and comes back as -2.
std::int32_t AsShown(const Slider& slider, std::int32_t value) {
  // In unsigned arithmetic, as the window's step x position does, so the extremes wrap, not trap.
  const std::int32_t position = value / slider.step;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(slider.step) *
                                   static_cast<std::uint32_t>(position));
}

const char* DancingLabel(std::int32_t value) { return WordOf(kSliders[kDancingSlider], value); }
const char* TechSpeedLabel(std::int32_t value) { return WordOf(kSliders[kTechSpeedSlider], value); }
const char* HandicapLabel(std::int32_t value) { return WordOf(kSliders[kHandicapSlider], value); }
void AttackDelayLabel(std::int32_t minutes, char (&text)[kAttackDelayLabelSize]) {
  SliderLabel(kSliders[kAttackDelaySlider], minutes, text);
}
std::int32_t AttackDelayAsShown(std::int32_t minutes) {
  return AsShown(kSliders[kAttackDelaySlider], minutes);
}

bool ValueOfLabel(int slider, const char* text, std::int32_t& value) {
  if (slider < 0 || slider >= kSliderCount || text == nullptr) return false;
  const Slider& row = kSliders[slider];
  char wanted[64], label_folded[64];
  Folded(text, wanted, sizeof(wanted));
  if (std::strlen(text) >= sizeof(wanted)) return false;  // longer than any label
  for (int p = row.range.minimum; p <= row.range.maximum; ++p) {
    char buffer[kAttackDelayLabelSize];
    // Labels belong to stored values, not positions: Attack Delay's position 3 stores 6 and reads
    // "6 minutes". The caller's value is written on a match alone.
    const std::int32_t stored = p * row.step;
    const char* label = SliderLabel(row, stored, buffer);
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
  if (slider < 0 || slider >= kSliderCount) return 0;
  const Slider& row = kSliders[slider];
  int count = 0;
  for (int p = row.range.minimum; p <= row.range.maximum && count < kMaxSliderLabels; ++p) {
    char buffer[kAttackDelayLabelSize];
    const char* label = SliderLabel(row, p * row.step, buffer);
    if (label == nullptr) continue;
    // The text is copied because a unit label lives in buffer, which ends with this round.
    std::snprintf(labels[count++], kAttackDelayLabelSize, "%s", label);
  }
  return count;
}

}  // namespace wording
