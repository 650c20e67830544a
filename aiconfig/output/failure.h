// How a command that cannot do its work says so on standard error:
//   aiconfig: FILE: WHAT: REASON
//     the editor shows: "ITS MESSAGE"
//     NEXT STEP
// The reason is the system's, the message the editor's own box text for the same situation, and
// the next step what the player can do about it. Lines that have nothing to say are left out.
#pragma once

#include <nlohmann/json_fwd.hpp>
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

// Prints the failure and returns the exit status 2. Under --json the same failure goes to
// standard output too, as the command's one JSON document:
//   {"format": 1, "error": {"file", "what", "reason", "system_error", "editor_message", "next"}}
// (fields with nothing to say are null).
int ReportFailure(const Failure& failure);
// A refusal that concerns no file (a mistyped level, a missing argument): "aiconfig: MESSAGE",
// and under --json {"format": 1, "error": {"file": null, "what": MESSAGE, ...}}. Returns 2.
int ReportRefusal(const std::string& message);
// Whether failures are JSON documents too; set once the command line is known.
void SetJsonFailures(bool json);
// The failure as its JSON document.
nlohmann::ordered_json FailureJson(const Failure& failure);

// The failure of reading a file that cannot be opened: what the name turned out to be (a folder,
// a pipe), or the system's reason.
Failure OpenFailure(const std::string& file, files::FileState state, const char* editor_message,
                    const std::string& next);
// The failure of a save, from the reason the settings code gave.
Failure SaveFailureOf(const std::string& file, const SaveFailure& failure);

// The editor's message as one line: its line feed becomes a space.
std::string OneLine(const char* message);
