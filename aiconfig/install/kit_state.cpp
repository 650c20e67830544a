#include "install/kit_state.h"

#include <iostream>
#include <sstream>

#include "base/any_case.h"
#include "install/install.h"
#include "kit/kit_files.h"
#include "kit/sha256.h"
#include "output/advice.h"
#include "output/output.h"
#include "output/shell_quote.h"

namespace kit_state {

namespace {

// A record names a handful of files; one much longer is not the kit's.
constexpr std::size_t kMaxRecordSize = 64 * 1024;
constexpr std::size_t kMaxRecordEntries = 64;
constexpr std::size_t kMaxHashesPerEntry = 256;
// Larger than any file of the kit by far; a file past it is no kit file.
constexpr unsigned long long kMaxHashed = 256ull * 1024 * 1024;
constexpr char kRecordHeader[] = "ai-control-kit record 1";
// The files of the kit's own folder besides the record and backup/: the lock of the run that
// holds the folder, the copy on its way into place, the record on its way into place, and the
// running aiconfig.exe moved out of the way. All but the lock are leftovers once a run holds the
// lock.
constexpr char kLockName[] = "lock";
constexpr const char* kLeftovers[] = {"incoming", "record.tmp", kAsideName};

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kFolder:
      return "folder";
    case Kind::kAdded:
      return "added";
    case Kind::kReplaced:
      break;
  }
  return "replaced";
}

bool IsHash(const std::string& text) {
  if (text.size() != 64) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// A recorded path stays inside the game folder: relative, parts that are plain names, no
// separator of either system's, no drive or stream colon.
bool PlainRelative(const std::string& path) {
  if (path.empty() || path.size() > 512 || path.front() == '/' || path.back() == '/') return false;
  std::string part;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    const char c = i < path.size() ? path[i] : '/';
    if (c == '/') {
      if (part.empty() || part == "." || part == "..") return false;
      part.clear();
      continue;
    }
    if (c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
    part += c;
  }
  return true;
}

// True when path (relative to the game folder) is one the kit puts there, in any letter case: its
// files, the kit's settings beside the player's, or its Core folder.
bool IsKitPath(const std::string& path, Kind kind) {
  if (kind == Kind::kFolder) return any_case::SameIgnoringCase(path, "Core");
  for (const char* name : kit_files::InstalledPaths()) {
    if (any_case::SameIgnoringCase(path, name)) return true;
  }
  return any_case::SameIgnoringCase(path, std::string(kSettings) + ".new");
}

// Reads the record; false with a reason when it is not one the kit wrote.
bool ParseRecord(const std::string& text, Record& record, std::string& why) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kRecordHeader) {
    why = "its first line is not \"" + std::string(kRecordHeader) + "\"";
    return false;
  }
  int number = 1;
  while (std::getline(in, line)) {
    ++number;
    const std::string where = "line " + std::to_string(number);
    const std::string::size_type space = line.find(' ');
    const std::string word = line.substr(0, space);
    const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
    if (word == "version") {
      record.version = rest;
    } else if (word == "state") {
      if (rest != "installed" && rest != "installing") {
        why = where + ": unknown state \"" + rest + "\"";
        return false;
      }
      record.complete = rest == "installed";
    } else if (word == "folder" || word == "added" || word == "replaced") {
      if (record.entries.size() >= kMaxRecordEntries) {
        why = "more than " + std::to_string(kMaxRecordEntries) + " entries";
        return false;
      }
      RecordEntry entry;
      entry.kind = word == "folder"  ? Kind::kFolder
                   : word == "added" ? Kind::kAdded
                                     : Kind::kReplaced;
      std::string hashes;
      if (entry.kind == Kind::kFolder) {
        entry.path = rest;
      } else {
        const std::string::size_type last = rest.rfind(' ');
        if (last == std::string::npos) {
          why = where + ": no SHA-256 after the name";
          return false;
        }
        entry.path = rest.substr(0, last);
        hashes = rest.substr(last + 1);
      }
      if (!PlainRelative(entry.path)) {
        why = where + ": \"" + entry.path + "\" leads outside the game folder";
        return false;
      }
      if (!IsKitPath(entry.path, entry.kind)) {
        why = where + ": \"" + entry.path + "\" is not " +
              (entry.kind == Kind::kFolder ? "the kit's Core folder" : "a file of the kit's");
        return false;
      }
      if (record.Find(entry.path) != nullptr) {
        why = where + ": \"" + entry.path + "\" is named twice";
        return false;
      }
      std::string::size_type start = 0;
      while (entry.kind != Kind::kFolder && start <= hashes.size()) {
        std::string::size_type comma = hashes.find(',', start);
        if (comma == std::string::npos) comma = hashes.size();
        const std::string hash = hashes.substr(start, comma - start);
        if (!IsHash(hash) || entry.hashes.size() >= kMaxHashesPerEntry) {
          why = where + ": \"" + hash + "\" is not a SHA-256";
          return false;
        }
        entry.hashes.push_back(hash);
        start = comma + 1;
      }
      record.entries.push_back(entry);
    } else if (!line.empty()) {
      why = where + ": unknown line";
      return false;
    }
  }
  return true;
}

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

std::string Because(unsigned long error, const std::string& path) {
  const std::string advice = AdviceFor(error, path, kRunAsOwner);
  return ": " + files::ErrorText(error) + (advice.empty() ? std::string() : ": " + advice);
}

std::string BecauseOfLast(const std::string& path) {
  return Because(files::LastErrorNumber(), path);
}

