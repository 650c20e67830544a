// What a doctor check gives (one verdict on the folder, with what to do), and the pieces of a
// result that several checks share. Every check is a function of the game folder's path returning
// a DoctorResult; doctor.h lists them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

enum class Verdict { kOk, kWarning, kFault };
// "ok", "warning" or "fault", as doctor's JSON names a verdict (scripts read these).
const char* VerdictName(Verdict verdict);
// "ok", "warning" or "problem", the word a report's line starts with, in a player's words.
const char* VerdictWord(Verdict verdict);

struct DoctorResult {
  std::string name;  // stable, e.g. "settings-file"; empty: the check has nothing to say here
  Verdict verdict = Verdict::kOk;
  std::string message;               // what was found, and what to do
  std::vector<std::string> details;  // further lines (the log, explained line by line)
};

// At most this many detail lines a check, then one line counting the rest.
constexpr std::size_t kMaxDetails = 100;

// A result without details.
DoctorResult MakeResult(const char* name, Verdict verdict, const std::string& message);

// The one command that puts the kit's missing or old files into the folder, with the player's
// settings kept; where the record shows an install that stopped partway, install refuses until
// uninstall has undone it, so the advice is both. Capitalised to start a sentence, or not to
// follow a colon.
std::string InstallAdvice(const std::string& game_dir, bool sentence = true);

// The part of a path below the game folder, as a message shows it (shell_quote::Shown): the name
// a player sees in the folder.
std::string BelowGameFolder(const std::string& game_dir, const std::string& path);
