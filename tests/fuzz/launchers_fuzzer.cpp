// Feeds arbitrary bytes to the readers of the Linux launchers' files (the first byte picks the
// reader): every input must end without a memory or undefined-behaviour fault, and what a reader
// takes must stay within its bounds.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "find/launchers.h"
#include "find/steam_shortcuts.h"
#include "find/wine_registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string problem;
  const launchers::Reader readers[] = {
      launchers::ReadHeroicGog,        launchers::ReadLegendary,      launchers::ReadHeroicSideload,
      launchers::ReadHeroicGameConfig, launchers::ReadLutrisGame,     launchers::ReadBottle,
      launchers::ReadMinigalaxy,       launchers::ReadSteamShortcuts,
  };
  const std::size_t count = sizeof(readers) / sizeof(readers[0]);
  const std::size_t pick = data[0] % (count + 1);
  if (pick == count) {
    std::vector<std::string> paths;
    bool cut = false;
    if (wine_registry::GogPaths(bytes, paths, cut, problem)) {
      if (paths.size() > wine_registry::kMaxGogEntries) std::abort();
      for (const std::string& path : paths) {
        if (path.empty() || path.size() > wine_registry::kMaxValueChars) std::abort();
        if (path.find('\0') != std::string::npos) std::abort();
      }
    }
    return 0;
  }
  std::vector<launchers::Place> places;
  if (readers[pick](bytes, "/fuzz/bottles/NAME/bottle.yml", places, problem)) {
    if (places.size() > launchers::kMaxPlaces) std::abort();
    for (const launchers::Place& place : places) {
      // Absolute paths only, each naming a file (no zero byte in it).
      if (place.folder.empty() || place.folder[0] != '/') std::abort();
      if (place.folder.find('\0') != std::string::npos) std::abort();
    }
  } else if (problem.empty()) {
    std::abort();  // every refusal says why
  }
  return 0;
}
