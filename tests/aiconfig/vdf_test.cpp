// The reader of a store's library list (aiconfig/vdf.h): both forms of the list, the escapes,
// and the bounds and refusals of a broken or hostile file.
#include "find/vdf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Parses library lists written out as literals and checks either the paths found or the exact
// reason for a refusal. A text goes through vdf::Parse into a tree of nodes, from which
// vdf::LibraryPaths takes the folders. Paths is for texts that must parse and Problem for those
// that must not, and each checks that itself, so a test compares only the result. The checks of
// IsNotText and of the cut flag call vdf directly.
std::vector<std::string> Paths(const std::string& text) {
  vdf::Node root;
  std::string problem;
  EXPECT_TRUE(vdf::Parse(text, root, problem)) << problem;
  return vdf::LibraryPaths(root);
}

// Returns the reason for the refusal, which the tests mostly compare in full: its wording and its
// line number are part of what is kept stable.
std::string Problem(const std::string& text) {
  vdf::Node root;
  std::string problem;
  EXPECT_FALSE(vdf::Parse(text, root, problem));
  return problem;
}

TEST(Vdf, CurrentFormWithEscapes) {
  // The three bytes in front are a UTF-8 byte order mark, which must not become part of the first
  // key. The nested apps block and contentstatsid add no path, and "PATH" counts like "path". In
  // the second library \" inside the quotes is a quote and does not end the text.
  const std::string text =
      "\xEF\xBB\xBF\"libraryfolders\"\n{\n"
      "\t\"0\"\n\t{\n\t\t\"path\"\t\t\"C:\\\\Program Files (x86)\\\\Steam\"\n"
      "\t\t\"apps\" { \"228980\" \"1\" }\n\t}\n"
      "\t\"1\" { \"PATH\" \"D:\\\\Games \\\"x\\\"\" // a comment\n }\n"
      // A backslash before any other letter, as a hand-edited list has it, stays.
      "\t\"2\" { \"path\" \"E:\\Games\\Steam\" }\n"
      "\t\"contentstatsid\" \"7\"\n}\n";
  EXPECT_EQ(Paths(text), (std::vector<std::string>{"C:\\Program Files (x86)\\Steam",
                                                   "D:\\Games \"x\"", "E:\\Games\\Steam"}));
}

TEST(Vdf, OldFormAndBareWords) {
  // In this form the path stands directly after the number instead of in a block.
  // TimeNextStatsReport has a value too, but its key is no number, so 17 is not taken for a path.
  EXPECT_EQ(Paths("LibraryFolders {\n TimeNextStatsReport 17\n \"1\" \"/mnt/games\"\n"
                  " \"2\" \"E:\\\\Lib\" [$WIN32]\n}\n"),
            (std::vector<std::string>{"/mnt/games", "E:\\Lib"}));
}

TEST(Vdf, ConditionsNulBytesAndWhatIsNoText) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> paths;
  } const cases[] = {
      {"a condition before a block",
       "a { \"1\" [$WIN32] { \"path\" \"/w\" } \"2\" { path /x } }",
       {"/w", "/x"}},
      {"conditions after a value and a block",
       "a { \"1\" \"/v\" [$LINUX]\n \"2\" { path /b } [$OSX] }",
       {"/v", "/b"}},
      {"a NUL ends the text", std::string("a { 1 /kept }") + '\0' + '\0' + " b { { {", {"/kept"}},
  };
  // Conditions are skipped and not evaluated: entries marked for Windows, Linux and macOS are all
  // kept, whatever system the test runs on.
  for (const Case& c : cases) EXPECT_EQ(Paths(c.text), c.paths) << c.name;
  // A condition stands on the entry's line: one on the next line is a key of its own.
  EXPECT_EQ(Problem("a { \"1\"\n[$WIN32] { path /w } }"), "line 2: { where a key was expected");
  // A list cut by NUL bytes inside a block is broken where the NUL is.
  EXPECT_EQ(Problem(std::string("a { 1 /x\n") + '\0' + " }"), "line 2: a block is not closed by }");

  // Zero bytes with nothing but blanks before them make a file no text. Zeros after some text do
  // not, and neither does an empty file.
  EXPECT_TRUE(vdf::IsNotText(std::string(3, '\0')));
  EXPECT_TRUE(vdf::IsNotText(std::string(" \r\n") + '\0' + "a { }"));
  EXPECT_FALSE(vdf::IsNotText(std::string("a { }") + '\0'));
  EXPECT_FALSE(vdf::IsNotText(""));
  EXPECT_FALSE(vdf::IsNotText("a { }"));
}

