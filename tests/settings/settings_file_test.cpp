/*
 * Checks saving and loading of the AI settings on real files: exact bytes, the order of the
 * records, damaged input, and saves that must fail without harm to the old file. A test builds
 * records, which enter SettingsRegistry by being constructed; SaveSettingsFile and
 * LoadSettingsFile are then given only a path and work on the registered records. Results are
 * judged by the return value, the file's bytes, the records' fields, the collected Messages() and,
 * for saves, LastSaveFailure(). Refused access is provoked by different means on Windows and
 * elsewhere, so those tests are compiled per platform.
 */
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "files.h"
#include "settings_test_support.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

const char* const kLevels[] = {"Easy", "Standard", "Hard", "Harder", "Insane"};

// Each case runs in a folder of its own below the program's scratch folder, with a "Core" folder.
class SettingsFileTest : public SettingsTest {
 protected:
  // The folder is named after the suite and the test, so cases cannot disturb each other's files.
  void SetUp() override {
    SettingsTest::SetUp();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name) {
      // Names of parameterised tests contain slashes, which would otherwise turn one folder name
      // into nested folders.
      if (c == '/') c = '_';
    }
    folder_ = ScratchFolder() / name;
    // Files of an earlier run must go first, because TemporaryLeft() and the entry counts take
    // whatever else lies in the folder as left by the save under test.
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "Core");
    path_ = (folder_ / "Core" / "AIConfig.ai").string();
  }

  // The five records of the editor, in its order, each with iDancing = 100 + its position so
  // that a test can see which of them a load touched.
  void MakeLevels() {
    // The construction order matters: it becomes the registry's order, and so the order of the
    // sections in a saved file. The fixture owns the records, so call this at most once in a test.
    for (int i = 0; i < 5; ++i) {
      records_[i] = new AISettings(kLevels[i]);
      records_[i]->iDancing = 100 + i;
    }
  }
  void TearDown() override {
    // Tests that make their own records leave these pointers null, and deleting null does nothing.
    for (AISettings* record : records_) delete record;
    SettingsTest::TearDown();
  }

  // The success flag is dropped, so a file that cannot be read shows only in the comparison the
  // caller makes.
  static std::string ReadBytes(const std::string& path) {
    std::string bytes;
    test_files::ReadBytes(path, &bytes);
    return bytes;
  }
  static void WriteBytes(const std::string& path, const std::string& bytes) {
    EXPECT_TRUE(test_files::WriteBytes(path, bytes)) << "cannot write " << path;
  }
  // Dereferences all five pointers, so MakeLevels() must have run.
  std::vector<int> Dancing() const {
    std::vector<int> values;
    for (AISettings* record : records_) values.push_back(record->iDancing);
    return values;
  }
  // Looks for anything but the settings file instead of a certain temporary name, so it holds
  // however a save names its temporary.
  bool TemporaryLeft() const {
    for (const auto& entry : fs::directory_iterator(folder_ / "Core")) {
      if (entry.path().filename() != "AIConfig.ai") return true;
    }
    return false;
  }

  fs::path folder_;
  std::string path_;
  // Null until MakeLevels(), then owned here and deleted in TearDown().
  AISettings* records_[5] = {};
};

// A section in the stream's form whose only value is iDancing.
std::string Section(const char* name, int dancing, bool line_end_after_brace = true) {
  // Section("Easy", 1) gives an empty line, "AISettings_Easy =", "{", a tab with "iDancing = 1,",
  // and "}". With the last argument false nothing follows the brace, so a section appended next
  // starts on the brace's own line end.
  return "\nAISettings_" + std::string(name) + " =\n{\n\tiDancing = " + std::to_string(dancing) +
         ",\n}" + (line_end_after_brace ? "\n" : "");
}

TEST_F(SettingsFileTest, SaveWritesTheExactTextWithCrLfOnEveryPlatform) {
  // Never passed to the save: constructing it is what puts it in the file.
  AISettings hard("Hard");
  hard.iDancing = 1;
  hard.iAttackDelay = 6;
  hard.iTechSpeed = -1;
  hard.bAlternativeStrategies = 1;
  ASSERT_TRUE(SaveSettingsFile(path_.c_str()));
  const std::string expected = OnDisk(
      "\nAISettings_Hard =\n{\n\tiDancing = 1,\n\tiAttackDelay = 6,\n\tiTechSpeed = -1,\n"
      "\tiHandicap = 0,\n\tbAlternativeStrategies = true,\n\tbHarassing = false,\n"
      "\tbMultiBuildings = false,\n\tbRelicUnits = false,\n\tbDonations = false,\n}\n");
  EXPECT_EQ(ReadBytes(path_), expected);
#ifdef _WIN32
  // The text has 213 characters, 13 of them line feeds; a carriage return for each makes 226.
  EXPECT_EQ(expected.size(), 226u);
#endif
  EXPECT_TRUE(Messages().empty());
  EXPECT_FALSE(TemporaryLeft());
}

