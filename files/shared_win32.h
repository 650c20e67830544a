// What both of this system's objects of the file layer share (save_win32.cpp: what a save
// calls, which the editor links alone; files_win32.cpp: the rest): the reason of a failure
// kept, and the helpers both call. Included by those two files only.
#ifndef KIT_FILES_WIN32_SHARED_H_
#define KIT_FILES_WIN32_SHARED_H_

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "files.h"

namespace files {

// The reason of the last failed operation, read where it failed: one for both objects.
extern DWORD g_saved_error;

// Where a name leads (save_win32.cpp, which the editor's save needs too).
// The absolute form of path, as the system's calls open it; empty when it cannot be told.
std::wstring FullPathOf(const std::wstring& path);
// A handle on the entry of that name itself (a reparse point not followed), for its attributes
// only and sharing everything, so that it never stands in another program's way.
HANDLE OpenItself(const std::wstring& path);
// True when a handle opened on path holds a file that is not the entry of that name in that
// folder: its final path names another folder than path's folder (links followed) or another name
// than the entry's own. The one sign of Wine's view of a Unix link to a file. False when the
// system cannot tell (Windows XP has no final path, and no links to files either).
bool OpenedElsewhere(HANDLE file, const std::wstring& path);
// True when path names a plain file by its attributes (no folder, no reparse point) that opening
// by the name finds elsewhere (OpenedElsewhere): a removal or a rename by the name would act on
// that other file. False for anything else, and when it cannot be opened to be looked at.
bool LeadsToAnotherFile(const std::wstring& path);
// The check before a change by a name: false, the reason kLeadsToAnotherFile kept, for such a name.
bool ChangeableByName(const std::wstring& path);

namespace {

// Keeps GetLastError() for LastError() and returns false.
bool Failed() {
  g_saved_error = GetLastError();
  return false;
}

// Keeps the given reason (read before a clean-up call could change it) and returns false.
bool FailedWith(DWORD error) {
  g_saved_error = error;
  return false;
}

// How often, and how far apart, a call is tried again while another program holds the file:
// kBusyWaitMilliseconds in all.
const DWORD kBusyPause = 20;
const int kBusyTries = static_cast<int>(kBusyWaitMilliseconds / kBusyPause);

// The answers of a call on a file that another program holds for a moment: open without sharing
// (a scanner, an indexer), locked, or (access denied) being replaced or removed by it.
bool InUse(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
         error == ERROR_ACCESS_DENIED;
}

// Calls call until it succeeds, or fails for another reason than a file in use, or the wait is
// over; a denied access to a file that does not exist (any more) is no hold, nor any denied
// access when denied_passes is false (the caller knows it is the user's rights). The reason of
// the last failure is kept.
template <typename Call>
bool WhileInUse(const std::wstring& path, Call call, bool denied_passes = true) {
  for (int tries = 1;; ++tries) {
    if (call()) return true;
    const DWORD error = GetLastError();
    const bool denied = error == ERROR_ACCESS_DENIED;
    if (!InUse(error) || tries >= kBusyTries || (denied && !denied_passes) ||
        (denied && GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)) {
      return FailedWith(error);
    }
    Sleep(kBusyPause);
  }
}

}  // namespace

}  // namespace files

#endif  // KIT_FILES_WIN32_SHARED_H_
