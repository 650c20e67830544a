// The editor's five levels as aiconfig holds them: each EditorLevels loads and saves its own.
#include "settings/levels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "commands/settings_change.h"
#include "commands/settings_file.h"
#include "scratch_folder.h"
#include "settings/message_capture.h"
#include "settings_wording.h"

namespace {

std::string Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

constexpr int kHard = 2;
constexpr int kDancing = 0;
constexpr int kAttackDelay = 1;

void SaveWithASecondSet(const std::filesystem::path& shipped, bool second_ends_first);

// A command may make a second set of levels before it saves the first (a look at the defaults,
// say), and end it before the save or not: the save writes the levels it is given, all five
// sections, as they were loaded and changed; the second set's load and changes touch none of them.
// Once they end, no set leaves an address of its records in the process-wide registry.
TEST(EditorLevels, ASecondSetChangesNeitherTheLoadNorTheSaveOfTheFirst) {
  const std::filesystem::path shipped =
      std::filesystem::path(KIT_SOURCE_DIR) / "editor" / "resources" / "AIConfig.ai";
  const std::size_t registered = SettingsRegistry::Count();
  for (const bool second_ends_first : {false, true}) {
    SaveWithASecondSet(shipped, second_ends_first);
    EXPECT_EQ(SettingsRegistry::Count(), registered);
  }
}

// One such save: the first set loaded, a second made and loaded and changed, the save.
void SaveWithASecondSet(const std::filesystem::path& shipped, bool second_ends_first) {
  SCOPED_TRACE(second_ends_first ? "the second set ended before the save"
                                 : "the second set alive at the save");
  const std::filesystem::path file = FreshScratchFolder() / "AIConfig.ai";
  std::filesystem::copy_file(shipped, file);
  MessageCapture quiet;
  EditorLevels levels;
  std::unique_ptr<EditorLevels> second(new EditorLevels);
  ASSERT_TRUE(levels.Load(file.string(), nullptr).complete);
  const Values loaded = ValuesOf(levels);
  ASSERT_NE(loaded.of[kHard][kAttackDelay], 0) << "the shipped file's Hard waits before attacks";
  ASSERT_TRUE(second->Load(file.string(), nullptr).complete);
  SetKeyValue(second->at(kHard), kAttackDelay, 0);
  EXPECT_EQ(ValuesOf(levels).of[kHard][kAttackDelay], loaded.of[kHard][kAttackDelay]);
  SetKeyValue(levels.at(kHard), kDancing, 2);
  if (second_ends_first) second.reset();

  std::ostringstream out;
  ASSERT_EQ(Conclude(file.string(), "", Bytes(file), true, levels, false, out), 0) << out.str();
  const std::string saved = Bytes(file);
  EXPECT_EQ(saved, EditorBytes(levels.Text()));
  for (const char* name : wording::kLevelNames) {
    EXPECT_NE(saved.find(std::string("\r\nAISettings_") + name + " =\r\n"), std::string::npos)
        << name << "'s section missing from:\n"
        << saved;
  }
  EditorLevels reread;
  ASSERT_TRUE(reread.Load(file.string(), nullptr).complete);
  Values expected = loaded;
  expected.of[kHard][kDancing] = 2;
  for (int level = 0; level < wording::kLevelCount; ++level) {
    for (int key = 0; key < kSettingsKeyCount; ++key) {
      EXPECT_EQ(ValuesOf(reread).of[level][key], expected.of[level][key])
          << wording::kLevelNames[level] << " " << kSettingsKeys[key];
    }
  }
}

}  // namespace
