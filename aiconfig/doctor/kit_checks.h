// doctor's checks of which kit the files in a game folder come from: the version records of the
// programs, and the proxy (which carries no resources) by its SHA-256.
#pragma once

#include <string>

#include "doctor/result.h"

DoctorResult KitVersions(const std::string& game_dir);
DoctorResult ProxyBuild(const std::string& game_dir);
