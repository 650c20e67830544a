// One side of the save race (settings_race_test.cpp starts two savers and a reader at once):
//
//   save_race_worker save PATH VALUE COUNT RESULT   saves the records of VALUE COUNT times
//   save_race_worker read PATH STOP RESULT A B C    reads PATH until the file STOP exists
//
// The saver writes "saves N failures N messages N" to RESULT; the reader "reads N a N b N c N
// missing N refused N failed N other N", where a, b and c count the complete texts of values A,
// B and C (C is the file's text before the race), missing the reads that found no file, refused
// those whose open Windows refused for the moment as a sharing violation (never natively), failed
// those whose open failed in any other way and other those that found anything else.
#include <errno.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "ai_settings.h"
#include "error_report.h"
#include "save_race.h"

namespace {

int g_messages = 0;
void CountMessage(const char*) { ++g_messages; }

bool Exists(const std::string& path) { return std::ifstream(path).good(); }

bool WriteResult(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text << "\n";
  return out.good();
}

int Save(const std::string& path, int value, int count, const std::string& result) {
  SetErrorReporter(&CountMessage);
  std::unique_ptr<AISettings> records[kRaceLevels];
  for (int i = 0; i < kRaceLevels; ++i) records[i] = MakeRaceRecord(i, value);
  int failures = 0;
  for (int i = 0; i < count; ++i) {
    if (!SaveSettingsFile(path.c_str())) ++failures;
  }
  return WriteResult(result, "saves " + std::to_string(count) + " failures " +
                                 std::to_string(failures) + " messages " +
                                 std::to_string(g_messages))
             ? 0
             : 2;
}

enum class Opened { kYes, kMissing, kRefused, kFailed };

// The whole file as a reader that shares it for reading and writing (as the game's own open
// does) gets it.
Opened ReadWhole(const std::string& path, std::string& bytes) {
  bytes.clear();
#ifdef _WIN32
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND      ? Opened::kMissing
           : error == ERROR_SHARING_VIOLATION ? Opened::kRefused
                                              : Opened::kFailed;
  }
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return Opened::kYes;
#else
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return errno == ENOENT ? Opened::kMissing : Opened::kFailed;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return Opened::kYes;
#endif
}

int Read(const std::string& path, const std::string& stop, const std::string& result, int a, int b,
         int c) {
  const std::string text_a = RaceText(a), text_b = RaceText(b), text_c = RaceText(c);
  long reads = 0, found_a = 0, found_b = 0, found_c = 0, missing = 0, refused = 0, failed = 0,
       other = 0;
  std::string first_other;

  // Stops at the stop file, or after ten minutes whatever happens.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(10);
  while (std::chrono::steady_clock::now() < limit) {
    const bool last = Exists(stop);  // one more read after the savers have finished
    std::string bytes;
    const Opened opened = ReadWhole(path, bytes);
    ++reads;
    if (opened == Opened::kMissing) {
      ++missing;
    } else if (opened == Opened::kRefused) {
      ++refused;
    } else if (opened == Opened::kFailed) {
      ++failed;
    } else if (bytes == text_a) {
      ++found_a;
    } else if (bytes == text_b) {
      ++found_b;
    } else if (bytes == text_c) {
      ++found_c;
    } else if (other++ == 0) {
      first_other = std::to_string(bytes.size()) + " bytes";
    }
    if (last) break;
  }
  return WriteResult(result, "reads " + std::to_string(reads) + " a " + std::to_string(found_a) +
                                 " b " + std::to_string(found_b) + " c " + std::to_string(found_c) +
                                 " missing " + std::to_string(missing) + " refused " +
                                 std::to_string(refused) + " failed " + std::to_string(failed) +
                                 " other " + std::to_string(other) +
                                 (first_other.empty() ? "" : " first-other " + first_other))
             ? 0
             : 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "save" && argc == 6) {
    return Save(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), argv[5]);
  }
  if (mode == "read" && argc == 8) {
    return Read(argv[2], argv[3], argv[4], std::atoi(argv[5]), std::atoi(argv[6]),
                std::atoi(argv[7]));
  }
  std::fprintf(stderr,
               "usage: save_race_worker save PATH VALUE COUNT RESULT\n"
               "       save_race_worker read PATH STOP RESULT A B C\n");
  return 2;
}
