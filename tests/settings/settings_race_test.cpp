// Two editors saving the same settings file at once while a third program reads it: the
// programs are save_race_worker, started beside this test program. Every read must find one of
// the two complete texts, and every save must land.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "save_race.h"
#include "settings_test_support.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace fs = std::filesystem;

namespace {

// Saves of each editor: 300, or KIT_SAVE_RACE_SAVES (1 to 300). The emulated 32-bit machine runs
// 100 (300 took it 88 s): a hundred saves of each against the reader still meet at every step of
// a save.
int SavesEach() {
  const char* given = std::getenv("KIT_SAVE_RACE_SAVES");
  const int saves = given != nullptr ? std::atoi(given) : 0;
  return saves >= 1 && saves <= 300 ? saves : 300;
}
// The two editors' values, and that of the file before the race, which neither saves.
const int kValueA = 1, kValueB = 2, kValueBefore = 3;
// Windows refuses a read for a moment while a rename holds the name (a sharing violation); more
// than this share of the reads refused would mean a save that keeps the game from its settings.
// Seen: 1.4-2.3% under Wine's 64-bit loader, 5.2% in the emulated 32-bit machine under load,
// where each replace takes longer against the reader's loop.
const double kMostRefused = 0.10;
// The emulated 32-bit machine needs about two and a half minutes for the race.
const auto kTimeLimit = std::chrono::minutes(8);

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

#ifdef _WIN32
fs::path Worker() {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  return fs::path(self).parent_path() / "save_race_worker.exe";
}

class Process {
 public:
  explicit Process(const std::vector<std::string>& arguments) {
    std::string command = "\"" + Worker().string() + "\"";
    for (const std::string& argument : arguments) command += " \"" + argument + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    started_ = CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &startup, &process_) != 0;
  }
  ~Process() {
    if (!started_) return;
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT)
      TerminateProcess(process_.hProcess, 99);
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
  }
  bool Started() const { return started_; }
  // The exit status, or -1 when the program has not ended before the deadline.
  int Wait(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (!started_ ||
        WaitForSingleObject(process_.hProcess, left.count() > 0 ? static_cast<DWORD>(left.count())
                                                                : 0) != WAIT_OBJECT_0) {
      return -1;
    }
    DWORD status = 0;
    GetExitCodeProcess(process_.hProcess, &status);
    return static_cast<int>(status);
  }

 private:
  bool started_ = false;
  PROCESS_INFORMATION process_ = {};
};
#else
fs::path Worker() { return fs::read_symlink("/proc/self/exe").parent_path() / "save_race_worker"; }

class Process {
 public:
  explicit Process(const std::vector<std::string>& arguments) {
    const std::string program = Worker().string();
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    started_ = posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
  }
  ~Process() {
    if (started_ && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool Started() const { return started_; }
  int Wait(std::chrono::steady_clock::time_point deadline) {
    while (started_ && !ended_) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (std::chrono::steady_clock::now() > deadline) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

 private:
  bool started_ = false, ended_ = false;
  pid_t pid_ = 0;
};
#endif

// The numbers of a result line "word N word N ...", by word.
long Count(const std::string& result, const std::string& word) {
  std::istringstream in(result);
  std::string key;
  long value = 0;
  while (in >> key >> value) {
    if (key == word) return value;
  }
  return -1;
}

class SaveRaceTest : public SettingsTest {};

TEST_F(SaveRaceTest, TwoEditorsSavingAndAReaderOnlyEverSeeCompleteTexts) {
  const fs::path folder = ScratchFolder() / "SaveRace";
  fs::remove_all(folder);
  fs::create_directories(folder / "Core");
  const fs::path settings = folder / "Core" / "AIConfig.ai";
  const std::string text_a = RaceText(kValueA), text_b = RaceText(kValueB);
  ASSERT_NE(text_a, text_b);
  ASSERT_TRUE(std::ofstream(settings, std::ios::binary) << RaceText(kValueBefore));

  const auto started = std::chrono::steady_clock::now();
  const auto deadline = started + kTimeLimit;
  const fs::path stop = folder / "stop";
  Process reader({"read", settings.string(), stop.string(), (folder / "reader").string(),
                  std::to_string(kValueA), std::to_string(kValueB), std::to_string(kValueBefore)});
  const int saves_each = SavesEach();
  Process saver_a({"save", settings.string(), std::to_string(kValueA), std::to_string(saves_each),
                   (folder / "saver_a").string()});
  Process saver_b({"save", settings.string(), std::to_string(kValueB), std::to_string(saves_each),
                   (folder / "saver_b").string()});
  ASSERT_TRUE(reader.Started() && saver_a.Started() && saver_b.Started())
      << "cannot start " << Worker();
  EXPECT_EQ(saver_a.Wait(deadline), 0);
  EXPECT_EQ(saver_b.Wait(deadline), 0);
  std::ofstream(stop) << "stop";
  EXPECT_EQ(reader.Wait(deadline), 0);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  const std::string result_a = ReadBytes(folder / "saver_a");
  const std::string result_b = ReadBytes(folder / "saver_b");
  const std::string result_reader = ReadBytes(folder / "reader");
  std::printf("    race: %.1f s; editor 1: %s    editor 2: %s    reader: %s", seconds,
              result_a.c_str(), result_b.c_str(), result_reader.c_str());
  for (const std::string* result : {&result_a, &result_b}) {
    EXPECT_EQ(Count(*result, "saves"), saves_each) << *result;
    EXPECT_EQ(Count(*result, "failures"), 0) << "a save that did not land: " << *result;
    EXPECT_EQ(Count(*result, "messages"), 0) << *result;
  }
  const long reads = Count(result_reader, "reads"), refused = Count(result_reader, "refused");
  EXPECT_EQ(Count(result_reader, "other"), 0) << "a read found a text neither editor wrote";
  EXPECT_EQ(Count(result_reader, "missing"), 0) << "a read found no file";
  EXPECT_EQ(Count(result_reader, "failed"), 0) << "a read could not open the file";
  // Every read is one of the three complete texts or, on Windows, a moment's sharing violation;
  // both editors' texts were read while the race ran (the last read alone sees only one).
  EXPECT_EQ(reads, Count(result_reader, "a") + Count(result_reader, "b") +
                       Count(result_reader, "c") + refused)
      << result_reader;
  EXPECT_GE(Count(result_reader, "a"), 1) << "the first editor's text was never read";
  EXPECT_GE(Count(result_reader, "b"), 1) << "the second editor's text was never read";
#ifdef _WIN32
  EXPECT_LE(refused, static_cast<long>(reads * kMostRefused))
      << "more than " << kMostRefused * 100 << "% of the reads were refused";
#else
  EXPECT_EQ(refused, 0) << "natively no read is refused";
#endif
  const std::string last = ReadBytes(settings);
  EXPECT_TRUE(last == text_a || last == text_b) << "the file ends as neither text";

  std::vector<std::string> strays;
  for (const auto& entry : fs::directory_iterator(folder / "Core")) {
    if (entry.path().filename() != "AIConfig.ai") strays.push_back(entry.path().string());
  }
  EXPECT_EQ(strays, std::vector<std::string>{});
}

}  // namespace
