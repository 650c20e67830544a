// `aiconfig show --json` against a second reader of the settings files, written here from the
// rules of the file's text and nowhere sharing the editor's code: lines searched, not parsed; the
// nine keys tried in a fixed order, the first that has an "=" after it taken; numbers with an
// optional sign and 32-bit wrap-around; "true" anywhere after the "="; "}" closing a line that
// takes no key; every level searching from the top, and an end of file met once lasting to the end
// of the load. The files are drawn with a seed from corpus folders (the fuzzer's, the test files)
// and from texts made here, with that seed, out of the pieces that the rules are about.
//   aiconfig_differential AICONFIG CORPUS_DIR... [--count N] [--made N] [--seed S]
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

namespace {

const char* const kLevels[] = {"Easy", "Standard", "Hard", "Harder", "Insane"};
const char* const kKeys[] = {
    "iDancing",   "iAttackDelay",    "iTechSpeed",  "iHandicap", "bAlternativeStrategies",
    "bHarassing", "bMultiBuildings", "bRelicUnits", "bDonations"};
constexpr int kKeyCount = 9;
constexpr int kFirstFlag = 4;
constexpr std::size_t kLineLimit = 255;  // characters of a line that are looked at

// What the editor holds after its start-up load of one file.
struct Expected {
  long long values[5][kKeyCount] = {};  // a fresh level holds 0 and false everywhere
  int stopped_at = -1;                  // the level whose section was not found or not closed
};

// A decimal number as the reader takes it: blanks, one sign, the digits up to the first other
// character, the low 32 bits of the value.
long long NumberAt(const std::string& text, std::size_t at) {
  while (at < text.size() && std::string(" \t\n\v\f\r").find(text[at]) != std::string::npos) ++at;
  bool minus = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) minus = text[at++] == '-';
  unsigned long long value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = (value * 10 + static_cast<unsigned>(text[at] - '0')) % 4294967296ULL;
  }
  if (minus) value = (4294967296ULL - value) % 4294967296ULL;
  return value >= 2147483648ULL ? static_cast<long long>(value) - 4294967296LL
                                : static_cast<long long>(value);
}

// The load of the whole text, level by level (natively nothing is made of a carriage return: it
// stays in the line, where none of the searches minds it).
Expected ReadIndependently(const std::string& bytes) {
  Expected result;
  bool at_end = false;  // lasts from the first read that met the end to the end of the load
  for (int level = 0; level < 5; ++level) {
    const std::string header = std::string("AISettings_") + kLevels[level];
    std::size_t next = 0;  // every level searches from the top
    bool inside = false, closed = false;
    while (!at_end && !closed) {
      const std::size_t end = bytes.find('\n', next);
      std::string line = bytes.substr(next, std::min(end, bytes.size()) - next);
      if (end == std::string::npos) {
        at_end = true;
      } else {
        next = end + 1;
      }
      line = line.substr(0, std::min(kLineLimit, line.find('\0')));
      if (!inside) {
        inside = line.find(header) != std::string::npos;
        continue;
      }
      bool taken = false;
      for (int key = 0; key < kKeyCount && !taken; ++key) {
        const std::size_t name = line.find(kKeys[key]);
        if (name == std::string::npos) continue;
        const std::size_t equals = line.find('=', name);
        if (equals == std::string::npos) continue;
        result.values[level][key] =
            key < kFirstFlag ? NumberAt(line, equals + 1)
                             : (line.find("true", equals + 1) != std::string::npos ? 1 : 0);
        taken = true;
      }
      if (!taken && line.find('}') != std::string::npos) closed = true;
    }
    if (!closed) {
      result.stopped_at = level;
      break;
    }
  }
  return result;
}

bool ReadBytes(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

void ListFiles(const std::string& folder, std::vector<std::string>& files) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> found;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "/" + name;
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) found.push_back(path);
  }
  closedir(dir);
  std::sort(found.begin(), found.end());
  files.insert(files.end(), found.begin(), found.end());
}

