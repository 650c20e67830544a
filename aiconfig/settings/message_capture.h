// Where the messages go that the settings code reports while a command runs (the editor shows
// them in message boxes). Commands that print the editor's messages as part of their output
// collect them; the others let them go to standard error as they come.
#pragma once

#include <string>
#include <vector>

// Collects the settings code's messages while it lives, from an empty list; puts the reporter
// before it back at its end.
class MessageCapture {
 public:
  MessageCapture();
  ~MessageCapture();
  MessageCapture(const MessageCapture&) = delete;
  MessageCapture& operator=(const MessageCapture&) = delete;
  const std::vector<std::string>& messages() const;

 private:
  void (*previous_)(const char*);  // the reporter before this capture, put back at its end
};
// Routes the settings code's messages to standard error, each on its own lines.
void ReportMessagesToStandardError();
