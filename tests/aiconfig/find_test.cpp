// The game search's pieces that its end-to-end cases (run_find.sh) cannot reach cheaply: a path
// shown or quoted whatever bytes it holds, the test of UTF-8 behind the JSON's path_exact, and
// each bound of the search, reached with small bounds over a made-up home folder.
#include "find/find.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "find/vdf.h"
#include "output/output.h"
#include "output/shell_quote.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

TEST(Utf8, WholeCharactersOnly) {
  struct Case {
    std::string text;
    bool utf8;
  };
  // The rejected rows are byte runs that a lax decoder would turn into a value. "\xC0\xAF" gives
  // (0x00 << 6) | 0x2F, which is '/', and "\xE0\x80\xAF" gives the same; "\xED\xA0\x80" gives
  // 0xD800 and "\xF4\x90\x80\x80" gives 0x110000.
  const Case cases[] = {
      {"", true},
      {"plain /path", true},
      {"\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0", true},  // Cyrillic
      {"\xF0\x9F\x8E\xAE", true},                  // past the first plane
      {"caf\xE9", false},                          // Latin-1
      {"\xC0\xAF", false},                         // an overlong '/'
      {"\xE0\x80\xAF", false},                     // another
      {"\xED\xA0\x80", false},                     // a surrogate
      {"\xF4\x90\x80\x80", false},                 // past U+10FFFF
      {"\xE2\x82", false},                         // cut short
      {"\x80", false},                             // a stray continuation byte
  };
  for (const Case& c : cases) EXPECT_EQ(output::IsUtf8(c.text), c.utf8) << c.text;
}

// The JSON text holds none of the characters the text output escapes, and reads back the same.
TEST(Utf8, JsonWritesHiddenCharactersAsEscapes) {
  const std::string name = "csi\xC2\x9B[1m rtl\xE2\x80\xAE isolate\xE2\x81\xA6 del\x7F caf\xC3\xA9";
  const std::string text = output::JsonText(nlohmann::ordered_json{{"path", name}});
  for (const char* raw : {"\xC2\x9B", "\xE2\x80\xAE", "\xE2\x81\xA6", "\x7F"}) {
    EXPECT_EQ(text.find(raw), std::string::npos) << text;
  }
  EXPECT_NE(text.find("\\u009b"), std::string::npos) << text;
  EXPECT_NE(text.find("caf\xC3\xA9"), std::string::npos) << text;  // other characters as they are
  EXPECT_EQ(nlohmann::ordered_json::parse(text)["path"].get<std::string>(), name);
}

// The text output's filter: the same characters escaped, also when the stream gets them a byte
// at a time, and every other character passed on whole.
TEST(Utf8, TextOutputEscapesHiddenCharacters) {
  std::ostringstream out;
  output::EscapeControlCharacters(out);
  const std::unique_ptr<std::streambuf> filter(
      static_cast<std::ostream&>(out).rdbuf());  // a program's filter is never freed
  out << "a\xC2\x9B"
      << "b\xE2"
      << "\x80"
      << "\xAE"
      << "c\xE2\x80\x99"
         "d\xC3\xA9\x1b\n";
  out.flush();
  EXPECT_EQ(out.str(),
            "a\\xc2\\x9bb\\xe2\\x80\\xaec\xE2\x80\x99"
            "d\xC3\xA9\\x1b\n");
  EXPECT_EQ(output::Escaped("x\xE2\x80\x8Fy\xD8\x9C"), "x\\xe2\\x80\\x8fy\\xd8\\x9c");
}

// Each range of hidden characters at both its ends, and the characters just outside it, which
// pass as they are (a no-break space, a joiner, a quote mark).
TEST(Utf8, HiddenCharacterRangesAtTheirEnds) {
  struct Case {
    const char* character;
    bool hidden;
  };
  const Case cases[] = {
      {"\xC2\x80", true},      {"\xC2\x9F", true},      {"\xC2\xA0", false},
      {"\xD8\x9C", true},      {"\xD8\x9B", false},     {"\xD8\x9D", false},
      {"\xE2\x80\x8D", false}, {"\xE2\x80\x8E", true},  {"\xE2\x80\x8F", true},
      {"\xE2\x80\x90", false}, {"\xE2\x80\xA7", false}, {"\xE2\x80\xA8", true},
      {"\xE2\x80\xAE", true},  {"\xE2\x80\xAF", false}, {"\xE2\x81\xA5", false},
      {"\xE2\x81\xA6", true},  {"\xE2\x81\xA9", true},  {"\xE2\x81\xAA", false},
      {"\xE2\x82\xA6", false},
  };
  for (const Case& c : cases) {
    std::string escaped;
    for (const char* byte = c.character; *byte != '\0'; ++byte) {
      char hex[5];
      std::snprintf(hex, sizeof(hex), "\\x%02x", static_cast<unsigned char>(*byte));
      escaped += hex;
    }
    const std::string text = std::string("a") + c.character + "b";
    EXPECT_EQ(output::Escaped(text), c.hidden ? "a" + escaped + "b" : text) << escaped;
  }
}

