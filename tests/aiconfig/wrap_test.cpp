// The console's wrapping: lines broken between words to the width, the pieces a player copies
// kept whole, and text for no console left as it is.
#include "output/wrap.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The words of a text, whatever its line breaks and indents.
std::string WordsOf(const std::string& text) {
  std::string words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words += word + " ";
  return words;
}

TEST(Wrap, ColumnsAsATerminalShowsThem) {
  struct Case {
    const char* text;
    int columns;
  } const cases[] = {
      {"plain", 5},
      {"Jos\xC3\xA9", 4},                       // é, two bytes, one column
      {"\xE6\x97\xA5\xE6\x9C\xAC", 4},          // two wide letters
      {"e\xCC\x81", 1},                         // e and a combining accent
      {"\x1b[31mred\x1b[0m", 3},                // a colour's escape sequences
      {"\xFF\xFE", 2},                          // stray bytes
      {"\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B", 4},  // Игры
  };
  for (const Case& c : cases) EXPECT_EQ(output::ColumnsOf(c.text), c.columns) << c.text;
}

TEST(Wrap, NoLineWiderThanTheConsoleAndNoWordSplit) {
  const std::string text =
      "warning: aiconfig_editor.exe has no version record (1.0.0 or older); this aiconfig is "
      "1.2.0: to upgrade (your settings are kept), unpack the newer kit in a folder of its own "
      "and run there aiconfig install '/games/Iron Bastion (Gold)' and then open the window\n"
      "  3  uninstall the kit, putting back every file it replaced, from the backup it kept in "
      "the game folder \xE6\x97\xA5\xE6\x9C\xAC\xE6\x97\xA5\xE6\x9C\xAC\xE6\x97\xA5 wide words\n";
  for (int columns : {50, 80, 120}) {
    const std::string wrapped = output::Wrapped(text, columns);
    for (const std::string& line : LinesOf(wrapped)) {
      EXPECT_LT(output::ColumnsOf(line), columns) << columns << ": " << line;
    }
    EXPECT_EQ(WordsOf(wrapped), WordsOf(text)) << columns;
    EXPECT_EQ(wrapped.back(), '\n');
  }
}

TEST(Wrap, ACommandAndAQuotedPathStayWholeOnALineOfTheirOwn) {
  const std::string command = "aiconfig uninstall 'C:\\Games\\Iron Bastion (Gold)'";
  const std::string path = "'/home/player/Games/My Game'";
  struct Case {
    std::string text;
    std::string whole;
  } const cases[] = {
      // Each would be broken after the words that still fit, were it not kept whole.
      {"to undo it, run " + command, command},
      {"to undo it, run " + command + ", then close", command},
      {"(from the kit's folder, run ./aiconfig install " + path + ") once",
       "./aiconfig install " + path + ")"},
      {"the folder that you typed here, " + path + " is not the game folder", path},
      {"please paste and run \"Z:\\kit\\aiconfig.exe\" doctor \"C:\\Games\\My Game\" and read it",
       "\"Z:\\kit\\aiconfig.exe\" doctor \"C:\\Games\\My Game\""},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> lines = LinesOf(output::Wrapped(c.text + "\n", 60));
    bool found = false;
    for (const std::string& line : lines) {
      const std::size_t at = line.find(c.whole);
      if (at == std::string::npos) continue;
      found = true;
      // Nothing of the sentence before it on its line, only the indent,
      EXPECT_EQ(line.find_first_not_of(' '), at) << line;
      // and nothing after it but its punctuation: the sentence goes on on the next line.
      EXPECT_EQ(line.find(' ', at + c.whole.size()), std::string::npos) << line;
    }
    EXPECT_TRUE(found) << c.text << "\n" << output::Wrapped(c.text + "\n", 60);
  }
}

// The program's name in a sentence is a word like any other.
TEST(Wrap, TheProgramsNameInASentenceIsNoCommand) {
  // "aiconfig" does not fit on the first line; as a command it would stand alone on the next.
  const std::string text =
      "warning: the editor has no version record (1.0.0 or older); and here this aiconfig is "
      "1.2.0, so it\n";
  const std::vector<std::string> lines = LinesOf(output::Wrapped(text, 80));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "         aiconfig is 1.2.0, so it");
}

TEST(Wrap, LaterLinesUnderTheLabelsText) {
  const std::vector<std::string> lines = LinesOf(output::Wrapped(
      "warning: one two three four five six seven eight nine ten eleven twelve\n", 30));
  ASSERT_GE(lines.size(), 2u);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    EXPECT_EQ(
        lines[i].compare(0, 10, "         o") == 0 || lines[i].compare(0, 9, "         ") == 0,
        true)
        << lines[i];
    EXPECT_NE(lines[i][9], ' ') << lines[i];
  }
}

TEST(Wrap, UnchangedWithoutAConsoleOrWhenItFits) {
  const std::string long_line(300, 'x');
  const std::string text = "a  b   aligned  columns\n\nlast line without its end " + long_line;
  EXPECT_EQ(output::Wrapped(text, 0), text);
  EXPECT_EQ(output::Wrapped(text, 19), text);
  EXPECT_EQ(output::Wrapped("a  b   aligned  columns\n", 80), "a  b   aligned  columns\n");
  // A word wider than the console is never cut.
  EXPECT_NE(output::Wrapped(text, 80).find(long_line), std::string::npos);
}

}  // namespace

namespace {

// The stream filter: a line's start flushed before its end (a word in colour, a prompt) goes out
// as it was, and the rest of the line is fitted after it.
TEST(Wrap, LinesWrappedAsTheirEndsArrive) {
  std::ostringstream out;
  std::streambuf* const own = out.rdbuf();
  output::WrapLines(out, 40);
  const std::unique_ptr<std::streambuf> filter(static_cast<std::ostream&>(out).rdbuf());
  out << "ok:" << std::flush;
  EXPECT_EQ(out.str(), "ok:");
  out << "      the game folder holds every file of the kit, each as the kit has it\n";
  out << "choose a number: " << std::flush;
  const std::vector<std::string> lines = LinesOf(out.str());
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0].compare(0, 13, "ok:      the "), 0) << lines[0];
  for (const std::string& line : lines) EXPECT_LT(output::ColumnsOf(line), 40) << line;
  EXPECT_EQ(lines.back(), "choose a number: ");
  EXPECT_EQ(WordsOf(out.str()),
            WordsOf("ok: the game folder holds every file of the kit, each as the kit has it "
                    "choose a number:"));
  static_cast<std::ostream&>(out).rdbuf(own);
}

}  // namespace
