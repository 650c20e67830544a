// aiconfig uninstall: takes the kit out of a game folder, putting back what was there
// (install/install.h tells how).

#include "commands/command.h"
#include "install/install.h"

namespace {

// The parser writes straight into the members of install_, so the one struct carries the folder
// and both flags to UninstallKit without a copying step. It must outlive the parsing, which it
// does as a member.
class UninstallCommandOptions final : public CommandOptions {
 public:
  void AddOptions(OptionParser& parser) override {
    parser.Flag("--dry-run", install_.dry_run);
    parser.Flag("--force", install_.force);
    parser.Text("GAME_DIR", install_.game_dir);
  }
  int Run(const Command& command, std::ostream& out) override {
    // This command registers no --json flag, so json here is the inherited member as the base
    // class leaves it. A status other than 0 means there is no folder to work on, and nothing is
    // uninstalled.
    if (const int status = GameFolderWhenLeftOut(command, json, out, install_.game_dir)) {
      return status;
    }
    return UninstallKit(install_, out);
  }

 private:
  InstallOptions install_;
};

}  // namespace

extern const Command kUninstallCommand = {
    "uninstall",
    "[--dry-run] [--force] [GAME_DIR]",
    "take the kit out of a game folder, putting back what was there",
    "  GAME_DIR   the game folder (default: the current folder if it holds\n"
    "             VAVIra.dll, else the one game folder found)\n"
    "  --force    move files changed since the install to ai-control-kit-kept/\n"
    "  --dry-run  say what would change; change nothing\n",
    {{0, "removed, or only shown (--dry-run)"},
     {2, "refused: nothing changed"},
     {3, "failed partway: run it again"}},
    {"aiconfig uninstall --dry-run .", "aiconfig uninstall --force ."},
    false,
    NewOptions<UninstallCommandOptions>,
};
