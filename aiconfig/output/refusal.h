// The words of install's and uninstall's refusals and failures: the system's reason for a failed
// change with the advice that fits it (advice.h), a folder this user may not write, a file in use,
// and the refusal's line itself.
#pragma once

#include <string>

namespace refusal {

// Who may write any folder, in this system's word, and the advice of a refusal for want of
// rights.
#ifdef _WIN32
#define KIT_ADMINISTRATOR "administrator"
#else
#define KIT_ADMINISTRATOR "root"
#endif
constexpr char kRunAsOwner[] =
    "run aiconfig as the user who owns the game folder, or as " KIT_ADMINISTRATOR;

// ": REASON: ADVICE", the end of a message on a failed call that concerned path: the system's
// words for error and the advice that fits them (output/advice.h; kRunAsOwner for a want of
// rights), or ": REASON" alone.
// needed, when not 0, is what the run needs of a full disk in bytes, which its advice names.
std::string Because(unsigned long error, const std::string& path, unsigned long long needed = 0);
// Because for the last failure of the file layer.
std::string BecauseOfLast(const std::string& path, unsigned long long needed = 0);
// Why a folder that files::IsWritableFolder found unwritable cannot be changed, from the reason it
// kept: "PATH may not be written by this user: " + kRunAsOwner for a want of rights, else
// "PATH cannot be written: REASON: ADVICE" (a read-only disk).
std::string NotWritable(const std::string& path);

// "PATH is in use by a running program: ..." with the advice to close the game and the editor.
std::string InUse(const std::string& path);

// Prints "aiconfig: COMMAND: MESSAGE; nothing was changed" and returns 2.
int Refuse(const std::string& command, const std::string& message);

}  // namespace refusal
