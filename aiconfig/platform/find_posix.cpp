/*
 * Builds, from environment variables alone, the folders where the store and the launchers may keep
 * their files on a POSIX system. Each store candidate pairs a path with the text that names it to
 * the player. Nothing here looks at the disk, so a listed folder may not exist. Without a HOME
 * both lookups return empty results.
 */
#include <time.h>

#include <cstdlib>

#include "files.h"
#include "platform/find_platform.h"

namespace find {

std::vector<Named> StoreRoots() {
  std::vector<Named> roots;
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return roots;
  const std::string h = home;
  roots.push_back({files::Join(h, ".steam/steam"), "~/.steam/steam", ""});
  roots.push_back({files::Join(h, ".steam/root"), "~/.steam/root", ""});
  const char* data = std::getenv("XDG_DATA_HOME");
  // Only an absolute path counts, as the XDG rules ask: "/data" gives "/data/Steam", while an
  // empty or relative value falls back to the default below HOME.
  if (data != nullptr && data[0] == '/') {
    roots.push_back({files::Join(data, "Steam"), "$XDG_DATA_HOME/Steam", ""});
  } else {
    roots.push_back({files::Join(h, ".local/share/Steam"), "~/.local/share/Steam", ""});
  }
  roots.push_back({files::Join(h, ".var/app/com.valvesoftware.Steam/.local/share/Steam"),
                   "~/.var/app/com.valvesoftware.Steam/.local/share/Steam", ""});
  roots.push_back({files::Join(h, "snap/steam/common/.local/share/Steam"),
                   "~/snap/steam/common/.local/share/Steam", ""});
  roots.push_back({files::Join(h, ".snap/data/steam/common/.local/share/Steam"),
                   "~/.snap/data/steam/common/.local/share/Steam", ""});
  return roots;
}

HomeFolders LauncherHomes() {
  HomeFolders folders;
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return folders;
  folders.home = home;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  folders.config = config != nullptr && config[0] == '/' ? std::string(config)
                                                         : files::Join(folders.home, ".config");
  const char* data = std::getenv("XDG_DATA_HOME");
  folders.data = data != nullptr && data[0] == '/' ? std::string(data)
                                                   : files::Join(folders.home, ".local/share");
  return folders;
}

std::vector<Named> OtherStoreFolders() { return std::vector<Named>(); }

std::uint32_t Milliseconds() {
  timespec now;
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
  // The sum is made in 64 bits and then cut to 32, so it wraps after about 49.7 days; unsigned
  // subtraction of two readings still gives the time between them.
  return static_cast<std::uint32_t>(static_cast<unsigned long long>(now.tv_sec) * 1000u +
                                    static_cast<unsigned long long>(now.tv_nsec) / 1000000u);
}

}  // namespace find
