// Which settings file a path given to a command names, as the game and the editor find it.
#pragma once

#include <string>

// The settings file that PATH names: a game folder's "Core/AIConfig.ai" (in any letter case, as
// the game finds it), or the file itself.
std::string SettingsFileOf(const std::string& path);
// The defaults file beside a settings file: "AIDefaultConfig.ai" in the same folder, in any letter
// case.
std::string DefaultsFileBeside(const std::string& settings_file);

// Whether the file's own name is AIDefaultConfig.ai, in any letter case: the file that Reset
// reads and that the kit installs but never writes.
bool IsDefaultsFile(const std::string& file);