TEST_F(SettingsFileTest, SaveWritesEveryRecordInRegistryOrderAndLoadsBack) {
  MakeLevels();
  // Each change is to a different field of a different record, so values that land in the wrong
  // record or field are noticed after the load.
  records_[4]->iAttackDelay = 6;
  records_[1]->bRelicUnits = 1;
  records_[3]->iHandicap = -2;
  // Five sections of a little over 200 characters each come to far less than 5000 bytes.
  WriteBytes(path_, std::string(5000, 'o'));  // a longer old file must not leave a tail
  ASSERT_TRUE(SaveSettingsFile(path_.c_str()));
  std::string expected;
  for (AISettings* record : records_) {
    std::ostringstream section;
    record->WriteSection(section);
    expected += section.str();
  }
  EXPECT_EQ(ReadBytes(path_), OnDisk(expected));

  for (AISettings* record : records_) {
    // No record was saved with 55, so a 55 that survives the load means a field was not read back.
    // The zero expected below for iAttackDelay of Easy therefore comes from the file, not from a
    // default.
    record->iDancing = record->iAttackDelay = record->iHandicap = 55;
    record->bRelicUnits = 0;
  }
  EXPECT_TRUE(LoadSettingsFile(path_.c_str()));
  EXPECT_EQ(Dancing(), (std::vector<int>{100, 101, 102, 103, 104}));
  EXPECT_EQ(records_[4]->iAttackDelay, 6);
  EXPECT_EQ(records_[0]->iAttackDelay, 0);
  EXPECT_EQ(records_[1]->bRelicUnits, 1);
  EXPECT_EQ(records_[3]->iHandicap, -2);
  EXPECT_TRUE(Messages().empty());
}

struct LoadCase {
  const char* what;
  std::string text;  // written to disk with the platform's line ends
  // True when exactly one syntax error message is expected, however many records find no section.
  bool syntax_message;
  std::vector<int> dancing;  // 100 + position marks a record the load left alone
};

class LoadTable : public SettingsFileTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadTable, ReadsEachRecordFromTheTopOfTheFile) {
  const LoadCase& c = GetParam();
  MakeLevels();
  WriteBytes(path_, OnDisk(c.text));
  // True even for an empty file: the result tells that the file could be opened, while damaged
  // content is reported through the message alone.
  EXPECT_TRUE(LoadSettingsFile(path_.c_str()));
  EXPECT_EQ(Dancing(), c.dancing);
  if (c.syntax_message) {
    EXPECT_EQ(Messages(), std::vector<std::string>{kLoadSyntaxError});
  } else {
    EXPECT_TRUE(Messages().empty());
  }
}

