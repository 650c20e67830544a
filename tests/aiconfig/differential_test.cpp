// The editor's own load walk and `aiconfig show --json` must give the same values for every file:
// files drawn at random from a corpus folder (the fuzzer's, or the test files) are loaded by five
// records made as the editor makes them, and by the program, and compared field by field.
//   aiconfig_differential AICONFIG CORPUS_DIR... [--count N] [--seed S]
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "ai_settings.h"
#include "settings_platform.h"

namespace {

void Quiet(const char*) {}

void ListFiles(const std::string& folder, std::vector<std::string>& files) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "/" + name;
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) files.push_back(path);
  }
  closedir(dir);
  std::sort(files.begin(), files.end());
}

std::string Run(const std::string& program, const std::string& file) {
  // The corpus names are the fuzzer's hashes or the test files' plain names; quote them anyway.
  std::string command = "'" + program + "' show --json '" + file + "' 2>/dev/null";
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0) output.append(buffer, got);
    pclose(pipe);
  }
  return output;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: aiconfig_differential AICONFIG CORPUS_DIR... [--count N] [--seed S]\n");
    return 2;
  }
  SetErrorReporter(Quiet);
  const std::string program = argv[1];
  std::vector<std::string> files;
  std::size_t count = 200;
  unsigned seed = std::random_device{}();
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--count" && i + 1 < argc) {
      count = std::strtoul(argv[++i], nullptr, 10);
    } else if (arg == "--seed" && i + 1 < argc) {
      seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else {
      ListFiles(arg, files);
    }
  }
  std::mt19937 random(seed);
  std::shuffle(files.begin(), files.end(), random);
  if (files.size() > count) files.resize(count);
  std::printf("seed %u, %zu files\n", seed, files.size());

  const char* const keys[] = {
      "iDancing",   "iAttackDelay",    "iTechSpeed",  "iHandicap", "bAlternativeStrategies",
      "bHarassing", "bMultiBuildings", "bRelicUnits", "bDonations"};
  int passed = 0, failed = 0;
  for (const std::string& file : files) {
    SettingsRegistry::ClearForTesting();
    AISettings easy("Easy"), standard("Standard"), hard("Hard"), harder("Harder"), insane("Insane");
    const bool opened = LoadSettingsFile(file.c_str());
    AISettings* const records[] = {&easy, &standard, &hard, &harder, &insane};
    const std::string output = Run(program, file);
    std::string problem;
    const nlohmann::json json = nlohmann::json::parse(output, nullptr, false);
    if (!opened) {
      if (!output.empty()) problem = "the editor cannot open it, aiconfig printed values";
    } else if (json.is_discarded() || !json.contains("levels") || json["levels"].size() != 5) {
      problem = "expected one JSON object with five levels, got \"" + output.substr(0, 80) + "\"";
    } else {
      for (int i = 0; i < 5 && problem.empty(); ++i) {
        const nlohmann::json& level = json["levels"][static_cast<std::size_t>(i)];
        const AISettings& r = *records[i];
        const long long expected[] = {r.iDancing,
                                      r.iAttackDelay,
                                      r.iTechSpeed,
                                      r.iHandicap,
                                      r.bAlternativeStrategies != 0,
                                      r.bHarassing != 0,
                                      r.bMultiBuildings != 0,
                                      r.bRelicUnits != 0,
                                      r.bDonations != 0};
        for (int k = 0; k < 9 && problem.empty(); ++k) {
          const long long got = k < 4 ? level[keys[k]].get<long long>()
                                      : static_cast<long long>(level[keys[k]].get<bool>());
          if (got != expected[k]) {
            problem = std::string(r.szName) + " " + keys[k] + ": expected " +
                      std::to_string(expected[k]) + ", got " + std::to_string(got);
          }
        }
      }
    }
    if (problem.empty()) {
      ++passed;
    } else {
      ++failed;
      std::printf("FAIL %s: %s\n", file.c_str(), problem.c_str());
    }
  }
  SettingsRegistry::ClearForTesting();
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 && passed > 0 ? 0 : 1;
}
