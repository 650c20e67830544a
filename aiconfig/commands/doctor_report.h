// doctor's report, which the doctor command prints and the menu shows for a folder chosen.
#pragma once

#include <ostream>
#include <string>

// The checks of doctor/doctor.h, printed one line a check (or one JSON document): exit 0 all is
// well, 1 warnings, 2 a fault or no game folder.
int RunDoctor(const std::string& game_dir, bool json, std::ostream& out);