// The expected values show how the load works. Each record searches from the top for its header,
// and "AISettings_Hard" also matches the start of "AISettings_Harder", so Hard reads 3 when its
// own section comes first and 4 when only Harder's exists. Values are taken line by line, so
// Harder cut off before its brace still gets 4. Reaching the end of the file spoils the searches
// that follow: with Easy last and no line end after its brace, Easy gets 1 and the other four keep
// 101 to 104.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadTable,
    ::testing::Values(LoadCase{"empty file", "", true, {100, 101, 102, 103, 104}},
                      LoadCase{"another order, Hard before Harder",
                               Section("Insane", 5) + Section("Hard", 3) + Section("Easy", 1) +
                                   Section("Harder", 4) + Section("Standard", 2),
                               false,
                               {1, 2, 3, 4, 5}},
                      LoadCase{"last record's brace without line end",
                               Section("Easy", 1) + Section("Standard", 2) + Section("Hard", 3) +
                                   Section("Harder", 4) + Section("Insane", 5, false),
                               false,
                               {1, 2, 3, 4, 5}},
                      LoadCase{"an earlier record's brace without line end: the end of file sticks",
                               Section("Insane", 5) + Section("Harder", 4) + Section("Hard", 3) +
                                   Section("Standard", 2) + Section("Easy", 1, false),
                               true,
                               {1, 101, 102, 103, 104}},
                      LoadCase{"only Easy and Standard",
                               Section("Easy", 1) + Section("Standard", 2),
                               true,
                               {1, 2, 102, 103, 104}},
                      LoadCase{"Harder but no Hard: Hard takes Harder's values",
                               Section("Easy", 1) + Section("Standard", 2) + Section("Harder", 4) +
                                   Section("Insane", 5),
                               false,
                               {1, 2, 4, 4, 5}},
                      LoadCase{"ends inside Harder",
                               Section("Easy", 1) + Section("Standard", 2) + Section("Hard", 3) +
                                   "\nAISettings_Harder =\n{\n\tiDancing = 4,\n",
                               true,
                               {1, 2, 3, 4, 104}},
                      LoadCase{"lines longer than the buffer inside a section",
                               Section("Easy", 1) + "AISettings_Standard\n" +
                                   std::string(3000, 'L') + "\n\tiDancing = 2,\n}\n" +
                                   Section("Hard", 3) + Section("Harder", 4) + Section("Insane", 5),
                               false,
                               {1, 2, 3, 4, 5}},
                      LoadCase{"a section of the default file, then garbage",
                               Section("Easy", 7) + "garbage\n",
                               true,
                               {7, 101, 102, 103, 104}}),
    [](const ::testing::TestParamInfo<LoadCase>& info) {
      // GoogleTest takes only letters, digits and underscores in these names, while the
      // descriptions hold spaces and punctuation.
      return test_files::CaseName(info.index, info.param.what);
    });

TEST_F(SettingsFileTest, BareLineFeedsAndCrLfBothEndLines) {
  MakeLevels();
  // Written without OnDisk(), which would disturb the mixture of line ends. The second section
  // also lacks the equals sign, the opening brace, the tab and the comma, and its value is still
  // read.
  WriteBytes(path_,
             "\nAISettings_Easy =\n{\n\tiDancing = 7,\r\n}\n\r\nAISettings_Standard\r\n"
             "iDancing = 8\n}\n");
  EXPECT_TRUE(LoadSettingsFile(path_.c_str()));
  EXPECT_EQ(records_[0]->iDancing, 7);
  EXPECT_EQ(records_[1]->iDancing, 8);
}

TEST_F(SettingsFileTest, LoadOfAMissingFileChangesNothing) {
  MakeLevels();
  // First a missing file in an existing folder, then a missing folder; both give false and one
  // open error each.
  EXPECT_FALSE(LoadSettingsFile((folder_ / "Core" / "AIDefaultConfig.ai").string().c_str()));
  EXPECT_FALSE(LoadSettingsFile((folder_ / "NoCore" / "AIConfig.ai").string().c_str()));
  EXPECT_EQ(Messages(), (std::vector<std::string>{kLoadOpenError, kLoadOpenError}));
  EXPECT_EQ(Dancing(), (std::vector<int>{100, 101, 102, 103, 104}));
}

TEST_F(SettingsFileTest, SaveWithoutCoreFolderFailsAndCreatesNothing) {
  MakeLevels();
  const fs::path missing = folder_ / "NoCore";
  // The new text goes to a temporary file beside the target, so a missing folder already stops the
  // save at that step, before the target is replaced.
  EXPECT_FALSE(SaveSettingsFile((missing / "AIConfig.ai").string().c_str()));
  EXPECT_EQ(Messages(), std::vector<std::string>{kSaveError});
  EXPECT_FALSE(fs::exists(missing));
  // The reason reaches a caller that asks, beside the editor's unchanged message.
  EXPECT_EQ(LastSaveFailure().step, SaveStep::kTemporaryFile);
#ifdef _WIN32
  EXPECT_EQ(LastSaveFailure().system_error, static_cast<unsigned long>(ERROR_PATH_NOT_FOUND));
#else
  EXPECT_EQ(LastSaveFailure().system_error, static_cast<unsigned long>(ENOENT));
#endif
  EXPECT_TRUE(SaveSettingsFile(path_.c_str()));
  EXPECT_EQ(LastSaveFailure().step, SaveStep::kNone) << "a save that succeeds clears the reason";
}

