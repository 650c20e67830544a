// The file layer's own promises that the programs' tests reach only by chance: what Inspect
// tells without following links, a fixed temporary that a stopped run left behind, a failure's
// reason, that nothing blocks on a pipe, and that a lock keeps a second run out.
#include "files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Runs the file layer against real files, each test in a folder of its own below the system's
// temporary one. SetUp empties and makes that folder and TearDown removes it, so tests share
// nothing on disk. A test lays out its files with Write or the standard library, calls the
// function in question, and then looks at the disk through Read and Inspect as well as at the
// returned value. Cases that need symbolic links or a named pipe are built only outside Windows.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps runs at the same time apart, the test's name the tests within one
    // run.
    folder_ = fs::temp_directory_path() /
              ("kit-files-tests-" + std::to_string(files::ProcessId()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A killed run skips TearDown, and its process number can come round again.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail the test.
    fs::remove_all(folder_, ignored);
  }
  std::string Path(const std::string& name) const { return (folder_ / name).generic_string(); }
  static void Write(const std::string& path, const std::string& bytes) {
    // The unnamed stream is closed at the end of this statement, so the bytes are in the file
    // before the next call looks at it. Binary mode keeps Windows from changing line ends.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& path) {
    std::string bytes;
    // A marker instead of an empty text, so that a failed read cannot pass for an empty file.
    return files::ReadAll(path, bytes) ? bytes : "<unreadable>";
  }

  fs::path folder_;
};

TEST_F(FilesTest, InspectTellsTheKindAndSizeWithoutFollowingLinks) {
  Write(Path("file"), "12345");
  fs::create_directory(Path("folder"));
  struct Case {
    const char* name;
    files::Kind kind;
    std::uint64_t size;
    // What InspectFollowing must tell for the same name; it differs from kind only for links.
    files::Kind followed;
  };
  std::vector<Case> cases = {
      {"missing", files::Kind::kMissing, 0, files::Kind::kMissing},
      {"file", files::Kind::kFile, 5, files::Kind::kFile},
      {"folder", files::Kind::kFolder, 0, files::Kind::kFolder},
  };
#ifndef _WIN32
  // A relative target is resolved from the link's own folder, so this leads to the "file" written
  // above.
  fs::create_symlink("file", Path("link-to-file"));
  fs::create_symlink("folder", Path("link-to-folder"));
  fs::create_symlink("nowhere", Path("link-to-nowhere"));
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  cases.push_back({"link-to-file", files::Kind::kLink, 0, files::Kind::kFile});
  cases.push_back({"link-to-folder", files::Kind::kLink, 0, files::Kind::kFolder});
  cases.push_back({"link-to-nowhere", files::Kind::kLink, 0, files::Kind::kMissing});
  cases.push_back({"pipe", files::Kind::kOther, 0, files::Kind::kOther});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const files::Entry entry = files::Inspect(Path(c.name));
    EXPECT_EQ(entry.kind, c.kind);
    EXPECT_EQ(entry.size, c.size);
    EXPECT_EQ(entry.exists(), c.kind != files::Kind::kMissing);
    const files::Entry followed = files::InspectFollowing(Path(c.name));
    EXPECT_EQ(followed.kind, c.followed);
    // Every case that ends at a file ends at the five bytes of "file": link-to-file has size 0 by
    // Inspect and 5 here.
    EXPECT_EQ(followed.size, c.followed == files::Kind::kFile ? 5u : 0u);
  }
}

TEST_F(FilesTest, ReplaceWithAFixedTemporaryRemovesWhatAStoppedRunLeftThere) {
  const std::string record = Path("record");
  const std::string temporary = record + ".tmp";
  Write(record, "old");
  Write(temporary, "half written by a run that was killed");
  ASSERT_EQ(files::Replace(record, "new", temporary), files::ReplaceStep::kDone);
  EXPECT_EQ(Read(record), "new");
  EXPECT_FALSE(files::Inspect(temporary).exists());
#ifndef _WIN32
  // A link left at the temporary's name goes itself: what it leads to is not written.
  Write(Path("outside"), "the player's");
  // Were the temporary opened through this link, "newer" would land in "outside".
  fs::create_symlink("outside", temporary);
  ASSERT_EQ(files::Replace(record, "newer", temporary), files::ReplaceStep::kDone);
  EXPECT_EQ(Read(record), "newer");
  EXPECT_EQ(Read(Path("outside")), "the player's");
  // Were the link itself renamed onto the record, the record would now be a link, which Inspect
  // tells apart from a file.
  EXPECT_TRUE(files::Inspect(record).is_file());
#endif
}

