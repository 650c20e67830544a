// The system's part of the game search (find.h): where the store keeps its root, and the other
// store's game folders. find_posix.cpp reads the home folder's usual places; find_win32.cpp the
// registry.
#pragma once

#include <string>
#include <vector>

namespace find {

// A folder named by the system and the words for where it came from.
struct Named {
  std::string path;
  std::string where;  // "~/.steam/steam", "HKCU\Software\Valve\Steam SteamPath"
};

// The store roots to look in, in the order of the search, missing ones included (the search
// says it looked there; a registry value that is not set comes with an empty path). Windows:
// HKCU\Software\Valve\Steam SteamPath, then HKLM\SOFTWARE\WOW6432Node\Valve\Steam and
// HKLM\SOFTWARE\Valve\Steam InstallPath. Elsewhere:
// ~/.steam/steam, ~/.steam/root, $XDG_DATA_HOME/Steam (default ~/.local/share/Steam), the
// Flatpak root ~/.var/app/com.valvesoftware.Steam/.local/share/Steam and the Snap root
// ~/snap/steam/common/.local/share/Steam; none without $HOME.
std::vector<Named> StoreRoots();

// Windows: the path values of HKLM\SOFTWARE\WOW6432Node\GOG.com\Games\* (at most 1000 entries).
// Elsewhere none.
std::vector<Named> OtherStoreFolders();

}  // namespace find
