/*
 * Builds the wording of failed changes as strings; only Refuse prints. The error number comes from
 * the file layer's last failure and gains its reason and advice in Because, so BecauseOfLast and
 * NotWritable must run before another failure replaces it.
 */
#include "output/refusal.h"

#include <iostream>

#include "files.h"
#include "output/advice.h"
#include "output/output.h"
#include "platform/privilege.h"

namespace refusal {

std::string Because(unsigned long error, const std::string& path, unsigned long long needed) {
  std::string advice = AdviceFor(error, path, kRunAsOwner);
  // A needed of 0, or any other cause, keeps the general advice.
  if (needed > 0 && files::CauseOf(error) == files::Cause::kDiskFull) {
    advice = DiskFullAdvice(needed);
  }
  return ": " + files::ErrorText(error) + (advice.empty() ? std::string() : ": " + advice);
}

std::string BecauseOfLast(const std::string& path, unsigned long long needed) {
  return Because(files::LastErrorNumber(), path, needed);
}

std::string NotWritable(const std::string& path) {
  const unsigned long error = files::LastErrorNumber();
  // A user who already passes every right gets the system's reason instead, as changing user would
  // not help.
  if (files::CauseOf(error) == files::Cause::kNoRights && !privilege::PassesEveryRight()) {
    return path + " may not be written by this user: " + kRunAsOwner;
  }
  return path + " cannot be written" + Because(error, path);
}

std::string InUse(const std::string& path) {
  return path +
         " is in use by a running program: close the game and the editor first (a scan or a "
         "backup that holds it ends by itself: then run this again)";
}

int Refuse(const std::string& command, const std::string& message) {
  // A line feed within message prints as "\x0a", so the refusal stays one line.
  std::cerr << "aiconfig: " << command << ": " << output::OneLineOf(message)
            << "; nothing was changed" << std::endl;
  return 2;
}

}  // namespace refusal
