// aiconfig show: the five levels as the editor holds them after its start-up load.

#include <nlohmann/json.hpp>

#include "commands/command.h"
#include "commands/settings_file.h"
#include "files.h"
#include "output/failure.h"
#include "output/output.h"
#include "settings/message_capture.h"
#include "settings/missing_settings.h"
#include "settings/settings_paths.h"
#include "settings/show_output.h"

namespace {

// Both forms of output get the load's outcome along with the levels, because a file that opens may
// still stop reading partway. Only a file that did not open counts as a failure here; whatever
// else the outcome holds is left to the output, and the exit status stays 0.
int Show(const std::string& path, bool json, std::ostream& out) {
  const std::string file = SettingsFileOf(path);
  MessageCapture captured;
  EditorLevels levels;
  // The load fills levels in place and returns how it went, so nothing may use levels for output
  // before outcome.opened has been tested.
  const LoadOutcome outcome = levels.Load(file, nullptr);
  if (!outcome.opened) return ReportFailure(ReadNotOpened(path, file, outcome.state));
  if (json) {
    out << output::JsonText(ShowJson(file, outcome, levels)) << std::endl;
  } else {
    out << ShowText(file, outcome, levels);
  }
  return 0;
}

class ShowOptions final : public CommandOptions {
 public:
  void AddOptions(OptionParser& parser) override {
    parser.Flag("--json", json);
    parser.Text("PATH", path_);
  }
  int Run(const Command& command, std::ostream& out) override {
    // The order matters: the first step may fill in a PATH that was left out, the second works on
    // the result, and Show gets path_ as both leave it. A status other than 0 from either ends the
    // command with that status.
    if (const int status = GameFolderWhenLeftOut(command, json, out, path_)) return status;
    if (const int status = TakeStandardInput(path_)) return status;
    return Show(path_, json, out);
  }

 private:
  std::string path_;
};

}  // namespace

extern const Command kShowCommand = {
    "show",
    "[--json] [PATH]",
    "the five levels as the editor holds them after loading PATH at start",
    "  PATH       a game folder (its Core/AIConfig.ai) or a settings file\n"
    "             (default: the current folder if it holds VAVIra.dll, else\n"
    "             the one game folder found)\n"
    "  --json     one JSON object\n",
    {{0, "shown"}, {2, "the file cannot be opened"}},
    {"aiconfig show .", "aiconfig show --json Core/AIConfig.ai"},
    false,
    NewOptions<ShowOptions>,
};
