// The commands of the console companion. Each prints to out (and its refusals and the editor's
// error messages to standard error) and returns the program's exit status.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

int RunShow(const std::string& path, bool json, std::ostream& out);
// At most max_findings findings a file (0: all), then one line counting the rest; the last line
// counts every finding.
int RunCheck(const std::vector<std::string>& paths, std::size_t max_findings, bool json,
             std::ostream& out);
// LEVEL is a level's name in any case, a comma list of them, or "all"; each assignment is
// KEY=VALUE, KEY a plain name ("attack-delay"), the file's ("iAttackDelay") or the window's label
// ("Attack Delay"), in any letter case and with runs of spaces as one. Under dry_run set, reset
// and format print the changes and the difference of the text and write nothing. All three refuse
// a file named AIDefaultConfig.ai (the one Reset reads) unless force.
int RunSet(const std::string& path, const std::string& level,
           const std::vector<std::string>& assignments, bool force, bool dry_run,
           std::ostream& out);
int RunReset(const std::string& path, bool force, bool dry_run, std::ostream& out);
int RunFormat(const std::string& path, bool check_only, bool force, bool dry_run,
              std::ostream& out);
int RunDiff(const std::string& a, const std::string& b, bool json, std::ostream& out);
int RunDoctor(const std::string& game_dir, bool json, std::ostream& out);
