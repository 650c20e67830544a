/*
 * Prints the settings code's messages to standard error until another reporter is set.
 */
#include <stdio.h>

#include "error_report.h"

namespace {
void PrintError(const char* text) { fprintf(stderr, "Error: %s\n", text); }
ErrorReporter g_reporter = PrintError;
}  // namespace

void ReportError(const char* text) { g_reporter(text); }

ErrorReporter SetErrorReporter(ErrorReporter reporter) {
  const ErrorReporter previous = g_reporter;
  // Null never reaches g_reporter, so ReportError can call it untested.
  g_reporter = reporter != nullptr ? reporter : PrintError;
  return previous;
}
