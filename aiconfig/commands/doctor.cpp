// aiconfig doctor: checks a game folder and says what is wrong and what to do.
#include "doctor/doctor.h"

#include <algorithm>

#include "commands/command.h"
#include "commands/doctor_report.h"
#include "files.h"
#include "output/colour.h"
#include "output/document.h"
#include "output/output.h"
#include "output/shell_quote.h"

// Runs the folder's checks once, printing each as it comes or, under json, gathering them into one
// document, and turns the worst verdict into the exit status. It stays outside the unnamed
// namespace because the menu calls it too.
int RunDoctor(const std::string& game_dir, bool json, std::ostream& out) {
  Verdict worst = Verdict::kOk;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  // The folder checked, as given and, where that differs, as the system finds it.
  const std::string full = files::FullPath(game_dir);
  if (!json) {
    out << "folder: " << shell_quote::Shown(game_dir);
    // An empty full means that the system gave no path: the text then shows the folder only as
    // given, and the JSON has null for "resolved".
    if (!full.empty() && full != game_dir) out << " (" << shell_quote::Shown(full) << ")";
    out << "\n";
  }
  for (const DoctorResult& result : DiagnoseFolder(game_dir)) {
    // This finds the worst only while Verdict's values rise from kOk through kWarning to kFault.
    worst = std::max(worst, result.verdict);
    if (json) {
      list.push_back({{"name", result.name},
                      {"verdict", VerdictName(result.verdict)},
                      {"message", result.message},
                      {"details", result.details}});
      continue;
    }
    const std::string verdict = VerdictWord(result.verdict);
    Tone tone = Tone::kOk;
    ToneOf(verdict, tone);
    WriteTinted(out, tone, verdict + ":");
    // The message starts in column 10 whatever the word: "ok:" is followed by 6 spaces, "problem:"
    // by 1, and the details below are indented by the same 9. A word longer than 8 letters would
    // wrap the unsigned subtraction.
    out << std::string(8 - verdict.size(), ' ') << output::OneLineOf(result.message) << "\n";
    for (const std::string& detail : result.details) {
      out << "         ";
      WriteFindingLine(out, detail);
    }
  }
  if (json) {
    nlohmann::ordered_json result = JsonDocument();
    result["folder"] = game_dir;
    // Both arms are wrapped as JSON because a null pointer and a string share no type that could
    // hold either one here.
    result["resolved"] =
        full.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(full);
    result["verdict"] = VerdictName(worst);
    result["checks"] = list;
    out << output::JsonText(result) << std::endl;
  }
  out.flush();
  // These numbers must agree with the statuses listed in kDoctorCommand below.
  return worst == Verdict::kFault ? 2 : worst == Verdict::kWarning ? 1 : 0;
}

namespace {

class DoctorOptions final : public CommandOptions {
 public:
  void AddOptions(OptionParser& parser) override {
    parser.Flag("--json", json);
    parser.Text("--color", colour);
    parser.Text("GAME_DIR", game_dir_);
  }
  // Settles the folder first, since RunDoctor takes game_dir_ as it stands. The menu skips this
  // step, having a folder already.
  int Run(const Command& command, std::ostream& out) override {
    if (const int status = GameFolderWhenLeftOut(command, json, out, game_dir_)) return status;
    return RunDoctor(game_dir_, json, out);
  }

 private:
  std::string game_dir_;
};

}  // namespace

extern const Command kDoctorCommand = {
    "doctor",
    "[--json] [--color=WHEN] [GAME_DIR]",
    "check a game folder and say what is wrong and what to do",
    "  GAME_DIR   the game folder (default: the current folder when it holds\n"
    "             VAVIra.dll, else the one game folder \"aiconfig find\" finds;\n"
    "             the first line names it)\n"
    "  --json     one JSON object\n"
    "  --color=auto|always|never\n"
    "             colour the words problem, warning and ok (auto: on a terminal,\n"
    "             unless NO_COLOR is set)\n",
    {{0, "all is well"}, {1, "warnings"}, {2, "a problem, or not a game folder"}},
    {"aiconfig doctor", "aiconfig doctor --json ."},
    true,
    NewOptions<DoctorOptions>,
};
