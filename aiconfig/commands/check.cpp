#include "settings/check.h"

#include <algorithm>
#include <map>

#include "commands/commands.h"
#include "output/colour.h"
#include "output/document.h"
#include "output/output.h"
#include "settings/settings_paths.h"

int RunCheck(const std::vector<std::string>& paths, std::size_t max_findings, bool json,
             std::ostream& out) {
  int status = 0, errors = 0, warnings = 0, notes = 0;
  bool cut = false;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  std::map<std::string, int> left_out;
  for (const std::string& path : paths) {
    const std::string file = SettingsFileOf(path);
    const CheckReport report = CheckFile(file, max_findings);
    for (const Finding& finding : report.findings) {
      if (json) {
        list.push_back(FindingJson(file, finding));
      } else {
        WriteFindingLine(out, FormatFinding(file, finding));
      }
    }
    if (report.cut() && !json) {
      out << file << ": " << LeftOutLine(report) << " (--max-findings 0 shows them all)\n";
    }
    for (const auto& entry : report.left_out) left_out[entry.first] += entry.second;
    cut = cut || report.cut();
    errors += report.errors;
    warnings += report.warnings;
    notes += report.notes;
    status = std::max(status, report.status());
  }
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
