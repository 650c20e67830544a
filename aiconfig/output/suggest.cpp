/*
 * Turns a mistyped word into an error message: UnknownWord asks NearestChoice, which measures the
 * word against each choice with EditDistance and returns the closest. An empty answer makes the
 * message list the choices instead.
 */
#include "output/suggest.h"

#include <algorithm>
#include <cctype>

namespace {
constexpr std::size_t kLongestWord = 64;

// tolower takes only unsigned char values and EOF, so a negative char must be converted first.
char Folded(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
}  // namespace

int EditDistance(const std::string& a, const std::string& b) {
  // Far above kSuggestDistance, so NearestChoice never picks such a pair; the limit also bounds
  // the table's work.
  if (a.size() > kLongestWord || b.size() > kLongestWord) return 1000;
  // Three rows of the table suffice for a swap's look two steps back.
  std::vector<int> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const int change = Folded(a[i - 1]) == Folded(b[j - 1]) ? 0 : 1;
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + change});
      // For "ab" and "ba" the three plain steps give 2; the swap gives before[0] + 1 = 1.
      if (i > 1 && j > 1 && Folded(a[i - 1]) == Folded(b[j - 2]) &&
          Folded(a[i - 2]) == Folded(b[j - 1])) {
        current[j] = std::min(current[j], before[j - 2] + 1);
      }
    }
    // Rotates the rows: the one just filled becomes previous, where the result is read, and the
    // oldest is overwritten next.
    before.swap(previous);
    previous.swap(current);
  }
  return previous[b.size()];
}

std::string NearestChoice(const std::string& word, const std::vector<std::string>& choices) {
  std::string nearest;
  // One past the limit: a distance of 2 passes the strict comparison, 3 does not.
  int best = kSuggestDistance + 1;
  for (const std::string& choice : choices) {
    const int distance = EditDistance(word, choice);
    // A word of two letters is two edits from any other: some of it must stay.
    if (distance < best && distance < static_cast<int>(word.size())) {
      best = distance;
      nearest = choice;
    }
  }
  return nearest;
}

std::string UnknownWord(const std::string& what, const std::string& word,
                        const std::vector<std::string>& choices) {
  std::string message = "unknown " + what + " \"" + word + "\"";
  const std::string nearest = NearestChoice(word, choices);
  if (!nearest.empty()) return message + " (did you mean \"" + nearest + "\"?)";
  message += " (one of: ";
  for (std::size_t i = 0; i < choices.size(); ++i) message += (i > 0 ? ", " : "") + choices[i];
  return message + ")";
}
