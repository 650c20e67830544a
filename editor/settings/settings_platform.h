// The few places where the settings code needs the operating system, so that the same code
// builds and is tested natively too.
#pragma once

// Shows text in a box with the caption "Error", one OK button, no icon and no owner window, and
// returns when the user has dismissed it. Unit tests replace it to record the messages.
using ErrorReporter = void (*)(const char* text);
void ReportError(const char* text);
ErrorReporter SetErrorReporter(ErrorReporter reporter);

// True when a file exists at path and must not be replaced: it is marked read-only or this
// process may not write it.
bool IsExistingFileReadOnly(const char* path);

// Replaces target by source in one step, the data on disk before it returns.
bool ReplaceFileWith(const char* source, const char* target);

// Removes a file; a missing file is no error.
void RemoveFileQuietly(const char* path);
