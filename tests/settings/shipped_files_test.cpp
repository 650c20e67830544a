// The settings files that ship in the game folder must be exactly what a save would write, and
// hold all five levels.
#include <sstream>
#include <string>

#include "settings_test_support.h"

namespace {

using ShippedFilesTest = SettingsTest;

TEST_F(ShippedFilesTest, AreTheSavedTextOfAllFiveLevelsWithCrLf) {
  for (const char* file : {"AIConfig.ai", "AIDefaultConfig.ai"}) {
    SCOPED_TRACE(file);
    SettingsRegistry::Clear();
    AISettings easy("Easy"), standard("Standard"), hard("Hard"), harder("Harder"), insane("Insane");
    const std::string path = std::string(KIT_SOURCE_DIR "/editor/resources/") + file;
    std::string bytes;
    ASSERT_TRUE(test_files::ReadBytes(path, &bytes)) << path;
    ASSERT_FALSE(bytes.empty());
    std::istringstream in(bytes);  // the CR before each line feed must not disturb the reader
    LoadSettingsStream(in);
    EXPECT_TRUE(Messages().empty());
    std::ostringstream out;
    for (AISettings* record : {&easy, &standard, &hard, &harder, &insane}) {
      record->WriteSection(out);
    }
    EXPECT_EQ(bytes, test_files::WithLineEnds(out.str(), "\r\n"));
  }
}

}  // namespace