std::string NotWritable(const std::string& path) {
  const unsigned long error = files::LastErrorNumber();
  if (files::CauseOf(error) == files::Cause::kNoRights) {
    return path + " may not be written by this user: " + kRunAsOwner;
  }
  return path + " cannot be written" + Because(error, path);
}

std::string Path(const std::string& game_dir, const std::string& relative) {
  return files::Join(files::Join(game_dir, kFolder), relative);
}

const RecordEntry* Record::Find(const std::string& path) const {
  for (const RecordEntry& entry : entries) {
    if (any_case::SameIgnoringCase(entry.path, path)) return &entry;
  }
  return nullptr;
}

RecordEntry* Record::Find(const std::string& path) {
  return const_cast<RecordEntry*>(static_cast<const Record&>(*this).Find(path));
}

bool RecordEntry::Has(const std::string& hash) const {
  for (const std::string& held : hashes) {
    if (held == hash) return true;
  }
  return false;
}

std::string FileHash(const std::string& path) { return FileSha256(path, kMaxHashed); }

std::string Relative(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

std::string FolderPart(const std::string& relative) {
  const std::string::size_type slash = relative.rfind('/');
  return slash == std::string::npos ? std::string() : relative.substr(0, slash);
}

bool MakeFolders(const std::string& base, const std::string& relative) {
  std::string path = base;
  std::string::size_type start = 0;
  while (start < relative.size()) {
    std::string::size_type slash = relative.find('/', start);
    if (slash == std::string::npos) slash = relative.size();
    path = files::Join(path, relative.substr(start, slash - start));
    const files::Entry entry = files::Inspect(path);
    if (!entry.exists() && !files::MakeFolder(path)) return false;
    if (entry.exists() && !entry.is_folder()) return false;
    start = slash + 1;
  }
  return true;
}

std::string Format(const Record& record) {
  std::string text = std::string(kRecordHeader) + "\nversion " + record.version + "\nstate " +
                     (record.complete ? "installed" : "installing") + "\n";
  for (const RecordEntry& entry : record.entries) {
    text += std::string(KindName(entry.kind)) + " " + entry.path;
    for (std::size_t i = 0; i < entry.hashes.size(); ++i) {
      text += (i == 0 ? " " : ",") + entry.hashes[i];
    }
    text += "\n";
  }
  return text;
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

bool Read(const std::string& game_dir, bool& exists, Record& record, std::string& why) {
  const std::string state = files::Join(game_dir, kFolder);
  const files::Entry folder = files::Inspect(state);
  exists = folder.exists();
  if (!folder.exists()) return true;
  if (!folder.is_folder()) {
    why = std::string(kFolder) + " is not a folder";
    return false;
  }
  if (files::Inspect(Path(game_dir, "record")).is_link()) {
    why = std::string(kFolder) + "/record is a link, not a file of the kit's";
    return false;
  }
  const std::string path = Path(game_dir, "record");
  const files::Entry file = files::Inspect(path);
  if (!file.exists()) {
    exists = false;
    return true;
  }
  std::string text;
  if (!file.is_file() || !files::ReadStart(path, kMaxRecordSize + 1, text) ||
      text.size() > kMaxRecordSize) {
    why = std::string(kFolder) + "/record is not a file of the kit's";
    return false;
  }
  if (!ParseRecord(text, record, why)) {
    why = std::string(kFolder) + "/record: " + why;
    return false;
  }
  for (const RecordEntry& entry : record.entries) {
    // A kit's file that became a link (the player's doing) is no path through one: uninstall
    // leaves it or moves it as the link.
    if (ThroughLink(game_dir, entry.path, true, true) ||
        ThroughLink(state, "backup/" + entry.path)) {
      why = std::string(kFolder) + "/record names \"" + entry.path +
            "\", which leads through a link outside the game folder";
      return false;
    }
  }
  return true;
}

bool WriteText(const std::string& game_dir, const std::string& text) {
  const std::string path = Path(game_dir, "record");
  return files::Replace(path, text, path + ".tmp") == files::ReplaceStep::kDone;
}

bool Write(const std::string& game_dir, const Record& record) {
  return WriteText(game_dir, Format(record));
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
  if (files::ListFolder(backup, kMaxRecordEntries, names)) {
    for (const std::string& name : names) {
      const std::string path = files::Join(backup, name);
      if (files::Inspect(path).is_folder()) files::RemoveEmptyFolder(path);
    }
  }
  files::RemoveEmptyFolder(backup);
}

// What the kit's folder holds besides the lock, "" when nothing (or it cannot be listed).
std::string OtherFiles(const std::string& game) {
  std::vector<std::string> names;
  std::string others;
  if (!files::ListFolder(files::Join(game, kFolder), kMaxRecordEntries, names)) return others;
  for (const std::string& name : names) {
    if (name == kLockName) continue;
    others += (others.empty() ? "" : ", ") + shell_quote::Shown(name);
  }
  return others;
}

int Refuse(const std::string& command, const std::string& message) {
  std::cerr << "aiconfig: " << command << ": " << output::OneLineOf(message)
            << "; nothing was changed" << std::endl;
  return 2;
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
    return Refuse(command, "cannot write " + lock_path + Because(error, lock_path));
  }
  return Refuse(command, "cannot make " + state_ + ": another run keeps removing it");
}

int RunGuard::Start(const char* command, bool dry_run, bool& have_record, Record& record) {
  if (!dry_run) {
    const int refused = Take(command);
    if (refused != 0) return refused;
    RemoveLeftovers(game_);
  }
  std::string why;
  if (!Read(game_, have_record, record, why)) return Refuse(command, why);
  return 0;
}

}  // namespace kit_state
