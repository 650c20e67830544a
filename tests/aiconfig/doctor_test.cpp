// doctor's checks on what the golden cases cannot lay out: a file's age.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "doctor/folder_checks.h"
#include "scratch_folder.h"

namespace {

// A leftover of a save younger than ten minutes may belong to an editor saving at this moment:
// deleting it then would lose that save. Only older ones are safe to delete.
TEST(DoctorSaveLeftovers, OnlyThoseOlderThanTenMinutesAreSafeToDelete) {
  struct Row {
    int age_seconds;
    bool safe_to_delete;
  };
  const Row rows[] = {{0, false}, {60, false}, {9 * 60, false}, {11 * 60, true}, {86400, true}};
  for (const Row& row : rows) {
    const std::filesystem::path game = FreshScratchFolder() / "game";
    std::filesystem::create_directories(game / "Core");
    const std::filesystem::path leftover = game / "Core" / "AIConfig.ai.4242-0.saving";
    std::ofstream(leftover) << "half a save";
    std::filesystem::last_write_time(leftover, std::filesystem::file_time_type::clock::now() -
                                                   std::chrono::seconds(row.age_seconds));
    const DoctorResult result = SaveLeftovers(game.string());
    SCOPED_TRACE("a leftover " + std::to_string(row.age_seconds) + " s old");
    ASSERT_EQ(result.name, "save-leftovers");
    ASSERT_EQ(result.details.size(), 1u);
    EXPECT_EQ(result.details[0].find("safe to delete") != std::string::npos, row.safe_to_delete)
        << result.details[0];
    EXPECT_EQ(result.details[0].find("a save may be running") != std::string::npos,
              !row.safe_to_delete)
        << result.details[0];
    EXPECT_EQ(result.message.find("Delete those older") != std::string::npos, row.safe_to_delete)
        << result.message;
  }
}

}  // namespace
