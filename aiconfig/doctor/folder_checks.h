// doctor's checks of the game folder's own files and folders, as the editor and the game meet
// them: the install record, the two settings files, whether Core can be written, what an
// interrupted save left, a per-user copy of the settings elsewhere (Windows), and names that
// differ only in letter case. Each reads files only and says what the player sees and what to do.
#pragma once

#include <string>

#include "doctor/result.h"

// "install-record": an install that stopped partway, or a record the kit did not write; nothing
// to say otherwise.
DoctorResult InstallRecord(const std::string& game_dir);
// "settings-file" and "defaults-file": the file there and read as the editor reads it, with
// check's findings as details.
DoctorResult SettingsFile(const std::string& game_dir);
DoctorResult DefaultsFile(const std::string& game_dir);
// "core-writable": whether Apply and OK could save into Core.
DoctorResult CoreWritable(const std::string& game_dir);
// "save-leftovers": the files an interrupted save leaves beside the settings file; nothing to say
// where there are none.
DoctorResult SaveLeftovers(const std::string& game_dir);
// "virtual-store": Windows' per-user copy of the settings file, which the game would read instead.
DoctorResult VirtualStoreCopy(const std::string& game_dir);
// "letter-case": the game's and the kit's names present in two letter cases, one of them unused;
// nothing to say where there are none.
DoctorResult LetterCase(const std::string& game_dir);
