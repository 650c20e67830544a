// How the settings code shows its messages ("File error!..."): the one place where it needs the
// operating system apart from its files (files.h), so that the same code builds and is tested
// natively too.
#pragma once

// Shows text in a box with the caption "Error", one OK button, no icon and no owner window, and
// returns when the user has dismissed it (natively: prints "Error: TEXT" to standard error).
// Unit tests replace it to record the messages.
using ErrorReporter = void (*)(const char* text);
void ReportError(const char* text);
// Makes reporter show the messages from now on (null: the system's own way again); returns the
// one it replaces.
ErrorReporter SetErrorReporter(ErrorReporter reporter);
