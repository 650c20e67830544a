/*
 * Maps a system error number to a cause and the cause to a sentence for the player, with the
 * read-only disk text chosen per platform when compiling.
 */
#include "output/advice.h"

#include "files.h"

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

std::string AdviceFor(unsigned long error, const std::string& path, const std::string& no_rights) {
  switch (files::CauseOf(error)) {
    case files::Cause::kInUse:
      return kInUseAdvice;
    case files::Cause::kReadOnlyDisk:
      return kReadOnlyDiskAdvice;
    case files::Cause::kNoRights:
      // The file is tested only when a path is given. Otherwise, or when nothing holds it, the
      // caller's text comes back unchanged, even if empty.
      return !path.empty() && files::HeldOpen(path) ? kInUseAdvice : no_rights;
    case files::Cause::kOther:
      break;
  }
  return std::string();
}
