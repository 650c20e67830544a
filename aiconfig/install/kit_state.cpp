#include "install/kit_state.h"

#include <vector>

#include "base/any_case.h"
#include "kit/sha256.h"
#include "output/refusal.h"
#include "output/shell_quote.h"

namespace kit_state {

namespace {

using refusal::Because;
using refusal::InUse;
using refusal::Refuse;

// Larger than any file of the kit by far; a file past it is no kit file.
constexpr unsigned long long kMaxHashed = 256ull * 1024 * 1024;
// The files of the kit's own folder besides the record and backup/: the lock of the run that
// holds the folder, the copy on its way into place, the record on its way into place, and the
// running aiconfig.exe moved out of the way. All but the lock are leftovers once a run holds the
// lock.
constexpr char kLockName[] = "lock";
// What a lock file takes of a disk: one block of the file system.
constexpr unsigned long long kLockRoom = 4096;
constexpr const char* kLeftovers[] = {"incoming", "record.tmp", kAsideName};

// The other run's line from the lock file, made safe to print.
std::string Printable(const std::string& text) {
  std::string shown;
  for (char c : text) {
    if (c == '\n' || c == '\r') break;
    shown += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
  }
  return shown;
}

}  // namespace

std::string JudgedHash(const std::string& path, std::string& why) {
  std::string hash = FileHash(path);
  if (!hash.empty() || !files::Inspect(path).is_file()) return hash;
  // Held by another program without sharing its reading (a backup or sync program): waited
  // out as every change is, then read again.
  if (files::HeldOpen(path)) {
    why = InUse(path);
    return std::string();
  }
  hash = FileHash(path);
  if (!hash.empty() || !files::Inspect(path).is_file()) return hash;
  const unsigned long error = files::ReadError(path);
  why = files::HeldOpen(path) ? InUse(path)
        : error != 0          ? path + " cannot be read" + Because(error, path)
                              : path + " cannot be read (larger than any file of the kit's)";
  return std::string();
}

std::string KeptName(const std::string& game, const std::string& relative) {
  const std::string kept = files::Join(game, kKeptFolder);
  if (!files::Inspect(files::Join(kept, relative)).exists()) return relative;
  for (int i = 2; i < 1000; ++i) {
    const std::string candidate = relative + "." + std::to_string(i);
    if (!files::Inspect(files::Join(kept, candidate)).exists()) return candidate;
  }
  return std::string();
}

std::string Path(const std::string& game_dir, const std::string& relative) {
  return files::Join(files::Join(game_dir, kFolder), relative);
}

std::string FileHash(const std::string& path) { return FileSha256(path, kMaxHashed); }

std::string Relative(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

std::string FolderPart(const std::string& relative) {
  const std::string::size_type slash = relative.rfind('/');
  return slash == std::string::npos ? std::string() : relative.substr(0, slash);
}

bool MakeFolders(const std::string& base, const std::string& relative,
                 std::vector<std::string>* made) {
  std::string path = base;
  std::string::size_type start = 0;
  while (start < relative.size()) {
    std::string::size_type slash = relative.find('/', start);
    if (slash == std::string::npos) slash = relative.size();
    path = files::Join(path, relative.substr(start, slash - start));
    const files::Entry entry = files::Inspect(path);
    if (!entry.exists()) {
      if (!files::MakeFolder(path)) return false;
      if (made != nullptr) made->push_back(path);
    }
    if (entry.exists() && !entry.is_folder()) return false;
    start = slash + 1;
  }
  return true;
}

// No part of path below base may be a link: the record could otherwise lead a removal or a move
// out of the folder. The one exception, when core_may_link: the game's Core folder may be a link
// to a folder (the player put it elsewhere, and the game follows it too); never the file itself.
bool ThroughLink(const std::string& base, const std::string& relative, bool core_may_link,
                 bool last_may_link) {
  std::string path = base;
  std::string::size_type start = 0;
  while (start < relative.size()) {
    std::string::size_type slash = relative.find('/', start);
    if (slash == std::string::npos) slash = relative.size();
    const std::string part = relative.substr(start, slash - start);
    path = files::Join(path, part);
    if (files::Inspect(path).is_link() && !(last_may_link && slash >= relative.size())) {
      const bool core = core_may_link && start == 0 && slash < relative.size() &&
                        any_case::SameIgnoringCase(part, "Core") &&
                        files::InspectFollowing(path).is_folder();
      if (!core) return true;
    }
    start = slash + 1;
  }
  return false;
}

void RemoveMadeFolders(const std::vector<std::string>& made) {
  for (auto it = made.rbegin(); it != made.rend(); ++it) files::RemoveEmptyFolder(*it);
}

// Removes what a stopped run may have left in the kit's folder: its leftover files (files only)
// and the empty folders below backup/. Run with the lock held, before the work.
void RemoveLeftovers(const std::string& game) {
  files::RemoveMovedAsideCopies();
  for (const char* name : kLeftovers) {
    const std::string path = Path(game, name);
    if (files::Inspect(path).is_file()) files::RemoveFile(path);
  }
  const std::string backup = Path(game, "backup");
  if (!files::Inspect(backup).is_folder()) return;
  std::vector<std::string> names;
  if (files::ListFolder(backup, kit_record::kMaxEntries, names)) {
    for (const std::string& name : names) {
      const std::string path = files::Join(backup, name);
      if (files::Inspect(path).is_folder()) files::RemoveEmptyFolder(path);
    }
  }
  files::RemoveEmptyFolder(backup);
}

namespace {

// What the clean-up left at a leftover's name, which it removes as a file only: a link (on Windows
// also a name that opens through to another file), a folder or a pipe, which no run makes there.
// The refusal that names it, "" when there is none.
std::string LeftoverInTheWay(const std::string& game) {
  for (const char* name : kLeftovers) {
    const std::string path = Path(game, name);
    const files::Entry entry = files::Inspect(path);
    if (!entry.exists() || entry.is_file()) continue;
    return path +
           (entry.is_link()     ? " is a link"
            : entry.is_folder() ? " is a folder"
                                : " is not a file") +
           ", not a file of the kit's: remove it, then run this again";
  }
  return std::string();
}

}  // namespace

// What the kit's folder holds besides the lock, "" when nothing (or it cannot be listed).
std::string OtherFiles(const std::string& game) {
  std::vector<std::string> names;
  std::string others;
  if (!files::ListFolder(files::Join(game, kFolder), kit_record::kMaxEntries, names)) return others;
  for (const std::string& name : names) {
    if (name == kLockName) continue;
    others += (others.empty() ? "" : ", ") + shell_quote::Shown(name);
  }
  return others;
}

RunGuard::RunGuard(const std::string& game_dir)
    : game_(game_dir), state_(files::Join(game_dir, kFolder)) {}

RunGuard::~RunGuard() {
  if (!held_) return;
  lock_.Release();
  files::RemoveEmptyFolder(state_);
}

int RunGuard::Take(const char* command) {
  const std::string lock_path = Path(game_, kLockName);
  const std::string holder =
      std::string("aiconfig ") + command + ", process " + std::to_string(files::ProcessId());
  // A run that ends removes the kit's folder when it is empty: once more when it vanished in
  // between.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const files::Entry folder = files::Inspect(state_);
    if (folder.exists() && !folder.is_folder()) {
      return Refuse(command, state_ + " is not a folder: move it away first");
    }
    if (!folder.exists() && !files::MakeFolder(state_)) {
      const unsigned long error = files::LastErrorNumber();
      if (files::Inspect(state_).is_folder()) continue;
      return Refuse(command, "cannot make " + state_ + Because(error, game_));
    }
    const bool made = !folder.exists();
    std::string other;
    switch (lock_.Take(lock_path, holder, other)) {
      case files::Lock::kTaken:
        held_ = true;
        return 0;
      case files::Lock::kHeldByAnother:
        other = Printable(other);
        return Refuse(command, "another aiconfig is changing " + game_ +
                                   (other.empty() ? std::string() : " (" + other + ")") +
                                   ": one run at a time; run this again once it has ended");
      case files::Lock::kNotALock:
        return Refuse(command, lock_path + " " + other +
                                   ", not the lock file of a run of aiconfig: remove it, then run "
                                   "this again");
      case files::Lock::kFailed:
        break;
    }
    const unsigned long error = files::LastErrorNumber();
    if (!files::Inspect(state_).exists()) continue;
    // The kit's folder made for the lock goes with it (a full disk): nothing is left behind.
    if (made) files::RemoveEmptyFolder(state_);
    return Refuse(command, "cannot write " + lock_path + Because(error, lock_path, kLockRoom));
  }
  return Refuse(command, "cannot make " + state_ + ": another run keeps removing it");
}

int RunGuard::Start(const char* command, bool dry_run, bool& have_record,
                    kit_record::Record& record) {
  if (!dry_run) {
    const int refused = Take(command);
    if (refused != 0) return refused;
    RemoveLeftovers(game_);
    const std::string in_the_way = LeftoverInTheWay(game_);
    if (!in_the_way.empty()) return Refuse(command, in_the_way);
  }
  std::string why;
  if (!kit_record::Read(game_, have_record, record, why)) return Refuse(command, why);
  return 0;
}

}  // namespace kit_state