// Leftovers of a crash or of another editor where a save puts its new text: the name every save
// once used, and the next names of this process (target.<process id>-<count>.saving), as
// folders and as read-only files. None of them blocks a save, and none is touched.
TEST_F(SettingsFileTest, LeftoverTemporariesDoNotBlockASave) {
  MakeLevels();
  WriteBytes(path_, OnDisk(Section("Easy", 1)));
#ifdef _WIN32
  const std::string process = std::to_string(GetCurrentProcessId());
#else
  const std::string process = std::to_string(getpid());
#endif
  std::vector<std::string> leftovers = {path_ + ".saving"};
  // Only half of the names a save may try are taken, so it has to step over some and can still
  // find a free one.
  for (int count = 0; count < files::kTemporaryNameTries / 2; ++count)
    leftovers.push_back(path_ + "." + process + "-" + std::to_string(count) + ".saving");
  for (std::size_t i = 0; i < leftovers.size(); ++i) {
    // Index 0, the plain ".saving" name, becomes a folder and index 1, count 0, a read-only file,
    // and so on in turn. The file inside keeps each folder from being empty, so a plain removal of
    // it would fail.
    if (i % 2 == 0) {
      fs::create_directory(leftovers[i]);
      WriteBytes(leftovers[i] + "/inside", "x");
    } else {
      WriteBytes(leftovers[i], "leftover");
      fs::permissions(leftovers[i], fs::perms::owner_read);
#ifdef _WIN32
      SetFileAttributesA(leftovers[i].c_str(), FILE_ATTRIBUTE_READONLY);
#endif
    }
  }
  for (int save = 0; save < 3; ++save) {
    // A new value for each save, so that text left from the previous one would not pass.
    records_[0]->iDancing = 7 + save;
    ASSERT_TRUE(SaveSettingsFile(path_.c_str())) << "save " << save;
    std::ostringstream expected;
    for (AISettings* record : records_) record->WriteSection(expected);
    EXPECT_EQ(ReadBytes(path_), OnDisk(expected.str())) << "save " << save;
  }
  EXPECT_TRUE(Messages().empty());
  std::size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(folder_ / "Core")) {
    (void)entry;
    ++entries;
  }
  // TemporaryLeft() is no use here, since the planted leftovers would count.
  EXPECT_EQ(entries, leftovers.size() + 1) << "the settings file and the leftovers, nothing else";
  for (std::size_t i = 0; i < leftovers.size(); ++i) {
    if (i % 2 == 0) {
      EXPECT_EQ(ReadBytes(leftovers[i] + "/inside"), "x");
    } else {
      EXPECT_EQ(ReadBytes(leftovers[i]), "leftover");
#ifdef _WIN32
      // Windows does not delete read-only files, so the mark is taken off for the next run's
      // SetUp() to clear the folder.
      SetFileAttributesA(leftovers[i].c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
      fs::permissions(leftovers[i], fs::perms::owner_all);
    }
  }
}

// Start-up could not enter the program's folder: relative names would find files of whatever
// folder it was started from, so none is read or written.
TEST_F(SettingsFileTest, NoFileIsOpenedOutsideTheProgramsFolder) {
  MakeLevels();
  const std::string old_text = OnDisk(Section("Easy", 1));
  WriteBytes(path_, old_text);
  SetSettingsFolderEntered(false);
  const bool loaded = LoadSettingsFile(path_.c_str());
  const bool saved = SaveSettingsFile(path_.c_str());
  // Set back before the checks, so that the refusal does not carry over into later loads and
  // saves. The file exists and loads at the end of the test, so only this flag explains the two
  // failures.
  SetSettingsFolderEntered(true);
  EXPECT_FALSE(loaded);
  EXPECT_FALSE(saved);
  EXPECT_EQ(LastSaveFailure().step, SaveStep::kFolderNotEntered);
  EXPECT_EQ(Messages(), (std::vector<std::string>{kLoadOpenError, kSaveError}));
  EXPECT_EQ(Dancing(), (std::vector<int>{100, 101, 102, 103, 104}));
  EXPECT_EQ(ReadBytes(path_), old_text);
  EXPECT_FALSE(TemporaryLeft());
  EXPECT_TRUE(LoadSettingsFile(path_.c_str())) << "files open again once the folder is entered";
}

