// aiconfig format: the file rewritten in the editor's text, reading the same values.

#include "commands/command.h"
#include "commands/settings_change.h"
#include "files.h"
#include "output/failure.h"
#include "output/shell_quote.h"
#include "settings/settings_paths.h"

namespace {

// Loads the file as the editor does, then compares its bytes with the text the editor's levels
// give back. check_only stops at the answer; otherwise a file that differs goes on to Conclude,
// and one that does not is left alone.
int Format(const std::string& path, bool check_only, bool force, bool dry_run, std::ostream& out) {
  const std::string file = SettingsFileOf(path);
  // --check writes nothing, so it checks the defaults file too.
  if (!check_only) {
    // Refused before the file is even loaded, so a refusal costs nothing and leaves nothing half
    // done.
    if (const int refused = RefuseDefaultsFile(file, force)) return refused;
  }
  EditorLevels levels;
  if (const int refused = LoadForChange(file, levels)) return refused;
  std::string bytes;
  // The levels hold values, not the file's wording, so the bytes are read separately for the
  // comparison and for Conclude. After a failed read, ReadState is asked for the state that the
  // message explains.
  if (!files::ReadAll(file, bytes)) {
    return ReportFailure(OpenFailure(file, files::ReadState(file), nullptr, "nothing written"));
  }
  const bool same = ReadsAs(bytes, levels.Text());
  if (check_only) {
    out << shell_quote::Shown(file)
        << (same ? ": in the editor's text" : ": differs from the editor's text") << std::endl;
    return same ? 0 : 1;
  }
  // Comes before dry_run is looked at, so a dry run on such a file prints this line too, not an
  // empty difference.
  if (same) {
    out << shell_quote::Shown(file) << ": already in the editor's text" << std::endl;
    return 0;
  }
  // dry_run is handed on rather than tested here, so a dry run and a real one take the same path
  // up to this call.
  return Conclude(file, std::string(), bytes, true, levels, dry_run, out);
}

class FormatOptions final : public CommandOptions {
 public:
  void AddOptions(OptionParser& parser) override {
    parser.Flag("--force", force_);
    parser.Flag("--check", check_only_);
    parser.Flag("--dry-run", dry_run_);
    parser.Text("PATH", path_);
  }
  // Only both flags together get past the first line. Refusing the pair here keeps Format from
  // having to choose, as its check_only branch returns before dry_run counts.
  int Finish(const Command& command) override {
    if (!check_only_ || !dry_run_) return 0;
    Failure failure;
    failure.what = "format: --check and --dry-run do not go together";
    failure.next = UsageLine(command);
    return ReportFailure(failure);
  }
  int Run(const Command& command, std::ostream& out) override {
    if (const int status = GameFolderWhenLeftOut(command, json, out, path_)) return status;
    if (const int status = TakeStandardInput(path_)) return status;
    return Format(path_, check_only_, force_, dry_run_, out);
  }

 private:
  bool force_ = false;
  bool check_only_ = false;  // --check
  bool dry_run_ = false;
  std::string path_;
};

}  // namespace

extern const Command kFormatCommand = {
    "format",
    "[--force] [--check | --dry-run] [PATH]",
    "rewrite the file in the editor's text, reading the same values",
    "  PATH       a game folder or a settings file (default: the game folder)\n"
    "  --check    only report whether the file differs\n"
    "  --force    write a file named AIDefaultConfig.ai all the same\n"
    "  --dry-run  print the difference of the text; write nothing\n",
    {{0, "in the editor's text, rewritten, or only shown (--dry-run)"},
     {1, "the file differs", "--check"},
     {2, "refused or failed: nothing written"}},
    {"aiconfig format .", "aiconfig format --check Core/AIConfig.ai"},
    false,
    NewOptions<FormatOptions>,
};