TEST_F(FilesTest, FailuresKeepTheSystemsReason) {
#ifdef _WIN32
  // Windows has separate numbers for a missing file and a missing folder on the way to it; POSIX
  // has ENOENT for both.
  const unsigned long missing_file = ERROR_FILE_NOT_FOUND, missing_folder = ERROR_PATH_NOT_FOUND;
#else
  const unsigned long missing_file = ENOENT, missing_folder = ENOENT;
#endif
  EXPECT_FALSE(files::RemoveFile(Path("missing")));
  EXPECT_EQ(files::LastErrorNumber(), missing_file);
  EXPECT_EQ(files::LastError(), files::ErrorText(missing_file));
  EXPECT_NE(files::LastError().find_first_not_of(' '), std::string::npos);

  // The temporary is the first thing Replace has to make, so a missing folder shows up at that
  // step, and the folder is not created on the way.
  EXPECT_EQ(files::Replace(Path("no-folder/file"), "x"), files::ReplaceStep::kTemporaryFile);
  EXPECT_EQ(files::LastErrorNumber(), missing_folder);
  EXPECT_FALSE(files::Inspect(Path("no-folder")).exists());

  Write(Path("there"), "x");
  // Source and target are one file: a copy that truncated its target on opening would empty the
  // source, which the last check here would show.
  EXPECT_FALSE(files::Copy(Path("there"), Path("there")));  // the copy's target must not exist
  EXPECT_NE(files::LastErrorNumber(), 0u);
  EXPECT_EQ(Read(Path("there")), "x");
}

#ifndef _WIN32
TEST_F(FilesTest, NothingWaitsForAPipesWriter) {
  const std::string pipe = Path("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const auto start = std::chrono::steady_clock::now();
  // A plain open of a pipe for reading waits until someone opens it for writing, and nobody does
  // here.
  EXPECT_EQ(files::ReadState(pipe), files::FileState::kNotAFile);
  files::InputFile in;
  EXPECT_EQ(in.Open(pipe, true), files::FileState::kNotAFile);
  std::string bytes;
  EXPECT_FALSE(files::ReadAll(pipe, bytes));
  EXPECT_FALSE(files::Copy(pipe, Path("copy")));
  EXPECT_EQ(files::LastErrorNumber(), static_cast<unsigned long>(EINVAL));
  // The refused copy must not leave an empty target behind.
  EXPECT_FALSE(files::Inspect(Path("copy")).exists());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}
#endif

TEST_F(FilesTest, ListingsStopAtTheirLimitAndFailOnAMissingFolder) {
  for (const char* name : {"a", "b", "c"}) Write(Path(name), "x");
  std::vector<std::string> names;
  // Three files and a limit of 2: reaching the limit counts as success, not as a failure. Which
  // two come back depends on the folder's order, so any of the three names will do.
  ASSERT_TRUE(files::ListFolder(folder_.generic_string(), 2, names));
  EXPECT_EQ(names.size(), 2u);  // neither "." nor ".." among them
  for (const std::string& name : names) EXPECT_TRUE(name == "a" || name == "b" || name == "c");
  int visited = 0;
  EXPECT_TRUE(files::ForEachName(folder_.generic_string(), [&](const std::string&) {
    // The first call makes visited 1, and 1 < 1 is false, which ends the walk; ForEachName still
    // returns true, as stopping early is no error.
    return ++visited < 1;  // stops after the first
  }));
  EXPECT_EQ(visited, 1);
  EXPECT_FALSE(files::ForEachName(Path("missing"), [](const std::string&) { return true; }));
#ifdef _WIN32
  EXPECT_EQ(files::LastErrorNumber(), static_cast<unsigned long>(ERROR_PATH_NOT_FOUND));
#else
  EXPECT_EQ(files::LastErrorNumber(), static_cast<unsigned long>(ENOENT));
#endif
}

TEST_F(FilesTest, ALockKeepsASecondTakerOutAndNamesTheHolder) {
  const std::string path = Path("lock");
  files::Lock first, second;
  std::string other;
  ASSERT_EQ(first.Take(path, "run 1", other), files::Lock::kTaken);
  // Both locks belong to this one process, so the refusal has to work between two objects and not
  // just between two processes.
  EXPECT_EQ(second.Take(path, "run 2", other), files::Lock::kHeldByAnother);
  EXPECT_EQ(other, "run 1");
  first.Release();
  EXPECT_EQ(second.Take(path, "run 2", other), files::Lock::kTaken);
  second.Release();
  // Release takes the lock's file away too, so nothing remains in the folder after the last
  // holder.
  EXPECT_FALSE(files::Inspect(path).exists());
}

}  // namespace
