#include "commands/commands.h"
#include "commands/settings_change.h"
#include "files.h"
#include "output/failure.h"
#include "settings/settings_paths.h"

int RunFormat(const std::string& path, bool check_only, bool force, bool dry_run,
              std::ostream& out) {
  const std::string file = SettingsFileOf(path);
  // --check writes nothing, so it checks the defaults file too.
  if (!check_only) {
    if (const int refused = RefuseDefaultsFile(file, force)) return refused;
  }
  EditorLevels levels;
  if (const int refused = LoadForChange(file, levels)) return refused;
  std::string bytes;
  if (!files::ReadAll(file, bytes)) {
    return ReportFailure(OpenFailure(file, files::ReadState(file), nullptr, "nothing written"));
  }
  const bool same = ReadsAs(bytes, levels.Text());
  if (check_only) {
    out << file << (same ? ": in the editor's text" : ": differs from the editor's text")
        << std::endl;
    return same ? 0 : 1;
  }
  if (same) {
    out << file << ": already in the editor's text" << std::endl;
    return 0;
  }
  return Conclude(file, std::string(), bytes, true, levels, dry_run, out);
}
