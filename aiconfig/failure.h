// How a command that cannot do its work says so on standard error:
//   aiconfig: FILE: WHAT: REASON
//     the editor shows: "ITS MESSAGE"
//     NEXT STEP
// The reason is the system's, the message the editor's own box text for the same situation, and
// the next step what the player can do about it. Lines that have nothing to say are left out.
#pragma once

#include <string>

#include "ai_settings.h"
#include "files.h"

struct Failure {
  std::string file;
  std::string what;
  unsigned long system_error = 0;  // 0: no system reason
  std::string reason;              // the system's words, or this program's own when no number
  const char* editor_message = nullptr;
  std::string next;
};

// Prints the failure and returns the exit status 2.
int ReportFailure(const Failure& failure);

// The failure of reading a file that cannot be opened: what the name turned out to be (a folder,
// a pipe), or the system's reason.
Failure OpenFailure(const std::string& file, files::FileState state, const char* editor_message,
                    const std::string& next);
// The failure of a save, from the reason the settings code gave.
Failure SaveFailureOf(const std::string& file, const SaveFailure& failure);

// The editor's message as one line: its line feed becomes a space.
std::string OneLine(const char* message);
