/*
 * Carries a change of settings from the load to the save for the commands that edit them. A caller
 * first has the defaults file refused, loads the levels, keeps a copy of their values, changes the
 * levels, and then passes the difference and the file's old bytes to Conclude. The checks return 0
 * to go on or a status to return at once, after reporting the reason themselves. Conclude alone
 * writes, and only after the tests for an unchanged file, a dry run and an unsuitable target.
 */
#include "commands/settings_change.h"

#include <iostream>

#include "base/text_diff.h"
#include "files.h"
#include "output/failure.h"
#include "output/shell_quote.h"
#include "settings/message_capture.h"
#include "settings/settings_paths.h"
#include "settings_wording.h"

namespace {

int Refuse(const std::string& message) { return ReportRefusal(message); }

// A value and the window's words for it: "2 (Godlike)", "8 (8 minutes)", "on"; a number that
// the window does not offer stands alone.
std::string ValueWords(int key, std::int32_t value) {
  // Any nonzero flag reads as "on", whatever number the file holds.
  if (key >= kFirstFlagKey) return value != 0 ? "on" : "off";
  const std::string number = std::to_string(value);
  const wording::Slider& slider = wording::kSliders[key];
  if (!wording::Offers(slider, value)) return number;
  char buffer[wording::kAttackDelayLabelSize];
  const char* label = wording::SliderLabel(slider, value, buffer);
  return label != nullptr ? number + " (" + label + ")" : number;
}

}  // namespace

int RefuseDefaultsFile(const std::string& file, bool force) {
  if (force || !IsDefaultsFile(file)) return 0;
  return Refuse(file +
                ": this is the file Reset reads, which the kit never writes (an upgrade would "
                "then refuse it as changed); nothing written; give the game folder or "
                "Core/AIConfig.ai (--force writes it all the same)");
}

int LoadForChange(const std::string& file, EditorLevels& levels) {
  // Holds the editor's messages during the load; the failures below are reported in the command's
  // own form. An incomplete load is refused as firmly as a failed one, because a save writes the
  // text of all levels.
  MessageCapture captured;
  const LoadOutcome outcome = levels.Load(file, nullptr);
  if (!outcome.opened) {
    return ReportFailure(SettingsNotOpened(file, outcome.state,
                                           std::string("nothing written; ") + kGiveSettingsPath));
  }
  if (!outcome.complete) {
    return ReportFailure(StopsReading(file, outcome.stopped_at,
                                      "a save would lose the levels it did not read",
                                      "nothing written; to see where the editor stops, run " +
                                          shell_quote::Command("check", file)));
  }
  return 0;
}

Failure StopsReading(const std::string& file, int stopped_at, const std::string& loss,
                     const std::string& next) {
  Failure failure;
  failure.file = file;
  failure.what = std::string("the editor stops reading at ") + wording::kLevelNames[stopped_at] +
                 ", so " + loss;
  failure.editor_message = kLoadSyntaxError;
  failure.next = next;
  return failure;
}

std::string ChangeLine(int level, int key, std::int32_t before, std::int32_t after) {
  return std::string(wording::kLevelNames[level]) + ": " + wording::kSettingCaptions[key] + " " +
         ValueWords(key, before) + " -> " + ValueWords(key, after);
}

std::string Changes(const Values& before, const Values& after) {
  std::string lines;
  for (int i = 0; i < wording::kLevelCount; ++i) {
    for (int key = 0; key < kSettingsKeyCount; ++key) {
      // Compares the stored numbers, not their words. An empty result means that no value differs,
      // which Conclude relies on to choose its wording.
      if (before.of[i][key] == after.of[i][key]) continue;
      lines += ChangeLine(i, key, before.of[i][key], after.of[i][key]) + "\n";
    }
  }
  return lines;
}

int Conclude(const std::string& file, const std::string& changes, const std::string& bytes,
             bool have_bytes, const EditorLevels& levels, bool dry_run, std::ostream& out) {
  const std::string text = levels.Text();
  // Compares bytes, not values: a file with the same values but other spacing or line ends is
  // still rewritten, and changes is then empty.
  if (have_bytes && EditorBytes(text) == bytes) {
    out << shell_quote::Shown(file) << ": nothing to change" << std::endl;
    return 0;
  }
  if (dry_run) {
    out << changes;
    if (changes.empty())
      out << shell_quote::Shown(file) << ": no value changes; the text becomes the editor's\n";
    std::string diff = UnifiedDiff(AsRead(bytes), text, file, file + " (new)");
    // The bytes differ from the editor's, yet no line does once AsRead has prepared them, so the
    // line ends are what is left to tell.
    if (diff.empty() && have_bytes) {
      diff = "(the same lines; the line ends become CR LF)\n";
    }
    out << diff << shell_quote::Shown(file) << ": nothing written (--dry-run)" << std::endl;
    return 0;
  }
  // Comes after the dry run, so that standard input can still be used to preview changes.
  if (file == files::kStandardInputName) {
    return Refuse("standard input cannot be saved; nothing written (--dry-run shows the changes)");
  }
  // A save replaces a file or makes one; a folder, a pipe or a device of that name stays.
  const files::FileState state = files::ReadState(file);
  // A denied file is let through to Save, whose failure then gives the reason.
  if (state != files::FileState::kFile && state != files::FileState::kMissing &&
      state != files::FileState::kDenied) {
    return Refuse(files::Explain(file, state) + "; nothing written");
  }
  {
    MessageCapture quiet;  // the reason is told below, with the editor's message in it
    if (!levels.Save(file)) return ReportFailure(SaveFailureOf(file, LastSaveFailure()));
  }
  // Printed only once the save has succeeded, so a failed save never lists changes as made.
  out << changes;
  out << shell_quote::Shown(file) << (changes.empty() ? ": saved in the editor's text" : ": saved")
      << std::endl;
  return 0;
}
