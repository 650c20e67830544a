// aiconfig install: puts the kit's files into a game folder, keeping what was there
// (install/install.h tells how).
#include "install/install.h"

#include "commands/command.h"

namespace {

class InstallCommandOptions final : public CommandOptions {
 public:
  // The order of the options is the order of the choices that a mistyped option is told.
  void AddOptions(OptionParser& parser) override {
    parser.Flag("--dry-run", install_.dry_run);
    parser.Flag("--force", install_.force);
    parser.Text("--from", install_.from);
    parser.Text("GAME_DIR", install_.game_dir);
  }
  int Run(const Command& command, std::ostream& out) override {
    if (const int status = GameFolderWhenLeftOut(command, json, out, install_.game_dir)) {
      return status;
    }
    return InstallKit(install_, out);
  }

 private:
  InstallOptions install_;
};

}  // namespace

extern const Command kInstallCommand = {
    "install",
    "[--dry-run] [--force] [--from DIR] [GAME_DIR]",
    "put the kit's files into a game folder, keeping what was there",
    "  GAME_DIR   the game folder (default: the current folder if it holds\n"
    "             VAVIra.dll, else the one game folder found)\n"
    "  --from DIR the unpacked kit's folder (default: the folder of this aiconfig)\n"
    "  --force    install into a folder without VAVIra.dll; upgrade over kit files\n"
    "             changed since the install, keeping those in ai-control-kit-kept/\n"
    "  --dry-run  say what would change; change nothing\n",
    {{0, "installed, or only shown (--dry-run)"},
     {2, "refused: nothing changed"},
     {3, "failed partway: \"aiconfig uninstall GAME_DIR\" undoes what was done"}},
    {"aiconfig install --dry-run .",
     "aiconfig install --from ai-control-kit \"C:\\Games\\My Game\""},
    false,
    NewOptions<InstallCommandOptions>,
};
