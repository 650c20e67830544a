#include "commands/commands.h"
#include "commands/settings_change.h"
#include "files.h"
#include "output/failure.h"
#include "output/shell_quote.h"
#include "settings/message_capture.h"
#include "settings/missing_settings.h"
#include "settings/settings_paths.h"
#include "settings_wording.h"

int RunReset(const std::string& path, bool force, bool dry_run, std::ostream& out) {
  const std::string file = SettingsFileOf(path);
  if (const int refused = RefuseDefaultsFile(file, force)) return refused;
  const std::string defaults = DefaultsFileBeside(file);
  EditorLevels levels;
  Values before;
  bool opened = false;
  {
    MessageCapture captured;
    // The start-up load; where it fails, the levels keep the values they were made with, which
    // Reset then changes like any others. Reset reads every level anew.
    opened = levels.Load(file, nullptr).opened;
    before = ValuesOf(levels);
    const LoadOutcome outcome = levels.Load(defaults, nullptr);
    if (!outcome.opened) {
      return ReportFailure(
          OpenFailure(defaults, outcome.state, kLoadOpenError,
                      "nothing written; put the kit's Core/AIDefaultConfig.ai beside " + file));
    }
    if (!outcome.complete) {
      Failure failure;
      failure.file = defaults;
      failure.what = std::string("the editor stops reading at ") +
                     wording::kLevelNames[outcome.stopped_at] +
                     ", so Reset would keep the values of the levels it did not read";
      failure.editor_message = kLoadSyntaxError;
      failure.next = "nothing written; put the kit's Core/AIDefaultConfig.ai there, or run " +
                     shell_quote::Command("check", defaults);
      return ReportFailure(failure);
    }
  }
  if (!opened) out << file << ": " << kMissingSettingsSentence << "\n";
  std::string bytes;
  const bool have_bytes = opened && files::ReadAll(file, bytes);
  return Conclude(file, Changes(before, ValuesOf(levels)), bytes, have_bytes, levels, dry_run, out);
}
