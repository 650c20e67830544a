/*
 * Words a check's verdict and the advice that goes with it; no state is kept, and InstallAdvice
 * reads the folder's install record afresh at each call.
 */
#include "doctor/result.h"

#include "files.h"
#include "install/install.h"
#include "output/player_words.h"
#include "output/shell_quote.h"

const char* VerdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::kFault:
      return "fault";
    case Verdict::kWarning:
      return "warning";
    // Both switches leave kOk to the last return, so a verdict without a case of its own would
    // also read "ok".
    case Verdict::kOk:
      break;
  }
  return "ok";
}

const char* VerdictWord(Verdict verdict) {
  switch (verdict) {
    case Verdict::kFault:
      return player_words::kProblem;
    case Verdict::kWarning:
      return player_words::kWarning;
    case Verdict::kOk:
      break;
  }
  return "ok";
}

DoctorResult MakeResult(const char* name, Verdict verdict, const std::string& message) {
  DoctorResult result;
  result.name = name;
  result.verdict = verdict;
  result.message = message;
  return result;
}

std::string InstallAdvice(const std::string& game_dir, bool sentence) {
  if (ReadRecordedInstall(game_dir) == RecordedInstall::kStopped) {
    return std::string(sentence ? "Run " : "run ") + shell_quote::Command("uninstall", game_dir) +
           ", then install again";
  }
  return std::string(sentence ? "From" : "from") + " the unpacked kit's folder, run " +
         shell_quote::KitCommand("install", game_dir);
}

std::string BelowGameFolder(const std::string& game_dir, const std::string& path) {
  // Only a byte-for-byte match of the folder's start is cut off. A path outside the folder, or one
  // that spells it otherwise, is shown whole.
  const std::string prefix = files::Join(game_dir, "");
  return shell_quote::Shown(path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size())
                                                                        : path);
}
