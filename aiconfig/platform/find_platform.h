// The system's part of the game search (find.h): where the store keeps its root, the other
// store's game folders, and the search's clock. find_posix.cpp reads the home folder's usual
// places; find_win32.cpp the registry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace find {

// A folder named by the system and the words for where it came from.
struct Named {
  std::string path;
  std::string where;  // "~/.steam/steam", "HKCU\Software\Valve\Steam SteamPath"
  // Why nothing could be taken from there, for a warning after where ("is REG_DWORD, not a
  // text"); path is empty then. Also a key whose entries were cut at their bound.
  std::string problem;
};

// The store roots to look in, in the order of the search, missing ones included (the search
// says it looked there; a registry value that is not set comes with an empty path). Windows:
// HKCU\Software\Valve\Steam SteamPath, then HKLM\SOFTWARE\WOW6432Node\Valve\Steam and
// HKLM\SOFTWARE\Valve\Steam InstallPath; a value of another type than a text, or longer than
// kMaxValueChars, comes with its problem; REG_EXPAND_SZ is expanded. Elsewhere:
// ~/.steam/steam, ~/.steam/root, $XDG_DATA_HOME/Steam (default ~/.local/share/Steam), the
// Flatpak root ~/.var/app/com.valvesoftware.Steam/.local/share/Steam and the Snap roots
// ~/snap/steam/common/.local/share/Steam and ~/.snap/data/steam/common/.local/share/Steam (its
// hidden folder); none without $HOME.
std::vector<Named> StoreRoots();

// Windows: the path values of HKLM\SOFTWARE\WOW6432Node\GOG.com\Games\* (on a 32-bit system,
// which has no WOW6432Node, HKLM\SOFTWARE\GOG.com\Games\*), at most kMaxStoreEntries of them; a
// value that cannot be taken, and more entries than that, come with their problem. Elsewhere
// none.
constexpr std::uint32_t kMaxValueChars = 4096;
constexpr std::uint32_t kMaxStoreEntries = 1000;
std::vector<Named> OtherStoreFolders();

// Where the other launchers keep their files (launchers.h): the home folder, the folder of
// settings ($XDG_CONFIG_HOME, else ~/.config) and of data ($XDG_DATA_HOME, else ~/.local/share);
// a relative $XDG_ value is not taken. All empty without $HOME, and on Windows.
struct HomeFolders {
  std::string home, config, data;
};
HomeFolders LauncherHomes();

// Milliseconds of a clock that only goes forward, from any start, wrapping at 2^32: the time
// between two readings is their difference as std::uint32_t.
std::uint32_t Milliseconds();

}  // namespace find
