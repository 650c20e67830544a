/*
 * Tells which kit the programs and the proxy in a game folder belong to, by comparing them with
 * values built into the running aiconfig. KitVersions sorts the programs by their version records
 * into older, newer and same, and builds one message from the three lists. ProxyBuild compares a
 * SHA-256 instead, so it can tell same from different but not older from newer. The two share no
 * state and can run in either order, and both return an empty DoctorResult where there is nothing
 * to judge.
 */
#include "doctor/kit_checks.h"

#include <fstream>
#include <vector>

#include "base/any_case.h"
#include "doctor/check_table.h"
#include "files.h"
#include "kit/kit_build.h"
#include "kit/kit_files.h"
#include "kit/program_version.h"
#include "kit/sha256.h"
#include "output/shell_quote.h"
#include "pe_version.h"

namespace {

// Sets the name to kKitVersionsCheck, so it serves KitVersions alone; ProxyBuild fills in its own
// result under another name.
DoctorResult Result(Verdict verdict, const std::string& message) {
  DoctorResult result;
  result.name = kKitVersionsCheck;
  result.verdict = verdict;
  result.message = message;
  return result;
}

int Compare(const std::uint16_t (&a)[4], const std::uint16_t (&b)[4]) {
  for (int i = 0; i < 4; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

std::string UpgradeCommand(const std::string& game_dir) {
  return "to upgrade (your settings are kept), unpack the newer kit in a folder of its own and "
         "run there " +
         shell_quote::KitCommand("install", game_dir);
}

}  // namespace

DoctorResult KitVersions(const std::string& game_dir) {
  std::uint16_t own[4] = {0, 0, 0, 0};
  pe_version::ParseVersionText(kit_build::Version(), own);
  const std::string own_text = "this aiconfig is " + program_version::Text(own);
  std::vector<std::string> older, newer, same;
  for (const kit_files::File& program : kit_files::kFiles) {
    if (!program.version_record) continue;
    const char* const name = program.path;
    const std::string file = any_case::PathIn(game_dir, name);
    PeVersion version;
    // A folder at the name, or a file whose version cannot be read, goes into none of the lists,
    // so it neither raises a warning nor counts as the same version.
    if (files::IsDirectory(file) || !program_version::Read(file, version)) continue;
    if (!version.found) {
      // 1.0.0 was the last version without a record.
      older.push_back(std::string(name) + " does not say its version (1.0.0 or older)");
      continue;
    }
    const int order = Compare(version.file_version, own);
    const std::string described =
        std::string(name) + " is " + program_version::Text(version.file_version);
    (order < 0 ? older : order > 0 ? newer : same).push_back(described);
  }
  if (older.empty() && newer.empty()) {
    // No program of the kit: the checks of the files themselves say so.
    if (same.empty()) return DoctorResult();
    std::string message;
    for (const std::string& s : same) message += (message.empty() ? "" : ", ") + s;
    return Result(Verdict::kOk, message + ", as this aiconfig");
  }
  std::string message;
  // Matching files come last but are still named, so the player sees which part of a mixed folder
  // is already right.
  for (const auto* list : {&older, &newer, &same}) {
    for (const std::string& s : *list) message += (message.empty() ? "" : ", ") + s;
  }
  message += "; " + own_text + ": ";
  if (!older.empty()) {
    message += UpgradeCommand(game_dir);
    if (!newer.empty()) message += "; ";
  }
  if (!newer.empty()) {
    message += "for the newer files, use the aiconfig of their own kit";
  }
  DoctorResult result = Result(Verdict::kWarning, message);
  return result;
}

DoctorResult ProxyBuild(const std::string& game_dir) {
  DoctorResult result;
  result.name = kProxyBuildCheck;
  const std::string file = any_case::PathIn(game_dir, kit_files::PathOf(kit_files::Role::kProxy));
  // No proxy, or no file to read: the proxy's own check says so.
  if (files::ReadState(file) != files::FileState::kFile) return DoctorResult();
  std::string hash;
  const FileHashOutcome hashed = HashFile(file, program_version::kMaxRead, hash);
  // What the message says of the file's hash.
  const std::string hash_said = hashed == FileHashOutcome::kHashed ? "SHA-256 " + hash
                                : hashed == FileHashOutcome::kTooLarge
                                    ? "too large to check: larger than " +
                                          std::to_string(program_version::kMaxRead >> 20) + " MiB"
                                    : std::string("SHA-256 unreadable");
  const std::string known = kit_build::ProxySha256();
  const std::string version = kit_build::Version();
  // With no built-in hash there is nothing to compare, so the verdict keeps its default and the
  // message only reports the hash.
  if (known.empty()) {
    result.message =
        "this aiconfig was built without the kit's proxy, so it cannot tell which "
        "build Ostrel_Dll.dll is (" +
        hash_said + ")";
    return result;
  }
  // known is not empty here, so a hash left empty by a failed read cannot pass for a match.
  if (hash == known) {
    result.message = "Ostrel_Dll.dll is the proxy of this kit, version " + version;
    return result;
  }
  result.verdict = Verdict::kWarning;
  result.message = "Ostrel_Dll.dll is another build than the proxy of this kit " + version + " (" +
                   hash_said + "): an older or newer kit's, or one built elsewhere; " +
                   UpgradeCommand(game_dir);
  return result;
}
