/*
 * Words the failures of opening and saving a file and prints them to standard error. OpenFailure
 * and SaveFailureOf only fill in a Failure; ReportFailure prints it and gives the exit status, so
 * a command can return its result directly.
 */
#include "failure.h"

#include <iostream>

#include "files.h"

// A null message gives an empty text, as a std::string may not be built from a null pointer.
std::string OneLine(const char* message) {
  std::string line = message != nullptr ? message : "";
  for (char& c : line) {
    if (c == '\n') c = ' ';
  }
  return line;
}

int ReportFailure(const Failure& failure) {
  std::string reason = failure.reason;
  // A reason already in words wins over the system's number. With neither, the line ends after
  // what failed.
  if (reason.empty() && failure.system_error != 0) reason = files::ErrorText(failure.system_error);
  std::cerr << "aiconfig: " << failure.file << ": " << failure.what;
  if (!reason.empty()) std::cerr << ": " << reason;
  std::cerr << "\n";
  if (failure.editor_message != nullptr) {
    std::cerr << "  the editor shows: \"" << OneLine(failure.editor_message) << "\"\n";
  }
  if (!failure.next.empty()) std::cerr << "  " << failure.next << "\n";
  std::cerr.flush();
  return 2;
}

Failure OpenFailure(const std::string& file, files::FileState state, const char* editor_message,
                    const std::string& next) {
  Failure failure;
  failure.file = file;
  failure.what = "cannot open";
  // For these states the kind of name is the reason. Any other state asks the system for its error
  // on the resolved path, and if that gives 0 the fixed words below stand in.
  if (state == files::FileState::kFolder || state == files::FileState::kNotAFile ||
      state == files::FileState::kLoop) {
    failure.reason = std::string("it ") + files::Describe(state);
  } else {
    failure.system_error = files::ReadError(files::Resolved(file));
    if (failure.system_error == 0) failure.reason = "it cannot be read";
  }
  failure.editor_message = editor_message;
  failure.next = next;
  return failure;
}

Failure SaveFailureOf(const std::string& file, const SaveFailure& save) {
  Failure failure;
  failure.file = file;
  failure.system_error = save.system_error;
  failure.editor_message = kSaveError;
  const std::string folder = files::FolderOf(file);
  // Each step sets what failed and what to do next; the system's number, set above, supplies the
  // reason when it is not 0.
  switch (save.step) {
    case SaveStep::kFileReadOnly:
      failure.what = "cannot save: the file may not be written";
      failure.next =
          "nothing written; clear the file's read-only mark or let your user write it, close "
          "any program that holds it, then try again";
      break;
    case SaveStep::kTemporaryFile:
      failure.what = "cannot save: no new file can be made in " + folder;
      failure.next = "nothing written; let your user write " + folder +
                     " (or move the game out of a protected folder), then try again";
      break;
    case SaveStep::kWrite:
      failure.what = "cannot save: writing the new text failed";
      failure.next = "nothing written; free some space on the disk, then try again";
      break;
    case SaveStep::kFlush:
      failure.what = "cannot save: the new text did not reach the disk";
      failure.next = "nothing written; check the disk, then try again";
      break;
    case SaveStep::kReplace:
      failure.what = "cannot save: the new file could not take the old one's place";
      failure.next = "nothing written; close any program that holds the file, then try again";
      break;
    case SaveStep::kFolderNotEntered:
    case SaveStep::kNone:
      failure.what = "cannot save";
      failure.next = "nothing written";
      break;
  }
  // Only a failed write gets words of its own when there is no system error; other steps then
  // print no reason.
  if (save.system_error == 0 && save.step == SaveStep::kWrite) failure.reason = "a write failed";
  return failure;
}
