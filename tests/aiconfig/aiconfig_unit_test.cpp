// The small pieces of aiconfig that the golden cases show only in passing: the nearest choice of
// a mistyped word, and the unified difference of the previews.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "suggest.h"
#include "text_diff.h"

namespace {

TEST(Suggest, EditDistanceCountsSwapsAsOneAndIgnoresCase) {
  struct Case {
    const char* a;
    const char* b;
    int distance;
  } cases[] = {{"shwo", "show", 1},    {"SHOW", "show", 0}, {"hadr", "Hard", 1},
               {"sett", "set", 1},     {"", "set", 3},      {"doctr", "doctor", 1},
               {"reset", "format", 5}, {"abc", "cab", 2}};
  for (const Case& c : cases) EXPECT_EQ(EditDistance(c.a, c.b), c.distance) << c.a << " " << c.b;
  EXPECT_GT(EditDistance(std::string(100, 's'), "show"), kSuggestDistance);
}

TEST(Suggest, NearestChoiceWithinTwoEditsOrTheList) {
  const std::vector<std::string> levels = {"Easy", "Standard", "Hard", "Harder", "Insane", "all"};
  EXPECT_EQ(NearestChoice("hader", levels), "Harder");
  EXPECT_EQ(NearestChoice("insan", levels), "Insane");
  EXPECT_EQ(NearestChoice("hardest", levels), "Harder");
  EXPECT_EQ(NearestChoice("nightmare", levels), "");
  EXPECT_EQ(NearestChoice("x", levels), "") << "one letter is near nothing";
  EXPECT_EQ(UnknownWord("level", "zz", {"a1", "b1"}), "unknown level \"zz\" (one of: a1, b1)");
  EXPECT_EQ(UnknownWord("command", "shwo", {"show", "set"}),
            "unknown command \"shwo\" (did you mean \"show\"?)");
}

// Applies a unified difference to old_text, checking every context and removed line against it.
bool Apply(const std::string& old_text, const std::string& diff, std::string& result) {
  std::vector<std::string> old_lines;
  std::istringstream in(old_text);
  for (std::string line; std::getline(in, line);) old_lines.push_back(line);
  std::istringstream patch(diff);
  std::string line;
  std::getline(patch, line);  // ---
  std::getline(patch, line);  // +++
  std::vector<std::string> out;
  std::size_t at = 0;
  while (std::getline(patch, line)) {
    if (line.compare(0, 4, "@@ -") == 0) {
      std::size_t start = std::stoul(line.substr(4));
      const std::size_t comma = line.find(',');
      const std::size_t space = line.find(' ', 4);
      const bool empty = comma != std::string::npos && comma < space &&
                         line.substr(comma + 1, space - comma - 1) == "0";
      const std::size_t first = empty ? start : start - 1;
      if (first < at) return false;
      while (at < first) out.push_back(old_lines.at(at++));
      continue;
    }
    if (line.empty()) return false;
    const std::string text = line.substr(1);
    if (line[0] == ' ' || line[0] == '-') {
      if (at >= old_lines.size() || old_lines[at] != text) return false;
      ++at;
      if (line[0] == ' ') out.push_back(text);
    } else if (line[0] == '+') {
      out.push_back(text);
    } else {
      return false;
    }
  }
  while (at < old_lines.size()) out.push_back(old_lines[at++]);
  result.clear();
  for (const std::string& l : out) result += l + "\n";
  return true;
}

TEST(TextDiff, SmallChangeAsDiffPrintsIt) {
  const std::string a = "a\nb\nc\nd\ne\nf\ng\nh\n", b = "a\nb\nc\nD\ne\nf\ng\nh\ni\n";
  EXPECT_EQ(UnifiedDiff(a, b, "x", "y"),
            "--- x\n+++ y\n@@ -1,8 +1,9 @@\n a\n b\n c\n-d\n+D\n e\n f\n g\n h\n+i\n");
  EXPECT_EQ(UnifiedDiff(a, a, "x", "y"), "");
  EXPECT_EQ(UnifiedDiff("", "a\n", "x", "y"), "--- x\n+++ y\n@@ -0,0 +1 @@\n+a\n");
  EXPECT_EQ(UnifiedDiff("a", "a\n", "x", "y"),
            "--- x\n+++ y\n@@ -1 +1 @@\n-a\n\\ No newline at end of file\n+a\n");
}

// Random texts over a few lines: the difference, applied to the old text, gives the new one, and
// far-apart changes make hunks of their own.
TEST(TextDiff, AppliedDifferenceGivesTheNewText) {
  std::mt19937 random(17);
  for (int round = 0; round < 500; ++round) {
    std::string a, b;
    const int n = static_cast<int>(random() % 40), m = static_cast<int>(random() % 40);
    for (int i = 0; i < n; ++i) a += std::string(1, static_cast<char>('a' + random() % 4)) + "\n";
    for (int i = 0; i < m; ++i) b += std::string(1, static_cast<char>('a' + random() % 4)) + "\n";
    const std::string diff = UnifiedDiff(a, b, "old", "new");
    std::string result;
    ASSERT_TRUE(Apply(a, diff, result)) << a << "\n=>\n" << b << "\n" << diff;
    EXPECT_EQ(result, b) << diff;
  }
  std::string many, changed;
  for (int i = 0; i < 100; ++i) {
    many += std::to_string(i) + "\n";
    changed += (i == 10 || i == 90 ? "x" : std::to_string(i)) + "\n";
  }
  const std::string diff = UnifiedDiff(many, changed, "old", "new");
  EXPECT_NE(diff.find("@@ -8,7 +8,7 @@"), std::string::npos) << diff;
  EXPECT_NE(diff.find("@@ -88,7 +88,7 @@"), std::string::npos) << diff;
}

// Texts too long to compare line by line in bounded memory become one change of their middle.
TEST(TextDiff, HugeTextsStayBounded) {
  std::string a, b;
  for (int i = 0; i < 5000; ++i) {
    a += "a" + std::to_string(i) + "\n";
    b += "b" + std::to_string(i) + "\n";
  }
  const std::string diff = UnifiedDiff("head\n" + a + "tail\n", "head\n" + b + "tail\n", "o", "n");
  const std::string start = "--- o\n+++ n\n@@ -1,5002 +1,5002 @@\n head\n-a0\n";
  EXPECT_EQ(diff.compare(0, start.size(), start), 0) << diff.substr(0, 80);
  std::string result;
  ASSERT_TRUE(Apply("head\n" + a + "tail\n", diff, result));
  EXPECT_EQ(result, "head\n" + b + "tail\n");
}

}  // namespace
