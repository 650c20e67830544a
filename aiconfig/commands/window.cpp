// aiconfig window: opens the AI Control window of a game folder.
#include "commands/window.h"

#include "commands/command.h"
#include "files.h"
#include "find/editor_start.h"
#include "kit/kit_files.h"
#include "output/failure.h"
#include "output/shell_quote.h"
#include "platform/editor_window.h"

int OpenWindow(const std::string& game_dir, std::ostream& out) {
  Failure failure;
#ifdef _WIN32
  std::string problem;
  if (OpenEditorWindow(game_dir, kit_files::PathOf(kit_files::Role::kEditor), problem)) {
    out << "the AI Control window is opening" << std::endl;
    return 0;
  }
  failure.what = "window: " + problem;  // a missing editor's says to install the kit
#else
  // Planning comes apart from starting, so a plan that is not ready ends here with the planner's
  // own problem and advice, before any process is started.
  const find::EditorStart plan = find::PlanEditorStart(game_dir, nullptr);
  if (!plan.ready) {
    failure.what = "window: the AI Control window cannot start: " + plan.problem;
    failure.next = plan.advice;
    return ReportFailure(failure);
  }
  std::string problem;
  // Success here means that the process was started, not that its window has appeared. The message
  // therefore shows the full command line, which can be run again by hand if no window comes.
  if (StartDetached(plan.start, problem)) {
    out << "the AI Control window is opening, " << plan.how << ":\n  "
        << find::CommandLine(plan.start) << std::endl;
    return 0;
  }
  failure.what = "window: " + problem;
  // The command given is built from the same plan.start that just failed, so running it in a
  // terminal repeats the very same attempt.
  failure.next = "run it yourself to see why: " + find::CommandLine(plan.start);
#endif
  return ReportFailure(failure);
}

namespace {

class WindowOptions final : public CommandOptions {
 public:
  void AddOptions(OptionParser& parser) override { parser.Text("GAME_DIR", game_dir_); }
  int Run(const Command& command, std::ostream& out) override {
    // The false stands where other commands pass their json flag: this command has no JSON output.
    if (const int status = GameFolderWhenLeftOut(command, false, out, game_dir_)) return status;
    return OpenWindow(game_dir_, out);
  }

 private:
  std::string game_dir_;
};

}  // namespace

extern const Command kWindowCommand = {
    "window",
    "[GAME_DIR]",
    "open the AI Control window of a game folder",
    "  GAME_DIR   the game folder (default: the current folder if it holds\n"
    "             VAVIra.dll, else the one game folder found)\n"
    "  Elsewhere than Windows the window starts through what runs the game: a\n"
    "  Steam game's Proton in its own prefix, another launcher's prefix and\n"
    "  Wine, else the wine on PATH; the command it ran is shown.\n",
    {{0, "the window is opening"}, {2, "it cannot start: what to install or run is said"}},
    {"aiconfig window", "aiconfig window ~/Games/GAME"},
    false,
    NewOptions<WindowOptions>,
};
