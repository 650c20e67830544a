// `doctor`: a list of checks of a game folder, each giving one verdict with what to do. It reads
// files only; it never loads or runs them. The checks are in parts, each with its header:
// folder_checks.h (the game folder's files and folders), module_checks.h (the proxy, the game's
// module and the editor as program files), kit_checks.h (which kit the files come from) and
// proxy_log.h (the proxy's log); result.h is what a check gives.
#pragma once

#include <string>
#include <vector>

#include "doctor/check_table.h"
#include "doctor/result.h"

// One check of the folder. A new check is one function, declared in its part's header, and one
// row in KIT_DOCTOR_CHECKS (check_table.h) with its name, which the check's results carry; a
// golden case must show it. A check with nothing to say on this folder returns an empty name and
// is left out of the output.
using DoctorCheck = DoctorResult (*)(const std::string& game_dir);
// The checks in the table's order.
const std::vector<DoctorCheck>& DoctorChecks();

// Every check's result for the folder, in the order doctor prints them (one result when the
// folder is no game folder at all: a file, nothing, the unpacked kit, or a folder with neither
// Core nor the game's module), details capped as printed. Reads files only.
std::vector<DoctorResult> DiagnoseFolder(const std::string& game_dir);
