// aiconfig uninstall: takes the kit out of a game folder, putting back what was there
// (install/install.h tells how).
#include <CLI/CLI.hpp>

#include "commands/command.h"
#include "install/install.h"

namespace {

class UninstallCommandOptions final : public CommandOptions {
 public:
  void AddOptions(CLI::App& app) override {
    app.add_flag("--dry-run", install_.dry_run);
    app.add_flag("--force", install_.force);
    app.add_option("GAME_DIR", install_.game_dir);
  }
  int Run(const Command& command, std::ostream& out) override {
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
    "  GAME_DIR   the game folder (default: as for doctor)\n"
    "  --force    move files changed since the install to ai-control-kit-kept/\n"
    "  --dry-run  say what would change; change nothing\n",
    {{0, "removed, or a dry run"},
     {2, "refused: nothing changed"},
     {3, "failed partway: run it again"}},
    {"aiconfig uninstall --dry-run .", "aiconfig uninstall --force ."},
    false,
    NewOptions<UninstallCommandOptions>,
};
