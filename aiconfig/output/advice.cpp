/*
 * Turns a system error number into a sentence of advice for the player. The number is first
 * reduced to a cause, and most causes map straight to a fixed text. A want of rights is looked
 * into further, by asking whether the path is held open and then whether this process already
 * passes every right.
 */
#include "output/advice.h"

#include "files.h"
#include "platform/privilege.h"

const char kInUseAdvice[] =
    "another program holds it (an antivirus scan, a backup or sync program, the game or the "
    "editor): wait a moment or close that program, then run this again";

#ifdef _WIN32
const char kReadOnlyDiskAdvice[] =
    "the disk is read-only: make it writable (a write-protect switch, a disk shared or mounted "
    "read-only), then run this again";
#else
const char kReadOnlyDiskAdvice[] =
    "the disk is mounted read-only: a Windows disk that Windows' fast start left in use is "
    "mounted so on Linux; shut Windows down fully (hold Shift while choosing Shut down) and "
    "mount the disk again";
#endif

// Root meets it only where the disk itself forbids the change (never on Windows: see
// platform/privilege.h).
const char kDiskRefusesAdvice[] =
    "the disk refuses it even to root (its file system does not allow it, or it is mounted so): "
    "check how the disk is mounted, or put the game folder on another disk";

const char kDiskFullAdvice[] = "the disk is full: free some space on it, then run this again";

std::string DiskFullAdvice(unsigned long long needed) {
  // Both divisions round up: 1 byte gives 1 KB, 10485760 bytes give 10 MB, and one byte more gives
  // 11 MB.
  const unsigned long long kilobytes = (needed + 1023) / 1024;
  return "the disk is full: free at least " +
         (kilobytes >= 10240 ? std::to_string((kilobytes + 1023) / 1024) + " MB"
                             : std::to_string(kilobytes) + " KB") +
         " on it, then run this again";
}

std::string AdviceFor(unsigned long error, const std::string& path, const std::string& no_rights) {
  switch (files::CauseOf(error)) {
    case files::Cause::kInUse:
      return kInUseAdvice;
    case files::Cause::kReadOnlyDisk:
      return kReadOnlyDiskAdvice;
    case files::Cause::kNoRights:
      // The order matters: a held file is reported as in use even to root, and an empty path skips
      // that test.
      if (!path.empty() && files::HeldOpen(path)) return kInUseAdvice;
      return privilege::PassesEveryRight() ? kDiskRefusesAdvice : no_rights;
    case files::Cause::kDiskFull:
      return kDiskFullAdvice;
    case files::Cause::kOther:
      break;
  }
  return std::string();
}
