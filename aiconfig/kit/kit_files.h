// The kit's files: each file of the release archives, laid out as a game folder, with what it is,
// whether install puts it into a game folder and whether it carries a version record. install,
// uninstall, doctor and the menu read this table; a unit test holds it to the player's guide's
// lists of both archives, and the release check holds those lists to the archives themselves.
#pragma once

#include <string>
#include <vector>

namespace kit_files {

enum class Role {
  kEditor,           // the AI Control window
  kProxy,            // the library the game loads in place of VAVIra.dll
  kCompanion,        // aiconfig.exe, the Windows console companion
  kDefaults,         // the settings Reset reads
  kSettings,         // the player's settings (install adds it only where there is none)
  kText,             // the guide, the licence and the changes, named never to replace a game's
  kNativeCompanion,  // the native aiconfig of the Linux archive
  kDesktopLauncher,  // the Linux archive's launcher of the menu from a file manager
};

struct File {
  const char* path;  // relative to the game folder, '/' between parts
  Role role;
  bool installed;       // install puts it into the game folder
  bool version_record;  // a program whose version record is the kit's version
  bool linux_only;      // in the Linux archive only
  // Its name in the archives, where that is not path: the kit's settings are shipped as
  // Core/AIConfig.ai.new, the name install gives them beside a player's own, so that the window
  // started in the unpacked kit finds no settings there to change (it says "File error!" at once)
  // and a kit unpacked by hand into a game folder never replaces the player's settings.
  const char* archived = nullptr;
};

// In the order install takes them (and prints its steps): the programs, then Core's files.
extern const File kFiles[10];

// The paths of the files install puts into a game folder, in that order.
std::vector<const char*> InstalledPaths();
// The file's name in the archives.
const char* ArchivedPath(const File& file);
// The file in the kit's folder: by its name in the archives, or, where that is not there, by its
// path, as a kit laid out as a game folder holds it (the build's install, a copy by hand).
std::string SourceIn(const std::string& kit_folder, const File& file);
// The file of that path in the table; null for a path of none.
const File* FileOf(const std::string& path);

// The path of the one file of that role.
const char* PathOf(Role role);
// Whether the file of that role is a program of the kit (the editor, the proxy, a companion).
bool IsProgram(Role role);

}  // namespace kit_files