#ifdef _WIN32
TEST_F(SettingsFileTest, SaveRefusesAReadOnlyFile) {
  MakeLevels();
  const std::string old_text = OnDisk(Section("Easy", 1));
  WriteBytes(path_, old_text);
  ASSERT_TRUE(SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(SaveSettingsFile(path_.c_str()));
  // The failure was recorded during the save, so lifting the mark now does not alter what is
  // checked below.
  SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(LastSaveFailure().step, SaveStep::kFileReadOnly);
  EXPECT_EQ(LastSaveFailure().system_error, static_cast<unsigned long>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(Messages(), std::vector<std::string>{kSaveError});
  EXPECT_EQ(ReadBytes(path_), old_text);
  EXPECT_FALSE(TemporaryLeft());
}

TEST_F(SettingsFileTest, SaveRefusesAFileHeldOpenWithoutSharing) {
  MakeLevels();
  const std::string old_text = OnDisk(Section("Easy", 1));
  WriteBytes(path_, old_text);
  // Sharing for reading only: while this handle is open, Windows refuses any open that asks for
  // write access.
  const HANDLE held = CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(SaveSettingsFile(path_.c_str()));
  CloseHandle(held);
  // The same step as for a file marked read-only; only the system error tells the two apart.
  EXPECT_EQ(LastSaveFailure().step, SaveStep::kFileReadOnly);
  EXPECT_EQ(LastSaveFailure().system_error, static_cast<unsigned long>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(Messages(), std::vector<std::string>{kSaveError});
  EXPECT_EQ(ReadBytes(path_), old_text);
  EXPECT_FALSE(TemporaryLeft());
}

TEST_F(SettingsFileTest, LoadSharesTheFileWithAnotherWriter) {
  MakeLevels();
  WriteBytes(path_, OnDisk(Section("Easy", 1)));
  // This handle may write, so an open that does not itself share for writing would be refused with
  // a sharing violation.
  const HANDLE held =
      CreateFileA(path_.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(LoadSettingsFile(path_.c_str()));
  CloseHandle(held);
  EXPECT_EQ(records_[0]->iDancing, 1);
}
#else
TEST_F(SettingsFileTest, SaveThatFailsWhileWritingLeavesTheOldFile) {
  MakeLevels();
  const std::string old_text = OnDisk(Section("Easy", 1));
  WriteBytes(path_, old_text);
  // A file size limit makes the writes fail after the open, as a full disk would.
  signal(SIGXFSZ, SIG_IGN);
  // With SIGXFSZ ignored, a write beyond the limit fails with EFBIG; by default the signal would
  // end the test program.
  rlimit previous{};
  getrlimit(RLIMIT_FSIZE, &previous);
  rlimit small = previous;
  // Five sections need many times 100 bytes. Only the soft limit is lowered, so it can be raised
  // again without privileges.
  small.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool saved = SaveSettingsFile(path_.c_str());
  // Restored before any check, because the limit holds for the whole process and would also hit
  // test output sent to a file.
  setrlimit(RLIMIT_FSIZE, &previous);
  EXPECT_FALSE(saved);
  EXPECT_EQ(LastSaveFailure().step, SaveStep::kWrite);
  EXPECT_EQ(LastSaveFailure().system_error, static_cast<unsigned long>(EFBIG));
  EXPECT_EQ(Messages(), std::vector<std::string>{kSaveError});
  EXPECT_EQ(ReadBytes(path_), old_text);
  EXPECT_FALSE(TemporaryLeft());
}

// A save to a file marked read-only in a folder that may be written (where a rename could replace
// it): refused with the message, the file and its folder as they were. Empty when so, else what
// went wrong.
std::string SaveToAFileItMayNotWrite(const std::string& path, const std::string& old_text) {
  // Problems come back as text instead of failed expectations, because this also runs in a forked
  // child, whose expectations would not reach the parent's test result.
  std::string before;
  if (!test_files::ReadBytes(path, &before) || before != old_text) {
    return "the file cannot be read before the save";
  }
  const bool saved = SaveSettingsFile(path.c_str());
  std::string bytes;
  test_files::ReadBytes(path, &bytes);
  if (saved) return "the save reported success";
  if (bytes != old_text) return "the file changed";
  // The reason reaches a caller that asks, beside the editor's unchanged message.
  if (LastSaveFailure().step != SaveStep::kFileReadOnly ||
      LastSaveFailure().system_error != static_cast<unsigned long>(EACCES)) {
    return "not refused as a file that may not be written (EACCES)";
  }
  // The folder must hold nothing but the file itself, so a temporary left by the refused save is
  // found under any name.
  for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path())) {
    if (entry.path() != fs::path(path)) return "left " + entry.path().string();
  }
  return std::string();
}

TEST_F(SettingsFileTest, SaveRefusesAFileItMayNotWrite) {
  MakeLevels();
  const std::string old_text = OnDisk(Section("Easy", 1));
  if (geteuid() != 0) {
    WriteBytes(path_, old_text);
    fs::permissions(path_, fs::perms::owner_read);
    EXPECT_EQ(SaveToAFileItMayNotWrite(path_, old_text), "");
    EXPECT_EQ(Messages(), std::vector<std::string>{kSaveError});
    return;
  }
  // Root may write any file: the save runs in a child process as "nobody", on root's read-only
  // file in a folder of /tmp that everybody may write (the checkout may be out of its reach).
  char made[] = "/tmp/ai-read-only.XXXXXX";
  // mkdtemp writes the final name over the X's, so it needs a writable array.
  ASSERT_NE(mkdtemp(made), nullptr);
  const std::string folder = made, path = folder + "/AIConfig.ai";
  WriteBytes(path, old_text);
  // mkdtemp gives access to the owner alone. Unless the folder is opened to everybody, the save
  // would fail on the folder and not on the read-only file.
  fs::permissions(folder, fs::perms::all);
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipe_ends[0]);
    const uid_t nobody = 65534;
    // The group has to change first: once the user is no longer root, setgid would be refused.
    std::string problem = setgid(nobody) == 0 && setuid(nobody) == 0 && geteuid() == nobody
                              ? SaveToAFileItMayNotWrite(path, old_text)
                              : "cannot become nobody";
    // The child collects messages in its own copy of memory, so they have to be checked here and
    // not in the parent.
    if (problem.empty() && Messages() != std::vector<std::string>{kSaveError}) {
      problem = "not the one message \"File error!\\nCan't save AI settings.\"";
    }
    if (write(pipe_ends[1], problem.data(), problem.size()) < 0) problem.clear();
    // _exit leaves without running exit handlers or flushing copied output buffers, so the child
    // neither continues the test run nor prints the parent's pending output twice.
    _exit(problem.empty() ? 0 : 1);
  }
  // As long as the parent holds a write end itself, the reads below would never see the end of the
  // pipe.
  close(pipe_ends[1]);
  std::string problem;
  char buffer[256];
  for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
    problem.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipe_ends[0]);
  int status = -1;
  // Waits only after the pipe is drained, so the child cannot be stuck on a full pipe. Should the
  // wait fail, the starting value of -1 does not pass as a normal exit.
  waitpid(child, &status, 0);
  // This folder lies outside the scratch folder, so no later SetUp() would remove it.
  fs::remove_all(folder);
  EXPECT_EQ(problem, "");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}
