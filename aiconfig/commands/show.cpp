#include "commands/commands.h"
#include "files.h"
#include "output/failure.h"
#include "output/output.h"
#include "settings/message_capture.h"
#include "settings/missing_settings.h"
#include "settings/settings_paths.h"
#include "settings/show_output.h"

int RunShow(const std::string& path, bool json, std::ostream& out) {
  const std::string file = SettingsFileOf(path);
  MessageCapture captured;
  EditorLevels levels;
  const LoadOutcome outcome = levels.Load(file, nullptr);
  if (!outcome.opened) {
    // A name that is no folder may have been meant as one.
    return ReportFailure(OpenFailure(
        file, outcome.state, kLoadOpenError,
        std::string(kMissingSettingsSentence) +
            (files::IsDirectory(path) ? std::string()
                                      : "; give a game folder (it holds Core/AIConfig.ai) or a "
                                        "settings file")));
  }
  if (json) {
    out << output::JsonText(ShowJson(file, outcome, levels)) << std::endl;
  } else {
    out << ShowText(file, outcome, levels);
  }
  return 0;
}
