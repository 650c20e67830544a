/*
 * Redirects the settings code's messages by swapping the reporter, either to standard error or
 * into one process-wide list.
 */
#include "settings/message_capture.h"

#include <iostream>

#include "error_report.h"

namespace {

std::vector<std::string>& Captured() {
  static std::vector<std::string> messages;
  return messages;
}
void Capture(const char* text) { Captured().push_back(text); }
void PrintToStandardError(const char* text) { std::cerr << text << std::endl; }

}  // namespace

// All captures share that list, so captures must not overlap: a second one empties what the first
// collected.
MessageCapture::MessageCapture() : previous_(SetErrorReporter(Capture)) { Captured().clear(); }
MessageCapture::~MessageCapture() { SetErrorReporter(previous_); }
const std::vector<std::string>& MessageCapture::messages() const { return Captured(); }

void ReportMessagesToStandardError() { SetErrorReporter(PrintToStandardError); }
