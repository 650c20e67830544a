// The readers of the Linux launchers' files over texts made to reach each of their rules: a
// prefix's registry text (its escapes, which keys count), the store's binary list of games added
// by hand (the number it gives one without its own, every cut), the YAML subset of the launchers'
// game files, and the JSON bound.
#include "find/launchers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "find/steam_shortcuts.h"
#include "find/wine_registry.h"

namespace {

// Builds small registry texts, binary shortcut lists, YAML and JSON in memory and hands them to
// the readers, which fill a caller's vector and return false with a reason in problem when they
// refuse the input. Most tests run a table of cases through one reader and compare the paths
// found, with the case's name or text in the failure message. The registry bodies follow this
// header, as a text without it is refused. Field, Text and ShortcutsFile nest into one another to
// make the binary list. Finding nothing is still a success, so several cases expect true together
// with an empty list.
const char* const kHeader = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n";

TEST(WineRegistry, TakesThePathOfEachGameKeyOnly) {
  struct Case {
    const char* name;
    std::string body;
    std::vector<std::string> paths;
  };
  // Backslashes are escaped twice here, once for C++ and once for the registry: four in this
  // source are two in the text and one in the path. In the second case \x418 becomes the bytes D0
  // 98, octal \101 is 65, the letter A, and the pair d83c dfae joins to U+1F3AE, four bytes in
  // UTF-8. The third case stands at the edges of the encoded lengths: 7ff is the last character of
  // two bytes (DF BF) and 800 the first of three (E0 A0 80).
  const Case cases[] = {
      {"both parts of the registry, keys in any letter case",
       "[Software\\\\Wow6432Node\\\\GOG.com\\\\Games\\\\1] 1\n\"path\"=\"C:\\\\A\"\n"
       "[software\\\\gog.com\\\\games\\\\2] 1\n\"PATH\"=\"D:\\\\B\"\n",
       {"C:\\A", "D:\\B"}},
      {"escapes: \\x a UTF-16 unit, octal, a surrogate pair",
       "[Software\\\\GOG.com\\\\Games\\\\1] 1\n"
       "\"path\"=\"C:\\\\\\x418\\x433\\x440\\x430 \\101 \\xd83c\\xdfae\"\n",
       {"C:\\\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0 A \xF0\x9F\x8E\xAE"}},
      {"escapes at the ends of the lengths of UTF-8",
       "[Software\\\\GOG.com\\\\Games\\\\1] 1\n"
       "\"path\"=\"C:\\\\\\xa9 \\x7ff \\x800 \\xffef\"\n",
       {"C:\\\xC2\xA9 \xDF\xBF \xE0\xA0\x80 \xEF\xBF\xAF"}},
      {"a deeper key, the Games key itself and other keys are no game",
       "[Software\\\\GOG.com\\\\Games\\\\1\\\\Sub] 1\n\"path\"=\"C:\\\\Sub\"\n"
       "[Software\\\\GOG.com\\\\Games] 1\n\"path\"=\"C:\\\\Games\"\n"
       "[Software\\\\Other\\\\Games\\\\1] 1\n\"path\"=\"C:\\\\Other\"\n",
       {}},
      {"a value of another type, an open quote, a value going on: passed over",
       "[Software\\\\GOG.com\\\\Games\\\\1] 1\n\"path\"=str(2):\"%X%\"\n\"path\"=\"C:\\\\open\n"
       "\"data\"=hex:00,\\\n  \"path\"=\"C:\\\\in a binary\"\n\"path\"=\"C:\\\\Right\"\n",
       {"C:\\Right"}},
      {"a path made to hold a zero byte names no folder",
       "[Software\\\\GOG.com\\\\Games\\\\1] 1\n\"path\"=\"C:\\\\A\\0B\"\n",
       {}},
      {"the first path of a key only",
       "[Software\\\\GOG.com\\\\Games\\\\1] 1\n\"path\"=\"C:\\\\1\"\n\"path\"=\"C:\\\\2\"\n",
       {"C:\\1"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> paths;
    // Starts as true so that the check below fails unless the reader itself clears it.
    bool cut = true;
    std::string problem;
    // A body whose keys hold no usable path still reads as true: only the list stays empty.
    EXPECT_TRUE(wine_registry::GogPaths(kHeader + c.body, paths, cut, problem)) << c.name;
    EXPECT_EQ(paths, c.paths) << c.name;
    EXPECT_FALSE(cut) << c.name;
  }
}

TEST(WineRegistry, RefusesAnotherFileAndCutsAtItsBound) {
  std::vector<std::string> paths;
  bool cut = false;
  std::string problem;
  // A hundred zero bytes lack the header line, so the whole text is refused and the reason says
  // what was expected.
  EXPECT_FALSE(wine_registry::GogPaths(std::string(100, '\0'), paths, cut, problem));
  EXPECT_NE(problem.find("Wine registry"), std::string::npos) << problem;
  std::string many = kHeader;
  // The <= makes one key more than the bound, the smallest input that has to be cut.
  for (std::size_t i = 0; i <= wine_registry::kMaxGogEntries; ++i) {
    // These key lines carry no number after the bracket, unlike those in the table above, and
    // count all the same.
    many += "[Software\\\\GOG.com\\\\Games\\\\" + std::to_string(i) + "]\n\"path\"=\"C:\\\\G" +
            std::to_string(i) + "\"\n";
  }
  // Going past the bound is no failure: the call succeeds, keeps exactly the allowed number of
  // paths and reports the rest through cut.
  EXPECT_TRUE(wine_registry::GogPaths(many, paths, cut, problem));
  EXPECT_TRUE(cut);
  EXPECT_EQ(paths.size(), wine_registry::kMaxGogEntries);
}

TEST(WineRegistry, WindowsPathsInThePrefix) {
  // No dosdevices links in this prefix: only C: is there, as its drive_c.
  const std::string prefix = "/nonexistent-prefix";
  // The doubled backslash in the middle becomes one slash and the one at the end is dropped, so
  // that one folder does not get several spellings.
  EXPECT_EQ(wine_registry::PathInPrefix(prefix, "C:\\GOG Games\\\\Game\\"),
            prefix + "/drive_c/GOG Games/Game");
  // The drive letter counts in either case, a forward slash is accepted, and the drive's root
  // gives drive_c without a slash at its end.
  EXPECT_EQ(wine_registry::PathInPrefix(prefix, "c:/"), prefix + "/drive_c");
  // An empty result means that the path has no place in the prefix: here a drive without a link,
  // then a network share, then a path without a drive.
  EXPECT_EQ(wine_registry::PathInPrefix(prefix, "D:\\Game"), "");
  EXPECT_EQ(wine_registry::PathInPrefix(prefix, "\\\\server\\share"), "");
  EXPECT_EQ(wine_registry::PathInPrefix(prefix, "Game"), "");
}

// One entry of the binary list: a type byte, the name ended by a zero byte, then the value as it
// is. The zero is made with std::string(1, '\0') because a "\0" literal would be added as an empty
// string. A value that needs an end of its own must bring it.
std::string Field(char type, const std::string& name, const std::string& value) {
  return std::string(1, type) + name + std::string(1, '\0') + value;
}
// Type 1 is a text, whose value ends with a zero byte as its name does.
std::string Text(const std::string& name, const std::string& value) {
  return Field('\x01', name, value + std::string(1, '\0'));
}

// One shortcut with its fields, the list's ends around it.
std::string ShortcutsFile(const std::string& fields) {
  // Each \x08 closes one map, from the inside out: the shortcut "0", then "shortcuts", then the
  // outermost level. The test of cuts relies on these being the last three bytes.
  return Field('\0', "shortcuts", Field('\0', "0", fields + "\x08") + "\x08") + "\x08";
}

TEST(SteamShortcuts, ReadsEachShortcutAndNumbersOneWithoutItsNumber) {
  // The number is stored with its lowest byte first: 15 CD 5B 07 is 0x075BCD15, or 123456789.
  // LastPlayTime, with eight bytes of value, and the nested tags map are there to be stepped over;
  // a wrong length for either would put the reader out of step with what follows.
  const std::string numbered = ShortcutsFile(
      Field('\x02', "appid", std::string("\x15\xCD\x5B\x07", 4)) + Text("AppName", "Test Game") +
      Text("exe", "\"/g/Game.exe\"") + Text("StartDir", "\"/g/\"") +
      Field('\x07', "LastPlayTime", "12345678") + Field('\0', "tags", Text("0", "x") + "\x08"));
  std::vector<steam_shortcuts::Shortcut> shortcuts;
  std::string problem;
  ASSERT_TRUE(steam_shortcuts::Read(numbered, shortcuts, problem)) << problem;
  ASSERT_EQ(shortcuts.size(), 1u);
  EXPECT_EQ(shortcuts[0].app_id, 123456789u);
  // The quotes around the program and its folder in the file are not part of the paths handed
  // back.
  EXPECT_EQ(shortcuts[0].exe, "/g/Game.exe");
  EXPECT_EQ(shortcuts[0].start_dir, "/g/");
  // Without its number: the one the store gives, the CRC-32 of the quoted program and the name
  // (as zlib computes it) with the top bit set.
  const std::string unnumbered =
      ShortcutsFile(Text("AppName", "Test Game") + Text("Exe", "\"/g/Game.exe\""));
  // The same vector is passed again, and the size of 1 below shows that a read replaces earlier
  // shortcuts instead of adding to them. The key is spelled "Exe" here and "exe" above; both are
  // found.
  ASSERT_TRUE(steam_shortcuts::Read(unnumbered, shortcuts, problem)) << problem;
  ASSERT_EQ(shortcuts.size(), 1u);
  EXPECT_EQ(shortcuts[0].app_id, 3563465496u);
}

TEST(SteamShortcuts, RefusesEveryCutAndTooDeepMaps) {
  // The number is the last field, so the cuts below also fall inside its four bytes and just
  // before the shortcut's own end.
  const std::string whole =
      ShortcutsFile(Text("Exe", "\"/g/Game.exe\"") + Field('\x02', "appid", std::string(4, '\1')));
  std::vector<steam_shortcuts::Shortcut> shortcuts;
  std::string problem;
  // The list's own end may be cut: what came before is whole.
  for (std::size_t size = 0; size + 2 < whole.size(); ++size) {
    // The longest cut tried lacks all three closing bytes, so the shortcut itself is still open.
    EXPECT_FALSE(steam_shortcuts::Read(whole.substr(0, size), shortcuts, problem)) << size;
    EXPECT_EQ(problem.compare(0, 5, "byte "), 0) << problem;
  }
  std::string deep;
  // None of these maps is closed, yet the reason must be the depth and not the missing end: the
  // bound has to stop the reader on its way in.
  for (int depth = 0; depth < 100; ++depth) deep += Field('\0', "m", "");
  EXPECT_FALSE(
      steam_shortcuts::Read(Field('\0', "shortcuts", Field('\0', "0", deep)), shortcuts, problem));
  EXPECT_NE(problem.find("deeper"), std::string::npos) << problem;
}

TEST(LauncherFiles, LutrisGameFilesInTheYamlSubset) {
  struct Case {
    const char* text;
    std::vector<std::string> folders;  // games, then the prefix
  };
  // A program counts by its folder, so /p/drive_c/G/Game.exe gives /p/drive_c/G. Keys count only
  // below game: the exe under wine and the prefix under system are ignored. In single quotes ''
  // stands for one quote, in double quotes \" does, and line ends of \r\n, blanks and a comment
  // after a value are dropped. A relative program gives no folder, but the file still reads as
  // valid.
  const Case cases[] = {
      {"game:\n  exe: /p/drive_c/G/Game.exe\n  prefix: /p\nwine:\n  exe: /not/this\n",
       {"/p/drive_c/G", "/p"}},
      {"game:\r\n  exe: '/it''s/Game.exe'  \r\n  working_dir: \"/w\\\"d\"  # comment\r\n",
       {"/it's", "/w\"d"}},
      {"# a comment\ngame:\n  args: -x\n  - item\nsystem:\n  prefix: /not/the/game's\n", {}},
      {"game:\n  exe: relative/Game.exe\n", {}},
  };
  for (const Case& c : cases) {
    std::vector<launchers::Place> places;
    std::string problem;
    EXPECT_TRUE(launchers::ReadLutrisGame(c.text, "/g.yml", places, problem)) << c.text;
    std::vector<std::string> folders;
    for (const launchers::Place& place : places) folders.push_back(place.folder);
    EXPECT_EQ(folders, c.folders) << c.text;
  }
  std::vector<launchers::Place> places;
  std::string problem;
  // The length is given because a string made from the bare literal would end at the first zero:
  // "game:" is five bytes, and the two zeros after it are what gets the file refused.
  EXPECT_FALSE(launchers::ReadLutrisGame(std::string("game:\0\0", 7), "/g.yml", places, problem));
}

TEST(LauncherFiles, JsonTooDeepOrCutIsRefusedAndAPathWithAZeroIsPassedOver) {
  std::vector<launchers::Place> places;
  std::string problem;
  // The brackets are balanced, so nothing but the depth can be the reason for refusing it.
  const std::string deep = std::string(1000, '[') + std::string(1000, ']');
  EXPECT_FALSE(launchers::ReadLegendary(deep, "/i.json", places, problem));
  EXPECT_NE(problem.find("deeper than"), std::string::npos) << problem;
  EXPECT_FALSE(
      launchers::ReadLegendary("{\"a\": {\"install_path\": \"/x", "/i.json", places, problem));
  EXPECT_NE(problem.find("byte"), std::string::npos) << problem;
  // A path with a zero byte in it names no folder: passed over, the others taken.
  ASSERT_TRUE(launchers::ReadLegendary(
      "{\"a\": {\"install_path\": \"/x\\u0000y\"}, \"b\": {\"install_path\": \"/z\"}}", "/i.json",
      places, problem))
      << problem;
  // The vector also went through the two refused calls above, so a size of 1 shows that they left
  // nothing in it.
  ASSERT_EQ(places.size(), 1u);
  EXPECT_EQ(places[0].folder, "/z");
}

}  // namespace
