// Load and save of a canonical five-level file, and load of a 1 MB file of junk lines.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "ai_settings.h"
#include "error_report.h"

namespace {

void IgnoreMessage(const char*) {}

struct Levels {
  Levels() : easy("Easy"), standard("Standard"), hard("Hard"), harder("Harder"), insane("Insane") {}
  ~Levels() { SettingsRegistry::Clear(); }
  AISettings easy, standard, hard, harder, insane;
};

void BM_SaveCanonical(benchmark::State& state) {
  SetErrorReporter(IgnoreMessage);
  Levels levels;
  for (auto _ : state) benchmark::DoNotOptimize(SaveSettingsFile("bench_canonical.ai"));
}
BENCHMARK(BM_SaveCanonical);

void BM_LoadCanonical(benchmark::State& state) {
  SetErrorReporter(IgnoreMessage);
  Levels levels;
  SaveSettingsFile("bench_canonical.ai");
  for (auto _ : state) benchmark::DoNotOptimize(LoadSettingsFile("bench_canonical.ai"));
}
BENCHMARK(BM_LoadCanonical);

void BM_LoadJunkMegabyte(benchmark::State& state) {
  SetErrorReporter(IgnoreMessage);
  {
    std::ofstream out("bench_junk.ai");
    std::string line(79, 'j');
    for (int i = 0; i < 1024 * 1024 / 80; ++i) out << line << '\n';
  }
  Levels levels;
  for (auto _ : state) benchmark::DoNotOptimize(LoadSettingsFile("bench_junk.ai"));
  state.SetBytesProcessed(state.iterations() * 1024 * 1024);
}
BENCHMARK(BM_LoadJunkMegabyte);

// The shipped sections after 10 MB of other lines: every record searches through all of it. The
// same file is what aiconfig's show and check are timed on (bench_ten_megabytes.ai beside the
// program).
void BM_LoadTenMegabytes(benchmark::State& state) {
  SetErrorReporter(IgnoreMessage);
  {
    std::ofstream out("bench_ten_megabytes.ai");
    std::string line(79, 'j');
    for (int i = 0; i < 10 * 1024 * 1024 / 80; ++i) out << line << '\n';
    std::ifstream shipped(KIT_SOURCE_DIR "/editor/resources/AIConfig.ai");
    out << shipped.rdbuf();
  }
  Levels levels;
  for (auto _ : state) benchmark::DoNotOptimize(LoadSettingsFile("bench_ten_megabytes.ai"));
  state.SetBytesProcessed(state.iterations() * 10 * 1024 * 1024);
}
BENCHMARK(BM_LoadTenMegabytes)->Unit(benchmark::kMillisecond);

// The shipped sections after 50 MB of lines with an unknown key: every record searches through
// all of it, and aiconfig check has a finding on each line. aiconfig_bench.sh times check and
// show on the same file (written as bench_fifty_megabytes.ai) against this walk.
void BM_LoadFiftyMegabytes(benchmark::State& state) {
  SetErrorReporter(IgnoreMessage);
  {
    std::ofstream out("bench_fifty_megabytes.ai");
    const std::string line = "iSpeed = 1" + std::string(68, ' ');
    for (int i = 0; i < 50 * 1024 * 1024 / 80; ++i) out << line << '\n';
    std::ifstream shipped(KIT_SOURCE_DIR "/editor/resources/AIConfig.ai");
    out << shipped.rdbuf();
  }
  Levels levels;
  for (auto _ : state) benchmark::DoNotOptimize(LoadSettingsFile("bench_fifty_megabytes.ai"));
  state.SetBytesProcessed(state.iterations() * 50 * 1024 * 1024);
}
BENCHMARK(BM_LoadFiftyMegabytes)->Unit(benchmark::kMillisecond);

}  // namespace

// The files above are written beside the program, below build/, whichever folder it is started
// from; the ten-megabyte one stays there for timing aiconfig on it.
int main(int argc, char** argv) {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::canonical("/proc/self/exe", error);
  if (!error) std::filesystem::current_path(program.parent_path(), error);
  if (error) {
    std::fprintf(stderr, "settings_bench: cannot enter the program's folder: %s\n",
                 error.message().c_str());
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