TEST(Vdf, AProblemQuotesAtMostAFewWordsOfTheFile) {
  // A key of 3 MB (3 << 20 is 3145728 bytes) without a value: the reason quotes its first 40 bytes
  // and then dots, so a broken file cannot flood the output.
  const std::string key(3 << 20, '\x01');
  const std::string problem = Problem(key);
  EXPECT_EQ(problem, "line 1: the key \"" + std::string(40, '\x01') + "...\" has no value");
}

TEST(Vdf, OnlyTheFirstBlockCountsAndOtherKeysAreIgnored) {
  // The first block gives nothing, as "x" is no number and "3" holds no path. The second block has
  // a usable entry, which must not be taken in its place.
  EXPECT_EQ(Paths("\"a\" { \"x\" { \"path\" \"/no\" } \"3\" { \"label\" \"l\" } }\n"
                  "\"b\" { \"1\" \"/not/this\" }"),
            std::vector<std::string>());
}

TEST(Vdf, BrokenFilesNameTheirLine) {
  struct Case {
    const char* text;
    const char* problem;
  } const cases[] = {
      {"\"a\"\n{\n\"0\" \"open", "line 3: a quoted text is not closed"},
      {"\"a\" {\n \"0\" \"x\"\n", "line 3: a block is not closed by }"},
      {"\"a\" { }\n}", "line 2: } closes no block"},
      {"\"a\"", "line 1: the key \"a\" has no value"},
      {"\"a\" { \"b\" }", "line 1: the key \"b\" has no value"},
      {"{ }", "line 1: { where a key was expected"},
  };
  for (const Case& c : cases) EXPECT_EQ(Problem(c.text), c.problem) << c.text;
}

TEST(Vdf, DepthAndCountAreBounded) {
  std::string deep;
  // The blocks are never closed, so the depth has to be refused before the end of the text is
  // reached.
  for (int i = 0; i < 100000; ++i) deep += "a {";
  EXPECT_NE(Problem(deep).find("nest deeper"), std::string::npos);
  std::string many = "a {";
  // One entry more than the bound, because of the <=. The block is closed below, so the count
  // alone is at fault.
  for (std::size_t i = 0; i <= vdf::kMaxEntries; ++i) many += " k v";
  EXPECT_NE(Problem(many + "}").find("more than"), std::string::npos);
  // The bound of libraries, and whether the list went past it.
  std::string libraries = "a {";
  for (std::size_t i = 0; i < vdf::kMaxLibraries; ++i) {
    libraries += " \"" + std::to_string(i) + "\" \"/lib\"";
  }
  vdf::Node root;
  std::string problem;
  // Set to the opposite of what is expected, so that LibraryPaths has to write it even when
  // nothing was left out.
  bool cut = true;
  ASSERT_TRUE(vdf::Parse(libraries + "}", root, problem));
  // A list exactly at the bound is complete and does not count as cut.
  EXPECT_EQ(vdf::LibraryPaths(root, &cut).size(), vdf::kMaxLibraries);
  EXPECT_FALSE(cut);
  // The numbered key with a path, "1000", is one library more than the bound.
  libraries += " \"x\" \"not a library\" \"999\" \"\" \"1000\" \"/one more\"";
  // Too many libraries do not fail the parse, unlike too many entries: the list is shortened to
  // the bound and the flag tells of it.
  ASSERT_TRUE(vdf::Parse(libraries + "}", root, problem));
  EXPECT_EQ(vdf::LibraryPaths(root, &cut).size(), vdf::kMaxLibraries);
  EXPECT_TRUE(cut);
}

}  // namespace
