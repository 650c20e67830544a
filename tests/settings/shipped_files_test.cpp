// The settings files that ship in the game folder must be exactly what a save would write, and
// hold all five levels.
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "settings_test_support.h"

namespace {

using ShippedFilesTest = SettingsTest;

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(ShippedFilesTest, AreTheSavedTextOfAllFiveLevelsWithCrLf) {
  for (const char* file : {"AIConfig.ai", "AIDefaultConfig.ai"}) {
    SCOPED_TRACE(file);
    SettingsRegistry::ClearForTesting();
    AISettings easy("Easy"), standard("Standard"), hard("Hard"), harder("Harder"), insane("Insane");
    const std::string path = std::string(KIT_SOURCE_DIR "/editor/resources/") + file;
    const std::string bytes = ReadBytes(path);
    ASSERT_FALSE(bytes.empty());
    std::istringstream in(bytes);  // the CR before each line feed must not disturb the reader
    LoadSettingsStream(in);
    EXPECT_TRUE(Messages().empty());
    std::ostringstream out;
    for (AISettings* record : {&easy, &standard, &hard, &harder, &insane}) {
      record->WriteSection(out);
    }
    std::string crlf;
    for (char c : out.str()) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(bytes, crlf);
  }
}

}  // namespace
