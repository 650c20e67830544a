// aiconfig reset: what Reset then Apply do in the window, the defaults saved.

#include "commands/command.h"
#include "commands/settings_change.h"
#include "files.h"
#include "output/failure.h"
#include "output/shell_quote.h"
#include "settings/message_capture.h"
#include "settings/missing_settings.h"
#include "settings/settings_paths.h"
#include "settings_wording.h"

namespace {

// Loads twice into the same levels: first the file, whose values are copied to before, then the
// defaults over them, so that the levels end with the defaults and Conclude can compare the two. A
// file that does not open is no failure here, only a notice; defaults that do not open or stop
// early end the run before Conclude, which does the writing.
int Reset(const std::string& path, bool force, bool dry_run, std::ostream& out) {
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
    // Taken between the two loads, since the second one replaces the file's values in levels. A 2
    // in the file and a 0 in the defaults then give one line of changes; equal values give none.
    before = ValuesOf(levels);
    const LoadOutcome outcome = levels.Load(defaults, nullptr);
    if (!outcome.opened) {
      return ReportFailure(
          OpenFailure(defaults, outcome.state, kLoadOpenError,
                      "nothing written; put the kit's Core/AIDefaultConfig.ai beside " + file));
    }
    if (!outcome.complete) {
      return ReportFailure(StopsReading(
          defaults, outcome.stopped_at, "Reset would keep the values of the levels it did not read",
          "nothing written; put the kit's Core/AIDefaultConfig.ai there, or run " +
              shell_quote::Command("check", defaults)));
    }
  }
  if (!opened) out << shell_quote::Shown(file) << ": " << kMissingSettingsSentence << "\n";
  std::string bytes;
  // When the file did not open, bytes stays empty and have_bytes false, so Conclude cannot answer
  // "nothing to change" and goes on to the dry run or the save even if no value differs.
  const bool have_bytes = opened && files::ReadAll(file, bytes);
  return Conclude(file, Changes(before, ValuesOf(levels)), bytes, have_bytes, levels, dry_run, out);
}

class ResetOptions final : public CommandOptions {
 public:
  void AddOptions(OptionParser& parser) override {
    parser.Flag("--force", force_);
    parser.Flag("--dry-run", dry_run_);
    parser.Text("PATH", path_);
  }
  int Run(const Command& command, std::ostream& out) override {
    if (const int status = GameFolderWhenLeftOut(command, json, out, path_)) return status;
    if (const int status = TakeStandardInput(path_)) return status;
    return Reset(path_, force_, dry_run_, out);
  }

 private:
  bool force_ = false;
  bool dry_run_ = false;
  std::string path_;
};

}  // namespace

// A const at namespace scope is private to its file by default; extern gives it a name other files
// can link to.
extern const Command kResetCommand = {
    "reset",
    "[--force] [--dry-run] [PATH]",
    "what Reset then Apply do in the window: the defaults, saved",
    "  PATH       a game folder or a settings file (the defaults are\n"
    "             AIDefaultConfig.ai beside it; default: the game folder)\n"
    "  --force    write a file named AIDefaultConfig.ai all the same\n"
    "  --dry-run  print the changes and the difference of the text; write nothing\n",
    {{0, "saved, nothing to change, or only shown (--dry-run)"},
     {2, "refused or failed: nothing written"}},
    {"aiconfig reset .", "aiconfig reset --dry-run Core/AIConfig.ai"},
    false,
    NewOptions<ResetOptions>,
};
