// The few places where the settings code needs the operating system, so that the same code
// builds and is tested natively too.
#pragma once

#include <string>

// Shows text in a box with the caption "Error", one OK button, no icon and no owner window, and
// returns when the user has dismissed it. Unit tests replace it to record the messages.
using ErrorReporter = void (*)(const char* text);
void ReportError(const char* text);
ErrorReporter SetErrorReporter(ErrorReporter reporter);

// True when a file exists at path and must not be replaced: it is marked read-only or this
// process may not write it. LastSystemError then tells why.
bool IsExistingFileReadOnly(const char* path);

// Makes a new, empty file of this save's own in target's folder (natively, in the folder of the
// file that a symbolic link target leads to), so that it can later take target's place in one step:
// target's name followed by ".<process id>-<count>.saving". The name is taken exclusively (the
// create fails when anything of that name exists); a name that is taken already, by a leftover of
// an earlier run, a folder or another program, is skipped for the next count, up to
// kTemporaryNameTries names. Returns the name, or an empty string when no file could be made (the
// folder is missing or may not be written).
constexpr int kTemporaryNameTries = 100;
std::string CreateTemporaryBeside(const char* target);

// Makes the data written to the (closed) file at path reach the disk before anything else
// happens to it: FlushFileBuffers on Windows, fsync natively. False when it did not.
bool FlushFileToDisk(const char* path);

// Puts source in target's place in one step (a rename), so that target names a complete file at
// every moment: the old one or the new one. An existing target hands its attributes on to the
// new file first (on Windows the hidden, system, archive and not-indexed attributes and its
// access list; natively its owner, group and permission bits, as far as the process may set
// them). Natively a target that is a symbolic link stays one: the file it leads to is replaced,
// and CreateTemporaryBeside makes its file beside that one. While another program has target open
// or is replacing it too, the rename is tried again for about two seconds. On success source is
// gone and the folder's entry is on disk; on failure target holds its old file and source is still
// there for the caller to remove.
bool ReplaceFileWith(const char* source, const char* target);

// The system's error number of the last failed call (errno, or GetLastError on Windows), and
// clearing it before a step whose failure may not set it.
unsigned long LastSystemError();
void ClearSystemError();

// Removes a file; a missing file is no error.
void RemoveFileQuietly(const char* path);
