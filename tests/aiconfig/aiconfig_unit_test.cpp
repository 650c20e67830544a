// The small pieces of aiconfig that the golden cases show only in passing: the nearest choice of
// a mistyped word, the unified difference of the previews, the quoting of suggested commands, and
// the table of the proxy's log lines against the proxy's own formats and the player's guide.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "doctor.h"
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

namespace {

std::string SourceFile(const std::string& relative) {
  std::ifstream in(std::string(KIT_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text with every run of white space made one space, as the guide's wrapped lines read.
std::string OneLine(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool space = c == ' ' || c == '\n' || c == '\r' || c == '\t';
    if (space && (out.empty() || out.back() == ' ')) continue;
    out += space ? ' ' : c;
  }
  return out;
}

// A line as the proxy's format gives it, without its line end: each conversion replaced by the
// value printf would print for it.
std::string FormatLine(const char* format, const std::string& number, const std::string& word,
                       unsigned long code) {
  std::string line;
  for (const char* at = format; *at != '\0'; ++at) {
    if (*at != '%') {
      if (*at != '\r' && *at != '\n') line += *at;
      continue;
    }
    const std::string rest = at;
    if (rest.compare(0, 3, "%lu") == 0) {
      line += number;
      at += 2;
    } else if (rest.compare(0, 4, "%.*s") == 0) {
      line += word;
      at += 3;
    } else if (rest.compare(0, 2, "%s") == 0) {
      line += word;
      at += 1;
    } else if (rest.compare(0, 2, "%u") == 0) {
      line += std::to_string(code);
      at += 1;
    } else {
      ADD_FAILURE() << "a conversion the test does not know in " << format;
    }
  }
  return line;
}

// The values that show a row's outcome: the number after "->", the word or the text.
void OutcomeValues(LogOutcome outcome, std::string& number, std::string& word) {
  number = outcome == LogOutcome::kZero ? "0" : "268435456";
  word = outcome == LogOutcome::kFalse       ? "false"
         : outcome == LogOutcome::kNewText   ? "winter assault"
         : outcome == LogOutcome::kOtherText ? "dark crusade (1.2) (5)"
                                             : "true";
}

}  // namespace

// Every row, built from the proxy's own format, gets the row's verdict and words; a failure line
// gets the next step of its error code's row, or its own for a code without one.
TEST(ProxyLog, EveryFormatAndOutcomeGetsItsRow) {
  std::vector<unsigned long> codes = {0, 87};
  for (const LogErrorRow& error : ProxyLogErrors()) codes.push_back(error.code);
  for (const LogLineRow& row : ProxyLogLines()) {
    for (unsigned long code : codes) {
      std::string number, word;
      OutcomeValues(row.outcome, number, word);
      const std::string line = FormatLine(row.format, number, word, code);
      Verdict verdict = Verdict::kOk;
      const std::string words = ExplainLogLine(line, verdict);
      SCOPED_TRACE(line);
      EXPECT_EQ(verdict, row.verdict);
      if (row.verdict == Verdict::kOk) {
        EXPECT_EQ(words, row.explanation);
        continue;
      }
      EXPECT_EQ(words.rfind(row.explanation, 0), 0u) << words;
      std::string next = row.next;
      for (const LogErrorRow& error : ProxyLogErrors()) {
        if (error.code == code) {
          next = error.next;
          EXPECT_NE(words.find(error.explanation), std::string::npos) << words;
        }
      }
      EXPECT_FALSE(next.empty());
      EXPECT_EQ(words.substr(words.size() - next.size()), next) << words;
    }
  }
}

// A line of no format, or a format's line with a value it cannot hold, is not the proxy's.
TEST(ProxyLog, OtherLinesAreForeign) {
  for (const char* line :
       {"Log opened", "Log opened (x)", "LoadLibrary(\"VAVIra.dll\") -> (0)",
        "VirtualProtect(...) -> maybe (0)", "GetProcAddress(\"GetDllVersion\") -> 1 (0)",
        "Log closing (0) trailing", ""}) {
    Verdict verdict = Verdict::kOk;
    EXPECT_EQ(ExplainLogLine(line, verdict),
              std::string(kForeignLogLine) + "; " + kForeignLogLineNext)
        << line;
    EXPECT_EQ(verdict, Verdict::kWarning) << line;
  }
}

// The table covers every format of the proxy's header, and the proxy writes no line but those:
// a new line in the proxy cannot go unexplained.
TEST(ProxyLog, TheTableCoversEveryLineTheProxyWrites) {
  const std::string header = SourceFile("proxy/log_lines.h");
  const std::string proxy = SourceFile("proxy/ostrel_dll.cpp");
  ASSERT_FALSE(header.empty());
  ASSERT_FALSE(proxy.empty());
  std::set<std::string> in_table;
  for (const LogLineRow& row : ProxyLogLines()) in_table.insert(row.macro);
  std::set<std::string> defined;
  const std::regex define("#define (KIT_LOG_[A-Z_]+)");
  for (std::sregex_iterator it(header.begin(), header.end(), define), end; it != end; ++it) {
    defined.insert((*it)[1]);
  }
  EXPECT_EQ(defined, in_table);
  const std::regex call("WriteLogLine\\(log, *([^,]*),");
  int calls = 0;
  for (std::sregex_iterator it(proxy.begin(), proxy.end(), call), end; it != end; ++it) {
    ++calls;
    EXPECT_EQ(in_table.count((*it)[1]), 1u)
        << "the proxy writes a line not in log_lines.h: " << (*it)[1];
  }
  EXPECT_EQ(calls, static_cast<int>(defined.size()));
}

// The guide's log section lists every line and every error code with doctor's own words.
TEST(ProxyLog, TheGuideSaysWhatDoctorSays) {
  const std::string guide = OneLine(SourceFile("docs/player-guide.txt"));
  ASSERT_FALSE(guide.empty());
  for (const LogLineRow& row : ProxyLogLines()) {
    const std::string format = row.format;
    EXPECT_NE(guide.find(OneLine(format.substr(0, format.find('%')))), std::string::npos)
        << "the guide does not show " << format;
    EXPECT_NE(guide.find(row.explanation), std::string::npos) << row.explanation;
    EXPECT_NE(guide.find(row.next), std::string::npos) << row.next;
  }
  for (const LogErrorRow& error : ProxyLogErrors()) {
    EXPECT_NE(guide.find(std::to_string(error.code) + " " + error.explanation), std::string::npos)
        << error.explanation;
    EXPECT_NE(guide.find(error.next), std::string::npos) << error.next;
  }
  EXPECT_NE(guide.find(kForeignLogLine), std::string::npos);
  EXPECT_NE(guide.find(kForeignLogLineNext), std::string::npos);
}
