// aiconfig check: findings for everything the editor's reader does silently.
#include "settings/check.h"

#include <algorithm>
#include <map>

#include "commands/command.h"
#include "output/colour.h"
#include "output/document.h"
#include "output/output.h"
#include "output/shell_quote.h"
#include "settings/settings_paths.h"

namespace {

// At most max_findings findings a file (0: all), then one line counting the rest; the last line
// counts every finding.
int Check(const std::vector<std::string>& paths, std::size_t max_findings, bool json,
          std::ostream& out) {
  int status = 0, errors = 0, warnings = 0, notes = 0;
  bool cut = false;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  // Summed over all the files by key, for the JSON result only: 3 left out under one key in the
  // first file and 4 in the second give 7.
  std::map<std::string, int> left_out;
  for (const std::string& path : paths) {
    // Findings are reported under this resolved name, not under the word given on the command
    // line.
    const std::string file = SettingsFileOf(path);
    const CheckReport report = CheckFile(file, max_findings);
    for (const Finding& finding : report.findings) {
      if (json) {
        list.push_back(FindingJson(file, finding));
      } else {
        WriteFindingLine(out, FormatFinding(file, finding));
      }
    }
    // Text output tells of the cut right after the file it concerns; JSON carries the same in
    // "cut" and "left_out", since a loose line would break its single object.
    if (report.cut() && !json) {
      out << shell_quote::Shown(file) << ": " << LeftOutLine(report)
          << " (--max-findings 0 shows them all)\n";
    }
    for (const auto& entry : report.left_out) left_out[entry.first] += entry.second;
    cut = cut || report.cut();
    errors += report.errors;
    warnings += report.warnings;
    notes += report.notes;
    // The worst file decides the exit status: files with 0, 2 and 1 give 2, whatever their order.
    status = std::max(status, report.status());
  }
  // Counts the paths as given, so a file named twice is checked and counted twice.
  const int file_count = static_cast<int>(paths.size());
  if (json) {
    nlohmann::ordered_json result = JsonDocument();
    result["status"] = status;
    result["findings"] = list;
    result["counts"] = {
        {"errors", errors}, {"warnings", warnings}, {"notes", notes}, {"files", file_count}};
    result["cut"] = cut;
    result["left_out"] = left_out;
    out << output::JsonText(result) << std::endl;
  } else {
    out << CountLine(errors, warnings, notes, file_count) << "\n";
  }
  out.flush();
  return status;
}

class CheckOptions final : public CommandOptions {
 public:
  // PATH may be missing here (least 0), because Run fills in the game folder. The json and colour
  // values are read by the command line's code after parsing, before Run is called.
  void AddOptions(OptionParser& parser) override {
    parser.Flag("--json", json);
    parser.Text("--color", colour);
    parser.Number("--max-findings", max_findings_);
    parser.Words("PATH", paths_, 0, OptionParser::kAnyNumber);
  }
  int Run(const Command& command, std::ostream& out) override {
    if (paths_.empty()) {
      std::string game_dir;
      if (const int status = GameFolderWhenLeftOut(command, json, out, game_dir)) return status;
      paths_.push_back(game_dir);
    }
    // By reference, so that Check sees whatever the call puts in the path. The first nonzero
    // status ends the command before any file is checked.
    for (std::string& path : paths_) {
      if (const int status = TakeStandardInput(path)) return status;
    }
    return Check(paths_, max_findings_, json, out);
  }

 private:
  std::vector<std::string> paths_;
  // Stays in force when the option is not given. The help text below spells the default out as
  // 100, so change both together.
  std::size_t max_findings_ = kDefaultMaxFindings;
};

}  // namespace

// A const object at namespace scope is private to its file unless declared extern; without the
// word the command table's reference to it would not link.
extern const Command kCheckCommand = {
    "check",
    "[--json] [--color=WHEN] [--max-findings=N] [PATH...]",
    "each mistake in a settings file that the window passes over",
    "  PATH       game folders or settings files (default: the game folder)\n"
    "  --json     one JSON object\n"
    "  --max-findings=N\n"
    "             at most N findings a file, the first in line order\n"
    "             (0: all; default 100)\n"
    "  --color=auto|always|never\n"
    "             colour the words error, warning and note (auto: on a\n"
    "             terminal, unless NO_COLOR is set)\n",
    {{0, "nothing found"},
     {1, "warnings or notes"},
     {2, "an error: the editor does not read everything"}},
    {"aiconfig check .", "aiconfig check --json Core/AIConfig.ai Core/AIDefaultConfig.ai"},
    true,
    NewOptions<CheckOptions>,
};
