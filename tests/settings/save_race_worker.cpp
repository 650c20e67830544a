// One side of the save race (settings_race_test.cpp starts two savers and a reader at once):
//
//   save_race_worker save PATH VALUE COUNT RESULT   saves the records of VALUE COUNT times
//   save_race_worker read PATH STOP RESULT A B      reads PATH until the file STOP exists
//
// The saver writes "saves N failures N messages N" to RESULT; the reader "reads N a N b N
// missing N refused N other N", where a and b count the complete texts of values A and B,
// missing the reads that found no file, refused those whose open the system refused for the
// moment (a sharing violation) and other those that found anything else.
#include <errno.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "ai_settings.h"
#include "save_race.h"
#include "settings_platform.h"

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

int Read(const std::string& path, const std::string& stop, const std::string& result, int a,
         int b) {
  const std::string text_a = RaceText(a), text_b = RaceText(b);
  long reads = 0, found_a = 0, found_b = 0, missing = 0, refused = 0, other = 0;
  std::string first_other;

  // Stops at the stop file, or after ten minutes whatever happens.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(10);
  while (std::chrono::steady_clock::now() < limit) {
    const bool last = Exists(stop);  // one more read after the savers have finished
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    ++reads;
    if (!in.is_open()) {
      ++(errno == ENOENT ? missing : refused);
    } else {
      const std::string bytes((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
      if (bytes == text_a) {
        ++found_a;
      } else if (bytes == text_b) {
        ++found_b;
      } else {
        if (other++ == 0) first_other = std::to_string(bytes.size()) + " bytes";
      }
    }
    if (last) break;
  }
  return WriteResult(result, "reads " + std::to_string(reads) + " a " + std::to_string(found_a) +
                                 " b " + std::to_string(found_b) + " missing " +
                                 std::to_string(missing) + " refused " + std::to_string(refused) +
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
  if (mode == "read" && argc == 7) {
    return Read(argv[2], argv[3], argv[4], std::atoi(argv[5]), std::atoi(argv[6]));
  }
  std::fprintf(stderr,
               "usage: save_race_worker save PATH VALUE COUNT RESULT\n"
               "       save_race_worker read PATH STOP RESULT A B\n");
  return 2;
}
