#include "doctor/doctor.h"

#include <algorithm>

#include "commands/commands.h"
#include "files.h"
#include "output/colour.h"
#include "output/document.h"
#include "output/output.h"

int RunDoctor(const std::string& game_dir, bool json, std::ostream& out) {
  Verdict worst = Verdict::kOk;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  // The folder checked, as given and, where that differs, as the system finds it.
  const std::string full = files::FullPath(game_dir);
  if (!json) {
    out << "folder: " << game_dir;
    if (!full.empty() && full != game_dir) out << " (" << full << ")";
    out << "\n";
  }
  for (const DoctorResult& result : DiagnoseFolder(game_dir)) {
    worst = std::max(worst, result.verdict);
    if (json) {
      list.push_back({{"name", result.name},
                      {"verdict", VerdictName(result.verdict)},
                      {"message", result.message},
                      {"details", result.details}});
      continue;
    }
    const std::string verdict = VerdictName(result.verdict);
    Tone tone = Tone::kOk;
    ToneOf(verdict, tone);
    WriteTinted(out, tone, verdict + ":");
    out << std::string(8 - verdict.size(), ' ') << result.message << "\n";
    for (const std::string& detail : result.details) {
      out << "         ";
      WriteFindingLine(out, detail);
    }
  }
  if (json) {
    nlohmann::ordered_json result = JsonDocument();
    result["folder"] = game_dir;
    result["resolved"] =
        full.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(full);
    result["verdict"] = VerdictName(worst);
    result["checks"] = list;
    out << output::JsonText(result) << std::endl;
  }
  out.flush();
  return worst == Verdict::kFault ? 2 : worst == Verdict::kWarning ? 1 : 0;
}
