/*
 * Shows the settings code's messages in a message box until another reporter is set.
 */
#include <windows.h>

#include "error_report.h"

namespace {
void ShowErrorBox(const char* text) { MessageBoxA(nullptr, text, "Error", MB_OK); }
ErrorReporter g_reporter = ShowErrorBox;
}  // namespace

void ReportError(const char* text) { g_reporter(text); }

ErrorReporter SetErrorReporter(ErrorReporter reporter) {
  const ErrorReporter previous = g_reporter;
  // Null never reaches g_reporter, so ReportError can call it untested.
  g_reporter = reporter != nullptr ? reporter : ShowErrorBox;
  return previous;
}