#ifdef _WIN32
// What cmd gets: each "%" between quoted pieces, so that no %NAME% can be expanded; a path that
// begins with "-" after ".\"; a quoted program after "@", which cmd /c keeps the quotes of.
TEST(ShellQuote, CmdWords) {
  struct Case {
    std::string word, quoted;
  };
  const Case cases[] = {
      {"50% off", "\"50\"%\" off\""},
      {"pct%PATH%x", "\"pct\"%\"PATH\"%\"x\""},
      {"%%", "\"\"%\"\"%\"\""},
      {"C:\\dir\\%", "\"C:\\dir\\\\\"%\"\""},
      {"a!b", "\"a!b\""},
  };
  for (const Case& c : cases) EXPECT_EQ(shell_quote::Quoted(c.word), c.quoted) << c.word;
  EXPECT_EQ(shell_quote::Path("-x"), "\".\\-x\"");
  const char* const argv[] = {"C:\\kit space\\aiconfig.exe", "install", nullptr};
  shell_quote::RememberCommandLine(2, argv);
  EXPECT_EQ(shell_quote::Command("uninstall", "--force"),
            "@\"C:\\kit space\\aiconfig.exe\" uninstall \".\\--force\"");
  shell_quote::RememberCommandLine(0, argv);
}
#endif