// A settings text made of the pieces that the reader's rules are about: headers (also a
// prefix's, also inside other text), every key, odd "=" and values, numbers past 32 bits, "true"
// inside words, braces where keys are, lines past the limit, carriage returns, zero bytes, and
// no line end at the end.
std::string MadeText(std::mt19937& random) {
  const std::vector<std::string> pieces = {"AISettings_Easy =",
                                           "AISettings_Standard",
                                           "AISettings_Hard =",
                                           "AISettings_Harder =",
                                           "AISettings_Insane",
                                           "AISettings_",
                                           "{",
                                           "}",
                                           "};",
                                           " = ",
                                           "=",
                                           ",",
                                           "true",
                                           "false",
                                           "untrue",
                                           "TRUE",
                                           "-2",
                                           "+3",
                                           "-",
                                           "007",
                                           "2147483648",
                                           "-2147483648",
                                           "4294967297",
                                           "99999999999999999999",
                                           " 6 minutes",
                                           "\t",
                                           " ",
                                           "\r",
                                           std::string(1, '\0'),
                                           "# remark",
                                           "iDancingX"};
  std::string text;
  const int lines = std::uniform_int_distribution<int>(0, 70)(random);
  for (int line = 0; line < lines; ++line) {
    const int kind = std::uniform_int_distribution<int>(0, 9)(random);
    if (kind < 5) {
      // A key line, much as written, with something odd about it now and then.
      const int key = std::uniform_int_distribution<int>(0, kKeyCount - 1)(random);
      text += "\t" + std::string(kKeys[key]) + " = ";
      text += key < kFirstFlag ? std::to_string(static_cast<int>(random() % 2001) - 1000)
                               : (random() % 2 ? "true," : "false,");
      if (random() % 4 == 0) text += pieces[random() % pieces.size()];
    } else if (kind < 8) {
      const int words = std::uniform_int_distribution<int>(1, 5)(random);
      for (int w = 0; w < words; ++w) {
        text += random() % 3 == 0 ? std::string(kKeys[random() % kKeyCount])
                                  : pieces[random() % pieces.size()];
      }
    } else if (kind == 8) {
      text += "AISettings_" + std::string(kLevels[random() % 5]) + " =";
    } else {
      // Around the 255-character limit: a key or a brace just inside or just past it.
      text += std::string(250 + random() % 10, 'x');
      text += random() % 2 ? "}" : "iHandicap = 5";
    }
    if (line + 1 < lines || random() % 3 != 0) text += random() % 5 == 0 ? "\r\n" : "\n";
  }
  return text;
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

// What differs between show's JSON and the expectation, or nothing.
std::string Compare(const Expected& expected, const std::string& output) {
  const nlohmann::json json = nlohmann::json::parse(output, nullptr, false);
  if (json.is_discarded() || !json.contains("levels") || !json["levels"].is_array() ||
      json["levels"].size() != 5 || !json.contains("stopped_at")) {
    return "expected one JSON object with five levels, got \"" + output.substr(0, 80) + "\"";
  }
  const nlohmann::json stopped = expected.stopped_at < 0
                                     ? nlohmann::json(nullptr)
                                     : nlohmann::json(kLevels[expected.stopped_at]);
  if (json["stopped_at"] != stopped || json["complete"] != (expected.stopped_at < 0)) {
    return "stopped_at: expected " + stopped.dump() + ", got " + json["stopped_at"].dump();
  }
  for (int i = 0; i < 5; ++i) {
    const nlohmann::json& level = json["levels"][static_cast<std::size_t>(i)];
    const bool read = expected.stopped_at < 0 || i < expected.stopped_at;
    if (level.value("read", !read) != read) {
      return std::string(kLevels[i]) + " read: expected " + (read ? "true" : "false");
    }
    for (int k = 0; k < kKeyCount; ++k) {
      const nlohmann::json want = k < kFirstFlag ? nlohmann::json(expected.values[i][k])
                                                 : nlohmann::json(expected.values[i][k] != 0);
      if (!level.contains(kKeys[k]) || level[kKeys[k]] != want) {
        return std::string(kLevels[i]) + " " + kKeys[k] + ": expected " + want.dump() + ", got " +
               (level.contains(kKeys[k]) ? level[kKeys[k]].dump() : "nothing");
      }
    }
  }
  return std::string();
}

// The reader's own rules on texts whose values are known, so that a fault of this reader does not
// pass for one of aiconfig's. Returns the number of cases that failed.
int CheckReaderItself() {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    int level, key;
    long long value;
    int stopped_at;
  };
  const std::string rest =
      "AISettings_Standard\n}\nAISettings_Hard\n}\nAISettings_Harder\n}\nAISettings_Insane\n}\n";
  const std::string easy = "\nAISettings_Easy =\n{\n";
  const Case cases[] = {
      {easy + "\tiDancing = -2,\n}\n" + rest, 0, 0, -2, -1},
      {easy + "\tiDancing = +3\n}\n" + rest, 0, 0, 3, -1},
      {easy + "\tiHandicap = 4294967297\n}\n" + rest, 0, 3, 1, -1},
      {easy + "\tiHandicap = -2147483648\n}\n" + rest, 0, 3, -2147483648LL, -1},
      {easy + "\tiTechSpeed = 6 minutes\n}\n" + rest, 0, 2, 6, -1},
      {easy + "\tiDancing 5 bHarassing = true\n}\n" + rest, 0, 0, 0, -1},
      {easy + "\tiTechSpeed = 4 iDancing = 7\n}\n" + rest, 0, 0, 7, -1},
      {easy + "\tbHarassing = untrue\n}\n" + rest, 0, 5, 1, -1},
      {easy + "\tbHarassing = TRUE\n}\n" + rest, 0, 5, 0, -1},
      {easy + "\tiDancing = 3 }\n}\n" + rest, 0, 0, 3, -1},
      {"AISettings_Easy = { iDancing = 3 }\n}\n" + rest, 0, 0, 0, -1},
      {easy + "\tiDancing\0 = 3\n}\n"s + rest, 0, 0, 0, -1},
      {easy + "\tiDancing = 9\r\n}\r\n" + rest, 0, 0, 9, -1},
      {easy + std::string(240, 'x') + "iDancing = 5\n}\n" + rest, 0, 0, 5, -1},
      {easy + std::string(250, 'x') + "iDancing = 5\n}\n" + rest, 0, 0, 0, -1},
      {easy + "\tiDancing = 1,\n" + "AISettings_Standard\n\tiDancing = 2,\n}\n" + rest, 0, 0, 2,
       -1},
      {easy + "}\nAISettings_Harder\n\tiDancing = 8\n}\nAISettings_Hard\n\tiDancing = 2\n}\n" +
           rest,
       2, 0, 8, -1},
      {easy + "}\n" + rest.substr(0, rest.size() - 1), 0, 0, 0, -1},  // no line end at the end
      {rest + easy + "}", 1, 0, 0, 1},           // the end met by Easy: Standard finds nothing more
      {easy + "\tiDancing = 4,\n", 0, 0, 4, 0},  // never closed
      {"", 0, 0, 0, 0},
  };
  int failed = 0;
  for (const Case& c : cases) {
    const Expected got = ReadIndependently(c.text);
    if (got.values[c.level][c.key] != c.value || got.stopped_at != c.stopped_at) {
      std::printf(
          "FAIL the reader of this test: %s %s of \"%s\": expected %lld (stops at %d), "
          "got %lld (stops at %d)\n",
          kLevels[c.level], kKeys[c.key], c.text.substr(0, 60).c_str(), c.value, c.stopped_at,
          got.values[c.level][c.key], got.stopped_at);
      ++failed;
    }
  }
  return failed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: aiconfig_differential AICONFIG CORPUS_DIR... [--count N] [--made N] "
                 "[--seed S]\n");
    return 2;
  }
  const std::string program = argv[1];
  // The sanitizers' look for leaks at each exit doubles the time of a start, and here its report
  // would go unread (standard error is not kept): the golden cases look for aiconfig's leaks.
  const char* options = std::getenv("ASAN_OPTIONS");
  const std::string asan = std::string(options != nullptr ? options : "") + ":detect_leaks=0";
  setenv("ASAN_OPTIONS", asan.c_str(), 1);
  if (CheckReaderItself() != 0) {
    std::printf("0 passed, 1 failed, 0 skipped\n");
    return 1;
  }
  std::vector<std::string> files;
  std::size_t count = 200, made = 200;
  unsigned seed = 15;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--count" && i + 1 < argc) {
      count = std::strtoul(argv[++i], nullptr, 10);
    } else if (arg == "--made" && i + 1 < argc) {
      made = std::strtoul(argv[++i], nullptr, 10);
    } else if (arg == "--seed" && i + 1 < argc) {
      seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else {
      ListFiles(arg, files);
    }
  }
  std::mt19937 random(seed);
  std::shuffle(files.begin(), files.end(), random);
  if (files.size() > count) files.resize(count);
  const std::size_t drawn = files.size();

  char folder[] = "/tmp/ai-differential.XXXXXX";
  if (made > 0 && mkdtemp(folder) == nullptr) {
    std::perror("aiconfig_differential: mkdtemp");
    return 2;
  }
  for (std::size_t i = 0; i < made; ++i) {
    const std::string path = std::string(folder) + "/made-" + std::to_string(i) + ".ai";
    std::ofstream(path, std::ios::binary) << MadeText(random);
    files.push_back(path);
  }
  std::printf("seed %u: %zu files drawn, %zu made\n", seed, drawn, made);

  int passed = 0, failed = 0;
  for (const std::string& file : files) {
    std::string bytes, problem;
    const std::string output = Run(program, file);
    if (!ReadBytes(file, bytes)) {
      if (!output.empty()) problem = "cannot be read, yet aiconfig printed values";
    } else {
      problem = Compare(ReadIndependently(bytes), output);
    }
    if (problem.empty()) {
      ++passed;
    } else {
      ++failed;
      std::printf("FAIL %s: %s\n", file.c_str(), problem.c_str());
    }
  }
  if (made > 0) {
    for (std::size_t i = 0; i < made; ++i) {
      std::remove((std::string(folder) + "/made-" + std::to_string(i) + ".ai").c_str());
    }
    rmdir(folder);
  }
  std::printf("%d passed, %d failed, 0 skipped\n", passed, failed);
  return failed == 0 && passed > 0 ? 0 : 1;
}
