/*
 * Builds failures and reports them, as words on standard error and, when the JSON flag is on, also
 * as a document on standard output. OpenFailure and SaveFailureOf only fill in a Failure;
 * ReportFailure and ReportRefusal print and return the exit status. A failure's words and its JSON
 * take the reason from the same helper, so they agree on it. SetJsonFailures has to come before
 * the first report, since an earlier one gives words only.
 */
#include "output/failure.h"

#include <iostream>

#include "files.h"
#include "output/advice.h"
#include "output/document.h"
#include "output/output.h"
#include "output/shell_quote.h"

std::string OneLine(const char* message) {
  // A null message gives an empty line.
  std::string line = message != nullptr ? message : "";
  for (char& c : line) {
    if (c == '\n') c = ' ';
  }
  return line;
}

namespace {
bool g_json_failures = false;

std::string ReasonOf(const Failure& failure) {
  // A reason already filled in wins over the number, whose text is looked up only when there is
  // none.
  if (failure.reason.empty() && failure.system_error != 0) {
    return files::ErrorText(failure.system_error);
  }
  return failure.reason;
}

nlohmann::ordered_json TextOrNull(const std::string& text) {
  return text.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(text);
}
}  // namespace

void SetJsonFailures(bool json) { g_json_failures = json; }

nlohmann::ordered_json FailureJson(const Failure& failure) {
  nlohmann::ordered_json error;
  error["file"] = TextOrNull(failure.file);
  // Unlike the other fields, this one stays a string even when empty.
  error["what"] = failure.what;
  error["reason"] = TextOrNull(ReasonOf(failure));
  error["system_error"] = failure.system_error != 0 ? nlohmann::ordered_json(failure.system_error)
                                                    : nlohmann::ordered_json(nullptr);
  error["editor_message"] = failure.editor_message != nullptr
                                ? nlohmann::ordered_json(failure.editor_message)
                                : nlohmann::ordered_json(nullptr);
  error["next"] = TextOrNull(failure.next);
  nlohmann::ordered_json document = JsonDocument();
  document["error"] = error;
  return document;
}

int ReportRefusal(const std::string& message) {
  std::cerr << "aiconfig: " << output::OneLineOf(message) << std::endl;
  if (g_json_failures) {
    Failure failure;
    // The document keeps the message as given; only the line on standard error is flattened.
    failure.what = message;
    std::cout << output::JsonText(FailureJson(failure)) << std::endl;
  }
  return 2;
}

int ReportFailure(const Failure& failure) {
  if (g_json_failures) std::cout << output::JsonText(FailureJson(failure)) << std::endl;
  // The file, what and reason make one line: a line feed in them comes from a name.
  const std::string reason = output::OneLineOf(ReasonOf(failure));
  if (failure.file.empty()) {
    std::cerr << "aiconfig: " << output::OneLineOf(failure.what);
  } else {
    std::cerr << "aiconfig: " << shell_quote::Shown(failure.file) << ": "
              << output::OneLineOf(failure.what);
  }
  if (!reason.empty()) std::cerr << ": " << reason;
  std::cerr << "\n";
  // A next step that tells the message itself (the missing settings file's sentence) says it
  // once.
  if (failure.editor_message != nullptr &&
      failure.next.find("\"" + OneLine(failure.editor_message) + "\"") == std::string::npos) {
    std::cerr << "  the editor shows: \"" << OneLine(failure.editor_message) << "\"\n";
  }
  if (!failure.next.empty()) {
    std::string next = failure.next;
    // Each line feed grows to three characters, the feed and two spaces of indent. Resuming at + 3
    // steps past them; resuming at the same place would find the same feed again without end.
    for (std::size_t at = next.find('\n'); at != std::string::npos; at = next.find('\n', at + 3)) {
      next.replace(at, 1, "\n  ");
    }
    std::cerr << "  " << next << "\n";
  }
  std::cerr.flush();
  return 2;
}

Failure OpenFailure(const std::string& file, files::FileState state, const char* editor_message,
                    const std::string& next) {
  Failure failure;
  failure.file = file;
  failure.what = "cannot open";
  // For these states the kind of thing found is the whole reason and system_error stays 0. For any
  // other state the system is asked for its error on the resolved path.
  if (state == files::FileState::kFolder || state == files::FileState::kNotAFile ||
      state == files::FileState::kLoop) {
    failure.reason = std::string("it ") + files::Describe(state);
  } else {
    failure.system_error = files::ReadError(files::Resolved(file));
    // With no number there would be no reason to print, so this program's own words stand in.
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
  const std::string folder = shell_quote::Shown(files::FolderOf(file));
  // Each step sets what failed and a next step to fall back on, which the advice below may
  // replace.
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
  // Set only without a number, because a reason given here would hide the system's own text.
  if (save.system_error == 0 && save.step == SaveStep::kWrite) failure.reason = "a write failed";
  // A disk that is read-only, or a file another program holds, has advice of its own whatever
  // the step.
  const std::string advice = AdviceFor(save.system_error, file, std::string());
  if (!advice.empty()) failure.next = "nothing written; " + advice;
  return failure;
}
