// What set, reset and format share: the load a change builds on, the values before and after,
// and the end of each (nothing to change, the preview of --dry-run, or the save).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "commands/settings_file.h"
#include "settings/levels.h"
#include "settings_wording.h"

// set, reset and format write the settings file; AIDefaultConfig.ai is what Reset reads, which
// the kit installs and never writes (an upgrade refuses to replace it once it has changed).
// 0 when file may be written (force, or another name), else the refusal's exit status, reported.
int RefuseDefaultsFile(const std::string& file, bool force);

// The start-up load that a change builds on: every level must have been read, or the save would
// replace the sections that the editor did not read with values that never came from the file.
// 0 with levels loaded, else the failure's exit status, reported.
int LoadForChange(const std::string& file, EditorLevels& levels);

// The failure of a file whose load stops at the level stopped_at: what the command would lose by
// going on (loss, after "so"), the editor's message, and what to do (next).
Failure StopsReading(const std::string& file, int stopped_at, const std::string& loss,
                     const std::string& next);

// "Hard: Dancing 2 (Godlike) -> 0 (Off)": one value of a level (its index in kSettingsKeys)
// before and after, in the window's words, without the line's end.
std::string ChangeLine(int level, int key, std::int32_t before, std::int32_t after);

// ChangeLine's line for each value that differs.
std::string Changes(const Values& before, const Values& after);

// The end of set, reset and format: nothing to change when the editor's text of the records is
// the file's bytes already; a preview under --dry-run; else the save, with the changes after it.
// bytes are the file's as it is (have_bytes false: it could not be read). The exit status.
int Conclude(const std::string& file, const std::string& changes, const std::string& bytes,
             bool have_bytes, const EditorLevels& levels, bool dry_run, std::ostream& out);