#endif

TEST_F(SettingsFileTest, RegistryKeepsConstructionOrderAndEntriesOfEndedRecords) {
  MakeLevels();
  ASSERT_EQ(SettingsRegistry::Count(), 5u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(SettingsRegistry::At(i), records_[i]);
  {
    AISettings twin("Hard");
    AISettings nameless(nullptr);
    EXPECT_EQ(SettingsRegistry::At(5), &twin);
    EXPECT_EQ(SettingsRegistry::At(6), &nameless);
    EXPECT_EQ(nameless.szName, nullptr);
  }
  // Five levels and the two records that ended with the block: destruction does not take an entry
  // out.
  EXPECT_EQ(SettingsRegistry::Count(), 7u);
  // Two entries now point to ended records, so the registry must not be walked again before it is
  // emptied.
  SettingsRegistry::Clear();
}

TEST_F(SettingsFileTest, TwoRecordsOfOneNameBothReadTheFirstSection) {
  AISettings first("Hard");
  AISettings second("Hard");
  // The values differ so that the sections can be told apart: if the second record went on from
  // where the first stopped, it would read 1.
  WriteBytes(path_, OnDisk(Section("Hard", 2) + Section("Hard", 1)));
  EXPECT_TRUE(LoadSettingsFile(path_.c_str()));
  EXPECT_EQ(first.iDancing, 2);
  EXPECT_EQ(second.iDancing, 2);
  EXPECT_TRUE(SaveSettingsFile(path_.c_str()));
  const std::string text = ReadBytes(path_);
  // The first and the last occurrence differ only if the save wrote a section for each of the two
  // records.
  EXPECT_NE(text.find("AISettings_Hard"), text.rfind("AISettings_Hard"));
}

}  // namespace
