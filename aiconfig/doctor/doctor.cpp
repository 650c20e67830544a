#include "doctor/doctor.h"

#include <algorithm>
#include <iterator>

#include "base/any_case.h"
#include "doctor/check_table.h"
#include "doctor/folder_checks.h"
#include "doctor/kit_checks.h"
#include "doctor/module_checks.h"
#include "doctor/proxy_log.h"
#include "files.h"
#include "forwarded_exports.h"
#include "kit/kit_files.h"
#include "output/shell_quote.h"

const std::vector<DoctorCheck>& DoctorChecks() {
#define KIT_DOCTOR_CHECK_FUNCTION(function, name) function,
  static const std::vector<DoctorCheck> checks = {KIT_DOCTOR_CHECKS(KIT_DOCTOR_CHECK_FUNCTION)};
#undef KIT_DOCTOR_CHECK_FUNCTION
  return checks;
}

namespace {

// The archive holds a dozen entries; a folder listing more than this holds something else.
constexpr std::size_t kMaxArchiveEntries = 64;

// Whether every entry of dir is one of the archive's in any letter case, its Core folder's
// entries included (prefix: "" for the unpacked folder, "Core/" inside it). Stops at the first
// other entry; a folder that cannot be listed tells nothing, so it is not the archive's.
bool OnlyArchiveEntries(const std::string& dir, const std::string& prefix) {
  std::size_t count = 0;
  bool only = true;
  const bool listed = files::ForEachName(dir, [&](const std::string& name) {
    if (++count > kMaxArchiveEntries) {
      only = false;
    } else if (prefix.empty() && any_case::SameIgnoringCase(name, "Core")) {
      only = OnlyArchiveEntries(files::Join(dir, name), "Core/");
    } else {
      const std::string relative = prefix + name;
      only =
          std::any_of(std::begin(kit_files::kFiles), std::end(kit_files::kFiles),
                      [&](const kit_files::File& file) {
                        return any_case::SameIgnoringCase(relative, file.path) ||
                               any_case::SameIgnoringCase(relative, kit_files::ArchivedPath(file));
                      });
    }
    return only;
  });
  return listed && only;
}

// The folder the kit's archive was unpacked into: the kit's files and nothing else. A game folder
// whose game module is gone still shows itself by what the archive never holds: the proxy's log
// (the game ran there), the install record, any other file of the game's. The kit's editor, proxy
// and defaults file must be there as files.
bool IsUnpackedKit(const std::string& dir) {
  if (any_case::FindInFolder(dir, KIT_GAME_MODULE).found()) return false;
  for (const kit_files::Role role :
       {kit_files::Role::kEditor, kit_files::Role::kProxy, kit_files::Role::kDefaults}) {
    const std::string file = any_case::FindPath(dir, kit_files::PathOf(role)).path;
    if (files::ReadState(file) != files::FileState::kFile) return false;
  }
  return OnlyArchiveEntries(dir, "");
}

}  // namespace

std::vector<DoctorResult> DiagnoseFolder(const std::string& game_dir) {
  std::vector<DoctorResult> results;
  const files::FileState folder = files::ReadState(game_dir);
  if (folder == files::FileState::kFolder && IsUnpackedKit(game_dir)) {
    // The natural first try on Linux: doctor in the folder the archive was unpacked into.
    results.push_back(MakeResult(
        kGameFolderCheck, Verdict::kFault,
        game_dir +
            " is the unpacked kit, not a game folder (it holds the kit's files and "
            "no " KIT_GAME_MODULE "): give the game folder; to list the game "
            "folders found, run " +
            shell_quote::Suggested("find") + "; to choose one by its number and install, run " +
            shell_quote::Suggested("menu")));
  } else if (folder == files::FileState::kFolder &&
             !any_case::FindInFolder(game_dir, "Core").found() &&
             !any_case::FindInFolder(game_dir, KIT_GAME_MODULE).found()) {
    // Every check would only repeat that the game's files are not here.
    results.push_back(MakeResult(
        kGameFolderCheck, Verdict::kFault,
        game_dir + " does not look like a game folder: it holds neither Core nor " KIT_GAME_MODULE
                   "; give the folder that holds the game's files"));
  } else if (folder != files::FileState::kFolder) {
    // Every check would only repeat that nothing is there.
    results.push_back(
        MakeResult(kGameFolderCheck, Verdict::kFault,
                   game_dir + " " +
                       (folder == files::FileState::kFile ? std::string("is a file, not a folder")
                                                          : std::string(files::Describe(folder))) +
                       ": give the game folder, the one that holds Core and " KIT_GAME_MODULE));
  } else {
    for (DoctorCheck check : DoctorChecks()) {
      DoctorResult result = check(game_dir);
      if (!result.name.empty()) results.push_back(std::move(result));
    }
  }
  for (DoctorResult& result : results) {
    if (result.details.size() > kMaxDetails) {
      const std::size_t more = result.details.size() - kMaxDetails;
      result.details.resize(kMaxDetails);
      result.details.push_back("... and " + std::to_string(more) + " more, not shown");
    }
  }
  return results;
}
