// The player's guide's first screen is the whole way for Windows and for Linux: every menu choice
// it names is one the menu lists, every file one the kit or the game has, every button one the
// window has, in the player's words.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ai_settings.h"
#include "commands/menu_words.h"
#include "forwarded_exports.h"
#include "kit/kit_build.h"
#include "kit/kit_files.h"
#include "output/player_words.h"

namespace {

std::string Source(const std::string& relative) {
  std::ifstream in(std::string(KIT_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The guide's first lines, as one text.
std::string FirstScreen(std::size_t lines) {
  std::istringstream guide(Source("docs/player-guide.txt"));
  std::string text, line;
  for (std::size_t i = 0; i < lines && std::getline(guide, line); ++i) text += line + "\n";
  return text;
}

bool IsMenuChoice(const std::string& words) {
  for (const char* choice : menu_words::kChoices) {
    if (words == choice) return true;
  }
  return false;
}

// A file of the kit (by its path, its name in the archives or its last part), or the game's
// module.
bool IsKnownFile(std::string name) {
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  if (name == KIT_GAME_MODULE) return true;
  for (const kit_files::File& file : kit_files::kFiles) {
    for (std::string path : {std::string(file.path), std::string(kit_files::ArchivedPath(file))}) {
      const std::size_t slash = path.rfind('/');
      if (name == path || (slash != std::string::npos && name == path.substr(slash + 1))) {
        return true;
      }
    }
  }
  return false;
}

std::string Replaced(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) {
    text.replace(at, what.size(), with);
    at += with.size();
  }
  return text;
}

TEST(Guide, TheFirstScreenIsTheWholeWay) {
  const std::string screen = FirstScreen(40);
  ASSERT_FALSE(screen.empty());
  EXPECT_NE(screen.find("The whole way on Windows"), std::string::npos);
  EXPECT_NE(screen.find("The whole way on Linux"), std::string::npos);

  // Each quoted phrase: a choice of the menu, or the window's own message.
  const std::string editor_message = kLoadOpenError;
  const std::string message_start = editor_message.substr(0, editor_message.find('\n'));
  const std::regex quoted("\"([^\"]+)\"");
  int choices = 0;
  for (std::sregex_iterator it(screen.begin(), screen.end(), quoted), end; it != end; ++it) {
    const std::string words = (*it)[1];
    if (IsMenuChoice(words)) {
      ++choices;
      continue;
    }
    EXPECT_EQ(words, message_start) << "the menu lists no \"" << words << "\"";
  }
  // The way itself: the game chosen, the kit installed, the window opened, the undo and the
  // report, each by the menu's own words.
  for (const char* step : {menu_words::kTypeFolder, menu_words::kInstall, menu_words::kWindow,
                           menu_words::kUninstall, menu_words::kDoctor}) {
    EXPECT_NE(screen.find(std::string("\"") + step + "\""), std::string::npos) << step;
  }

  // Each file it names: the kit's, the game's, or the archive of either system.
  const std::regex file_name("[A-Za-z0-9_@./\\\\-]+\\.(exe|dll|ai|desktop|zip|tar\\.gz)");
  const std::string archive = kit_build::ArchiveName();
  bool own_archive = false;
  for (std::sregex_iterator it(screen.begin(), screen.end(), file_name), end; it != end; ++it) {
    const std::string name = (*it)[0];
    const std::string versioned = Replaced(name, "@VERSION@", kit_build::Version());
    if (versioned.compare(0, 15, "ai-control-kit-") == 0 &&
        (versioned.find("-win32.zip") != std::string::npos ||
         versioned.find("-linux-x86_64.tar.gz") != std::string::npos)) {
      own_archive = own_archive || versioned == archive;
      continue;
    }
    EXPECT_TRUE(IsKnownFile(name)) << "no file of the kit or the game is named " << name;
  }
  EXPECT_TRUE(own_archive) << "the first screen does not name " << archive;
  // The program a Linux player runs by hand is the kit's.
  EXPECT_NE(screen.find("./" + std::string(kit_files::PathOf(kit_files::Role::kNativeCompanion))),
            std::string::npos);

  // The window's buttons as it labels them.
  const std::string dialog = Source("editor/resources/ai_control.rc");
  for (const char* button : {"OK", "Apply", "Cancel"}) {
    EXPECT_NE(screen.find(button), std::string::npos) << button;
    EXPECT_NE(dialog.find(std::string("L\"") + button + "\\0\""), std::string::npos) << button;
  }

  // In the player's words, and none of the program's own.
  for (const char* words : {player_words::kWindow, player_words::kGameFolder,
                            player_words::kYourSettings, player_words::kProblem}) {
    EXPECT_NE(screen.find(words), std::string::npos) << words;
  }
  for (const char* words : player_words::kNotPlayersWords) {
    EXPECT_EQ(screen.find(words), std::string::npos) << words;
  }
  EXPECT_GE(choices, 5);
}

// The reference parts are found by their headings: the contents lists each part under the title
// its heading gives, in order, and every "part N" the guide points to is one of them.
TEST(Guide, TheContentsNameEveryPartAndEveryPointerHitsOne) {
  std::istringstream guide(Source("docs/player-guide.txt"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(guide, line);) lines.push_back(line);
  ASSERT_FALSE(lines.empty());

  // A heading: "N. Title" on a line of its own, underlined with dashes.
  const std::regex heading("([0-9]+)\\. (.+)");
  std::map<int, std::string> headings;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    std::smatch match;
    if (std::regex_match(lines[i], match, heading) && !lines[i + 1].empty() &&
        lines[i + 1].find_first_not_of('-') == std::string::npos) {
      EXPECT_EQ(lines[i + 1].size(), lines[i].size()) << "the underline of " << lines[i];
      EXPECT_TRUE(headings.emplace(std::stoi(match[1]), match[2]).second) << lines[i];
    }
  }
  ASSERT_GE(headings.size(), 2u);
  int expected_number = 1;
  for (const auto& [number, title] : headings) EXPECT_EQ(number, expected_number++) << title;

  // The contents: the block of lines just above the first heading, entries "N. Title", one or
  // two to a line.
  const std::regex entry("([0-9]+)\\. (.+?)(?=   +[0-9]+\\. |\\s*$)");
  std::size_t first = 0;
  while (first < lines.size() && lines[first] != "1. " + headings.begin()->second) ++first;
  std::size_t top = first;
  while (top > 0 && lines[top - 1].empty()) --top;
  std::map<int, std::string> contents;
  for (; top > 0 && !lines[top - 1].empty(); --top) {
    const std::string& line = lines[top - 1];
    for (std::sregex_iterator it(line.begin(), line.end(), entry), end; it != end; ++it) {
      contents.emplace(std::stoi((*it)[1]), (*it)[2]);
    }
  }
  EXPECT_EQ(contents, headings);

  // Every pointer: "part N", "parts N and M", "parts N, M and K".
  const std::string text =
      std::regex_replace(Source("docs/player-guide.txt"), std::regex("\\s+"), " ");
  const std::regex pointer("\\bparts? ([0-9]+)((, [0-9]+)*( and [0-9]+)?)");
  const std::regex number("[0-9]+");
  int pointers = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), pointer), end; it != end; ++it) {
    const std::string numbers = (*it)[0];
    for (std::sregex_iterator n(numbers.begin(), numbers.end(), number); n != end; ++n) {
      ++pointers;
      EXPECT_EQ(headings.count(std::stoi((*n)[0])), 1u) << "no part " << (*n)[0] << ": " << numbers;
    }
  }
  EXPECT_GT(pointers, 0);
}

}  // namespace
