// The commands of the console companion. Each prints to out (and its refusals and the editor's
// error messages to standard error) and returns the program's exit status.
#pragma once

#include <ostream>
#include <string>
#include <vector>

int RunShow(const std::string& path, bool json, std::ostream& out);
int RunCheck(const std::vector<std::string>& paths, bool json, std::ostream& out);
// LEVEL is a level's name in any case or "all"; each assignment is KEY=VALUE.
int RunSet(const std::string& path, const std::string& level,
           const std::vector<std::string>& assignments, bool force, std::ostream& out);
int RunReset(const std::string& path, std::ostream& out);
int RunFormat(const std::string& path, bool check_only, std::ostream& out);
int RunDiff(const std::string& a, const std::string& b, bool json, std::ostream& out);
int RunDoctor(const std::string& game_dir, bool json, std::ostream& out);
