// What the commands share of a settings file: the levels a LEVEL word names, the values of the
// five levels, the editor's text as the bytes of a file (CR LF line ends), and the failure of a
// file that cannot be opened.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files.h"
#include "output/failure.h"
#include "settings/levels.h"
#include "settings_wording.h"

// LEVEL: a level's name in any letter case, a comma list of them, or "all"; the positions it
// names, in the editor's order. An empty result and the problem when a name is unknown.
std::vector<int> ParseLevels(const std::string& text, std::string& problem);

// Every level's nine values, in the editor's order.
struct Values {
  std::int32_t of[wording::kLevelCount][kSettingsKeyCount] = {};
};

Values ValuesOf(const EditorLevels& levels);

// The bytes of the editor's text (EditorLevels::Text) in a file: CR LF line ends, as a save
// writes them.
std::string EditorBytes(const std::string& text);
// A file's text as the editor's reading sees it: CR LF read as one line feed.
std::string AsRead(const std::string& bytes);
// True when the file's bytes, as the editor's reading sees them, are the text. Compared in place:
// the file is held once.
bool ReadsAs(const std::string& bytes, const std::string& text);

// What a player is told to give when a PATH named no settings file that opens.
extern const char kGiveSettingsPath[];
// The editor's start-up load found that FILE cannot be opened (state): the reason, the editor's
// message and next, what to do.
Failure SettingsNotOpened(const std::string& file, files::FileState state, const std::string& next);
// The same for a command that only reads the settings file FILE, which PATH named: what the
// editor then does, and what to give instead when PATH was not a folder.
Failure ReadNotOpened(const std::string& path, const std::string& file, files::FileState state);