TEST(ShellQuote, ShownAsItIsUnlessABytePrintsAsSomethingElse) {
  struct Case {
    std::string path, shown;
  };
#ifdef _WIN32
  const Case cases[] = {
      {"C:\\Games\\My Game", "C:\\Games\\My Game"},
      {"C:\\Games\\My\nGame\\", "\"C:\\Games\\My\\x0aGame\\\\\""},
      {"C:\\Tab\tGame", "\"C:\\Tab\\x09Game\""},
      {"C:\\rtl\xE2\x80\xAEx", "\"C:\\rtl\\xe2\\x80\\xaex\""},
  };
#else
  const Case cases[] = {
      {"/games/My Game", "/games/My Game"},
      {"/games/Bob's Game", "/games/Bob's Game"},
      {"/games/\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0", "/games/\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0"},
      {"/games/My\nGame", "'/games/My'$'\\n''Game'"},
      {"/games/Bob's\tGame", "'/games/Bob'\\''s'$'\\t''Game'"},
      {"/games/\x1b[2J", "'/games/'$'\\033''[2J'"},
      {"/games/caf\xE9", "'/games/caf'$'\\351'"},
      {"/games/\xC2\x9B[1m", "'/games/'$'\\302'$'\\233''[1m'"},  // C1: the terminal's CSI
      {"/games/del\x7f", "'/games/del'$'\\177'"},
      // The marks that reorder a line, and the separators some terminals end a line at.
      {"/games/rtl\xE2\x80\xAEx", "'/games/rtl'$'\\342'$'\\200'$'\\256''x'"},
      {"/games/\xE2\x81\xA6x\xE2\x80\x8F",
       "'/games/'$'\\342'$'\\201'$'\\246''x'$'\\342'$'\\200'$'\\217'"},
      {"/games/sep\xE2\x80\xA8", "'/games/sep'$'\\342'$'\\200'$'\\250'"},
      {"/games/\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",
       "/games/\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},  // Hebrew
      {"\n", "$'\\n'"},
  };
#endif
  for (const Case& c : cases) EXPECT_EQ(shell_quote::Shown(c.path), c.shown) << c.path;
}

#ifndef _WIN32
// What the shell (bash, or sh: dash) makes of a quoted word: the bytes its printf writes.
std::string AsTheShellReadsIt(const std::string& shell, const std::string& quoted) {
  char script[] = "/tmp/ai-find-quoted.XXXXXX";
  const int file = mkstemp(script);
  if (file < 0) return "(no script)";
  const std::string line = "printf %s " + quoted + "\n";
  const bool written = write(file, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  close(file);
  FILE* pipe = written ? popen((shell + " " + script).c_str(), "r") : nullptr;
  if (pipe == nullptr) {
    unlink(script);
    return "(no shell)";
  }
  std::string bytes;
  char buffer[256];
  std::size_t count;
  while ((count = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) bytes.append(buffer, count);
  pclose(pipe);
  unlink(script);
  return bytes;
}

// Both shells read every word back as it was, but for the line feeds that end a word, which only
// bash reads (a path gets a "/" after them instead: Path).
TEST(ShellQuote, BashAndShReadBackEveryByte) {
  std::string all_bytes;
  for (int c = 1; c < 256; ++c) all_bytes += static_cast<char>(c);
  const std::string words[] = {
      "My\nGame",
      "Bob's Game",
      "''",
      "tab\there, bell\a, return\r",
      "\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0 caf\xE9 \xC2\x9B \xE2\x82",
      "$HOME `x` \"q\" \\ * ? 100% %s %%",
      "rtl\xE2\x80\xAEx \xE2\x81\xA6 \xE2\x80\x8E a!b",
      all_bytes,
  };
  for (const std::string& word : words) {
    const std::string quoted = shell_quote::Quoted(word);
    EXPECT_EQ(quoted.find('\n'), std::string::npos) << quoted;
    EXPECT_EQ(AsTheShellReadsIt("bash", quoted), word) << quoted;
    EXPECT_EQ(AsTheShellReadsIt("sh", quoted), word) << quoted;
  }
  EXPECT_EQ(AsTheShellReadsIt("bash", shell_quote::Quoted("ends\n\n")), "ends\n\n");
  const std::string path = shell_quote::Path("-game\n");
  EXPECT_EQ(AsTheShellReadsIt("sh", path), "./-game\n/") << path;
}

// A made-up home folder, $HOME while the test runs.
class SearchBounds : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/ai-find-test.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    home_ = name;
    const char* old = std::getenv("HOME");
    old_home_ = old != nullptr ? old : "";
    setenv("HOME", home_.c_str(), 1);
    // By the XDG convention this variable replaces $HOME/.local/share, so a value from the
    // tester's own session could point away from root_.
    unsetenv("XDG_DATA_HOME");
    root_ = home_ + "/.local/share/Steam";
  }
  void TearDown() override {
    setenv("HOME", old_home_.c_str(), 1);
    ASSERT_EQ(std::system(("rm -rf '" + home_ + "'").c_str()), 0);
  }

  void Folder(const std::string& path) {
    // A failed ASSERT leaves this helper alone; the calling test carries on.
    ASSERT_EQ(std::system(("mkdir -p '" + path + "'").c_str()), 0);
  }
  void Game(const std::string& path) {
    Folder(path);
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before a search can look at it.
    std::ofstream(path + "/VAVIra.dll") << "game module\n";
  }
  // The root's list naming the libraries.
  void List(const std::vector<std::string>& libraries) {
    Folder(root_ + "/steamapps");
    std::ofstream list(root_ + "/steamapps/libraryfolders.vdf");
    list << "\"libraryfolders\"\n{\n";
    for (std::size_t i = 0; i < libraries.size(); ++i) {
      // For the first library this writes "0" { "path" "/tmp/.../one" }. Paths go in unescaped,
      // which suits the plain names used here.
      list << "\"" << i << "\" { \"path\" \"" << libraries[i] << "\" }\n";
    }
    list << "}\n";
  }
  static std::string Warnings(const find::Search& search) {
    std::string all;
    for (const std::string& warning : search.warnings) all += warning + "\n";
    return all;
  }

  std::string home_, old_home_, root_;
};

TEST_F(SearchBounds, FoldersOfOneLibrary) {
  // These folders hold no game module, so the warning must come from counting entries, not from
  // games found.
  for (const char* name : {"a", "b", "c", "d"}) Folder(root_ + "/steamapps/common/" + name);
  find::Limits limits;
  limits.folders_per_library = 3;
  const find::Search search = find::FindGames(limits);
  ASSERT_EQ(search.warnings.size(), 1u) << Warnings(search);
  EXPECT_EQ(search.warnings[0], "aiconfig: " + root_ +
                                    "/steamapps/common: holds more than 3 entries; the search "
                                    "looked at 3 of them only");
  // Four entries against a bound of four: reaching the bound exactly must not warn.
  limits.folders_per_library = 4;
  EXPECT_TRUE(find::FindGames(limits).warnings.empty()) << Warnings(find::FindGames(limits));
}

TEST_F(SearchBounds, LibrariesInAll) {
  std::vector<std::string> libraries;
  for (const char* name : {"one", "two", "three"}) {
    libraries.push_back(home_ + "/" + name);
    Game(libraries.back() + "/steamapps/common/Game");
  }
  List(libraries);
  find::Limits limits;
  limits.libraries = 3;  // the root and two of the list
  const find::Search search = find::FindGames(limits);
  // The root counts towards the bound but holds no game, so the two games are those of "one" and
  // "two".
  EXPECT_EQ(search.games.size(), 2u);
  ASSERT_EQ(search.warnings.size(), 1u) << Warnings(search);
  EXPECT_EQ(search.warnings[0], "aiconfig: " + home_ +
                                    "/three: a library past the bound of 3 Steam libraries in "
                                    "all; the search leaves it and those after it out");
}

// Damaged and unusual library lists: each is at most one short warning, and what the list
// names before a NUL (a crash's leftover) or behind a condition is searched.
TEST_F(SearchBounds, LibraryListsAsACrashOrAnotherPlatformLeavesThem) {
  const std::string library = home_ + "/library";
  Game(library + "/steamapps/common/Game");
  const std::string good = "\"libraryfolders\" { \"1\" { \"path\" \"" + library + "\" } }\n";
  const std::string list = root_ + "/steamapps/libraryfolders.vdf";
  const std::string warned = "aiconfig: " + list + ": ";
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t games;
    std::string warning;  // empty: none
  } const cases[] = {
      {"all NUL bytes", std::string(vdf::kMaxFileSize, '\0'), 0,
       warned + "is not a text file; the libraries it names are left out of the search"},
      {"a list, then NUL bytes", good + std::string(4096, '\0'), 1, ""},
      {"NUL bytes, then a list", std::string(16, '\0') + good, 0,
       warned + "is not a text file; the libraries it names are left out of the search"},
      {"a condition before a block",
       "\"libraryfolders\" { \"1\" [$WIN32] { \"path\" \"" + library + "\" } }\n", 1, ""},
      {"one word of a megabyte", std::string(1 << 20, 'x'), 0,
       warned + "line 1: the key \"" + std::string(40, 'x') +
           "...\" has no value; the libraries it names are left out of the search"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder(root_ + "/steamapps");
    std::ofstream(list, std::ios::binary | std::ios::trunc) << c.bytes;
    const find::Search search = find::FindGames(find::Limits());
    EXPECT_EQ(search.games.size(), c.games);
    if (c.warning.empty()) {
      EXPECT_TRUE(search.warnings.empty()) << Warnings(search).substr(0, 300);
    } else {
      ASSERT_EQ(search.warnings.size(), 1u) << Warnings(search).substr(0, 300);
      EXPECT_EQ(search.warnings[0], c.warning);
    }
  }
}

TEST_F(SearchBounds, Games) {
  for (const char* name : {"A", "B", "C"}) Game(root_ + "/steamapps/common/" + name);
  find::Limits limits;
  limits.games = 2;
  const find::Search search = find::FindGames(limits);
  // Fatal on a wrong count, because the next line indexes the second game.
  ASSERT_EQ(search.games.size(), 2u);
  // Finding B second, and C named in the warning, requires the search to go in name order,
  // whatever order the file system lists the folders in.
  EXPECT_EQ(search.games[1].path, root_ + "/steamapps/common/B");
  ASSERT_EQ(search.warnings.size(), 1u) << Warnings(search);
  EXPECT_EQ(search.warnings[0],
            "aiconfig: " + root_ +
                "/steamapps/common/C: a game folder past the bound of 2 game folders; the "
                "search stopped here");
}

TEST_F(SearchBounds, Time) {
  Game(root_ + "/steamapps/common/A");
  find::Limits limits;
  limits.milliseconds = 0;  // spent before the first library
  const find::Search search = find::FindGames(limits);
  EXPECT_TRUE(search.games.empty());
  ASSERT_EQ(search.warnings.size(), 1u) << Warnings(search);
  EXPECT_EQ(search.warnings[0], "aiconfig: " + root_ +
                                    ": the search stopped here, at its time limit of 0 s; the "
                                    "places after it were not looked at");
  // The same folders with a minute to spare give the game, which shows that the empty result above
  // came from the time limit and not from the layout.
  limits.milliseconds = 60000;
  EXPECT_EQ(find::FindGames(limits).games.size(), 1u);
}
#endif

}  // namespace
