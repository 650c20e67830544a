// The advice that fits the reason of a failed change of the game folder, so that a player is
// never told to run as administrator when a scanner holds a file or the disk is read-only:
//   in use         another program holds the file: wait, or close it, and run again
//   read-only disk the disk (or its mount) cannot be written at all, whoever runs the program
//   no rights      the caller's own advice (whose rights, and how to get them); run as root
//                  already, that the disk itself refuses
//   disk full      free some space
// Any other reason has no advice of its own.
#pragma once

#include <string>

// The advice for the system's error number, "" when none fits. path is the file or folder the
// failed call concerned: Windows answers "access denied" for a file another program is replacing
// or removing too, so a denied access to a file that is held counts as in use.
std::string AdviceFor(unsigned long error, const std::string& path, const std::string& no_rights);

// The advice for a file in use, for a read-only disk, for a want of rights that root meets, and
// for a full disk, on their own.
extern const char kInUseAdvice[];
extern const char kReadOnlyDiskAdvice[];
extern const char kDiskRefusesAdvice[];
extern const char kDiskFullAdvice[];
// A full disk's advice with the bytes a run needs, rounded up to KB (MB from 10 MB on).
std::string DiskFullAdvice(unsigned long long needed);
