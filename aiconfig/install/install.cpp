#include "install/install.h"

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <vector>

#include "base/any_case.h"
#include "files.h"
#include "kit/kit_build.h"
#include "kit/sha256.h"
#include "output/shell_quote.h"
#include "pe_file.h"
#include "pe_version.h"
#include "platform/virtual_store.h"

const char* const kKitFiles[5] = {"aiconfig_editor.exe", "Ostrel_Dll.dll", "aiconfig.exe",
                                  "Core/AIDefaultConfig.ai", "Core/AIConfig.ai"};

namespace {

constexpr char kStateFolder[] = ".ai-control-kit";

// Who may write any folder, in this system's word.
#ifdef _WIN32
#define KIT_ADMINISTRATOR "administrator"
#else
#define KIT_ADMINISTRATOR "root"
#endif
constexpr char kKeptFolder[] = "ai-control-kit-kept";
constexpr char kRecordHeader[] = "ai-control-kit record 1";
constexpr char kSettings[] = "Core/AIConfig.ai";
// The files of the kit's own folder besides the record and backup/: the lock of the run that
// holds the folder, the copy on its way into place, the record on its way into place, and the
// running aiconfig.exe of the game folder moved out of the way when the temporary folder lies on
// another disk. All but the lock are leftovers once a run holds the lock.
constexpr char kLockName[] = "lock";
constexpr const char* kLeftovers[] = {"incoming", "record.tmp", "aiconfig-replaced.exe"};
constexpr char kAsideName[] = "aiconfig-replaced.exe";
// The kit's programs are well under a megabyte; one past this has no version to read.
constexpr std::size_t kMaxProgramRead = 16 * 1024 * 1024;
// Larger than any file of the kit by far; a file past it is no kit file.
constexpr unsigned long long kMaxHashed = 256ull * 1024 * 1024;
// A record names a handful of files; one much longer is not the kit's.
constexpr std::size_t kMaxRecordSize = 64 * 1024;
constexpr std::size_t kMaxRecordEntries = 64;
constexpr std::size_t kMaxHashesPerEntry = 256;

enum class Kind { kFolder, kAdded, kReplaced };

struct RecordEntry {
  Kind kind = Kind::kAdded;
  std::string path;                 // relative to the game folder, '/' between parts
  std::vector<std::string> hashes;  // every SHA-256 the kit has put there
};

struct Record {
  std::string version;
  bool complete = false;
  std::vector<RecordEntry> entries;

  RecordEntry* Find(const std::string& path) {
    for (RecordEntry& entry : entries) {
      if (any_case::SameIgnoringCase(entry.path, path)) return &entry;
    }
    return nullptr;
  }
};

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
  for (const char* name : kKitFiles) {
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

// No part of path below base may be a link: the record could otherwise lead a removal or a move
// out of the folder. The one exception, when core_may_link: the game's Core folder may be a link
// to a folder (the player put it elsewhere, and the game follows it too); never the file itself.
bool ThroughLink(const std::string& base, const std::string& relative, bool core_may_link = false) {
  std::string path = base;
  std::string::size_type start = 0;
  while (start < relative.size()) {
    std::string::size_type slash = relative.find('/', start);
    if (slash == std::string::npos) slash = relative.size();
    const std::string part = relative.substr(start, slash - start);
    path = files::Join(path, part);
    if (files::Inspect(path).is_link()) {
      const bool core = core_may_link && start == 0 && slash < relative.size() &&
                        any_case::SameIgnoringCase(part, "Core") &&
                        files::InspectFollowing(path).is_folder();
      if (!core) return true;
    }
    start = slash + 1;
  }
  return false;
}

bool Contains(const std::vector<std::string>& list, const std::string& value) {
  for (const std::string& item : list) {
    if (item == value) return true;
  }
  return false;
}

std::string Hash(const std::string& path) { return FileSha256(path, kMaxHashed); }

int Refuse(const std::string& command, const std::string& message) {
  std::cerr << "aiconfig: " << command << ": " << message << "; nothing was changed" << std::endl;
  return 2;
}

// The test hook: AICONFIG_STOP_AFTER_STEP=N ends the process at once after step N, as a power cut
// or a killed run would.
void MaybeStop(int step) {
  const char* stop = std::getenv("AICONFIG_STOP_AFTER_STEP");
  if (stop != nullptr && std::atoi(stop) == step) {
    std::cout.flush();
    std::_Exit(9);
  }
}

std::string StatePath(const std::string& game_dir, const std::string& relative) {
  return files::Join(files::Join(game_dir, kStateFolder), relative);
}

// Makes every missing folder of relative (a folder path) below base.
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

std::string FolderPart(const std::string& relative) {
  const std::string::size_type slash = relative.rfind('/');
  return slash == std::string::npos ? std::string() : relative.substr(0, slash);
}

bool ReadRecord(const std::string& game_dir, bool& exists, Record& record, std::string& why) {
  const std::string state = files::Join(game_dir, kStateFolder);
  const files::Entry folder = files::Inspect(state);
  exists = folder.exists();
  if (!folder.exists()) return true;
  if (!folder.is_folder()) {
    why = std::string(kStateFolder) + " is not a folder";
    return false;
  }
  if (files::Inspect(StatePath(game_dir, "record")).is_link()) {
    why = std::string(kStateFolder) + "/record is a link, not a file of the kit's";
    return false;
  }
  const std::string path = StatePath(game_dir, "record");
  const files::Entry file = files::Inspect(path);
  if (!file.exists()) {
    exists = false;
    return true;
  }
  std::string text;
  if (!file.is_file() || !files::ReadStart(path, kMaxRecordSize + 1, text) ||
      text.size() > kMaxRecordSize) {
    why = std::string(kStateFolder) + "/record is not a file of the kit's";
    return false;
  }
  if (!ParseRecord(text, record, why)) {
    why = std::string(kStateFolder) + "/record: " + why;
    return false;
  }
  for (const RecordEntry& entry : record.entries) {
    if (ThroughLink(game_dir, entry.path, true) || ThroughLink(state, "backup/" + entry.path)) {
      why = std::string(kStateFolder) + "/record names \"" + entry.path +
            "\", which leads through a link outside the game folder";
      return false;
    }
  }
  return true;
}

}  // namespace

RecordedInstall ReadRecordedInstall(const std::string& game_dir) {
  bool exists = false;
  Record record;
  std::string why;
  if (!ReadRecord(game_dir, exists, record, why)) return RecordedInstall::kNotTheKits;
  if (!exists) return RecordedInstall::kNone;
  return record.complete ? RecordedInstall::kInstalled : RecordedInstall::kStopped;
}

namespace {

// One file of the install.
struct Step {
  std::string source;    // in the kit's folder
  std::string relative;  // in the game folder, with its real letter case
  std::string hash;      // of the kit's file
  enum { kAdd, kReplace, kUpdate } action = kAdd;
  bool beside = false;  // the kit's settings beside the player's
};

std::string Relative(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

// "1.1.0" for 1.1.0.0, the build number only when it is set.
std::string Shown(const std::uint16_t (&v)[4]) {
  std::string text = std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]);
  if (v[3] != 0) text += "." + std::to_string(v[3]);
  return text;
}

// The version of the kit in the folder from, read from its programs' version records (the kit
// being installed, which need not be the running program's).
std::string KitVersion(const std::string& from) {
  for (const char* name : {"aiconfig.exe", "aiconfig_editor.exe"}) {
    std::string bytes;
    if (!files::ReadStart(files::Join(from, name), kMaxProgramRead, bytes)) continue;
    const PeVersion version =
        pe_version::Read(PeFile(std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
    if (version.found) return Shown(version.file_version);
  }
  return std::string();
}

// The kit's version in a message.
std::string Described(const std::string& version) {
  return version.empty() ? "a kit without a version record" : version;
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

// Removes what a stopped run may have left in the kit's folder: its leftover files (files only)
// and the empty folders below backup/. Run with the lock held, before the work.
void RemoveLeftovers(const std::string& game) {
  for (const char* name : kLeftovers) {
    const std::string path = StatePath(game, name);
    if (files::Inspect(path).is_file()) files::RemoveFile(path);
  }
  const std::string backup = StatePath(game, "backup");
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
std::string OtherStateFiles(const std::string& game) {
  std::vector<std::string> names;
  std::string others;
  if (!files::ListFolder(files::Join(game, kStateFolder), kMaxRecordEntries, names)) return others;
  for (const std::string& name : names) {
    if (name == kLockName) continue;
    others += (others.empty() ? "" : ", ") + name;
  }
  return others;
}

// The game folder's lock, held for the whole of one run, and the kit's folder it lies in: made
// for the lock when missing, and removed at the end when the run left nothing else in it.
class RunGuard {
 public:
  explicit RunGuard(const std::string& game)
      : game_(game), state_(files::Join(game, kStateFolder)) {}
  RunGuard(const RunGuard&) = delete;
  RunGuard& operator=(const RunGuard&) = delete;
  ~RunGuard() {
    if (!held_) return;
    lock_.Release();
    files::RemoveEmptyFolder(state_);
  }

  // Takes the lock: 0 when held, else the status after saying why (exit 2: another run holds it,
  // or the folder may not be written).
  int Take(const char* command) {
    const std::string lock_path = StatePath(game_, kLockName);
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
        const std::string why = files::LastError();
        if (files::Inspect(state_).is_folder()) continue;
        return Refuse(command, "cannot make " + state_ + ": " + why + kRunAsOwner);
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
        case files::Lock::kFailed:
          break;
      }
      const std::string why = files::LastError();
      if (!files::Inspect(state_).exists()) continue;
      return Refuse(command, "cannot write " + lock_path + ": " + why + kRunAsOwner);
    }
    return Refuse(command, "cannot make " + state_ + ": another run keeps removing it");
  }

 private:
  static constexpr const char* kRunAsOwner =
      ": run aiconfig as the user who owns the game folder, or as " KIT_ADMINISTRATOR;
  std::string game_;
  std::string state_;
  files::Lock lock_;
  bool held_ = false;
};

}  // namespace

int InstallKit(const InstallOptions& options, std::ostream& out) {
  const std::string& game = options.game_dir;
  const char* const kCommand = "install";
  if (!files::InspectFollowing(game).is_folder()) {
    return Refuse(kCommand, game + " is not a folder");
  }
  const std::string from = options.from.empty() ? files::ProgramFolder() : options.from;
  for (const char* name : kKitFiles) {
    if (!files::Inspect(files::Join(from, name)).is_file()) {
      return Refuse(kCommand, from + " lacks " + name +
                                  ": give --from the folder of the unpacked kit (it holds "
                                  "aiconfig_editor.exe, Ostrel_Dll.dll, aiconfig.exe and Core)");
    }
  }
  if (files::SameEntry(from, game)) {
    return Refuse(kCommand, "the kit's folder " + from +
                                " is the game folder: unpack the kit in a folder of its own and "
                                "run its aiconfig, or give --from that folder");
  }
  if (!options.force && !any_case::FindInFolder(game, "VAVIra.dll").found()) {
    return Refuse(kCommand, game +
                                " holds no VAVIra.dll, so it is not the game's folder; give the "
                                "folder that holds the game's VAVIra.dll (--force installs all "
                                "the same)");
  }
  const std::string problem = virtual_store::ProtectedFolderProblem(game);
  if (!problem.empty()) return Refuse(kCommand, game + ": " + problem);
  // One run at a time, from before the record is read until the run ends; a dry run changes
  // nothing and takes no lock.
  RunGuard guard(game);
  if (!options.dry_run) {
    const int refused = guard.Take(kCommand);
    if (refused != 0) return refused;
    RemoveLeftovers(game);
  }
  bool have_record = false;
  Record record;
  std::string why;
  if (!ReadRecord(game, have_record, record, why)) return Refuse(kCommand, why);
  if (have_record && !record.complete) {
    return Refuse(kCommand, "an earlier install into " + game + " stopped partway: first run " +
                                shell_quote::Command("uninstall", game) + ", then install again");
  }
  const std::string earlier_record = have_record ? Format(record) : std::string();
  const files::Entry state_folder = files::Inspect(files::Join(game, kStateFolder));
  if (state_folder.exists() && !state_folder.is_folder()) {
    return Refuse(kCommand, files::Join(game, kStateFolder) + " is not a folder");
  }

  // The game's Core folder in whatever letter case it has; a link to a folder is that folder.
  const any_case::Found core = any_case::FindInFolder(game, "Core");
  const std::string core_name = core.found() ? core.name : "Core";
  const std::string core_path = files::Join(game, core_name);
  const files::Entry core_self = files::Inspect(core_path);
  if (core_self.exists() && !files::InspectFollowing(core_path).is_folder()) {
    return Refuse(kCommand, core_path + " is not a folder" +
                                (core_self.is_link() ? " (a link that leads to none)" : ""));
  }
  const bool make_core = !core_self.exists();
  const std::string version = KitVersion(from);

  std::vector<Step> steps;
  for (const char* name : kKitFiles) {
    Step step;
    step.source = files::Join(from, name);
    step.hash = Hash(step.source);
    if (step.hash.empty()) return Refuse(kCommand, step.source + " cannot be read");
    const std::string kit_name = name;
    const bool in_core = kit_name.compare(0, 5, "Core/") == 0;
    const std::string folder = in_core ? core_name : std::string();
    std::string file_name = in_core ? kit_name.substr(5) : kit_name;
    const std::string folder_path = folder.empty() ? game : files::Join(game, folder);
    any_case::Found found = any_case::FindInFolder(folder_path, file_name);
    if (kit_name == kSettings && found.found()) {
      // The player's settings stay; the kit's go beside them when they differ.
      const std::string settings = files::Join(folder_path, found.name);
      if (!files::Inspect(settings).is_file()) {
        return Refuse(kCommand, settings + " is not a file");
      }
      if (Hash(settings) == step.hash) continue;
      file_name = found.name + ".new";
      found = any_case::FindInFolder(folder_path, file_name);
      step.beside = true;
    }
    step.relative = Relative(folder, found.found() ? found.name : file_name);
    const std::string target = files::Join(game, step.relative);
    const files::Entry entry = files::Inspect(target);
    RecordEntry* recorded = record.Find(step.relative);
    if (entry.exists() && !entry.is_file()) {
      return Refuse(kCommand, target + " is a folder or a link, not a file: move it away first");
    }
    const std::string current = entry.exists() ? Hash(target) : std::string();
    if (entry.exists() && current == step.hash) continue;  // already this kit's file
    if (recorded != nullptr) {
      if (entry.exists() && !Contains(recorded->hashes, current)) {
        return Refuse(kCommand, target +
                                    " was changed since the kit installed it: move it away "
                                    "first, or keep it in " +
                                    kKeptFolder + " and run " +
                                    shell_quote::Command("uninstall --force", game));
      }
      step.action = Step::kUpdate;
    } else {
      step.action = entry.exists() ? Step::kReplace : Step::kAdd;
      if (entry.exists() &&
          ThroughLink(files::Join(game, kStateFolder), "backup/" + step.relative)) {
        return Refuse(kCommand, StatePath(game, "backup") + " leads through a link elsewhere");
      }
      if (entry.exists() && files::Inspect(StatePath(game, "backup/" + step.relative)).exists()) {
        return Refuse(kCommand, StatePath(game, "backup/" + step.relative) +
                                    " is in the way of the backup of " + step.relative);
      }
    }
    // The running aiconfig's own file is moved aside, not refused.
    if (entry.exists() && !files::IsRunningProgram(target) && files::HeldOpen(target)) {
      return Refuse(kCommand, target +
                                  " is in use by a running program: close the game and the "
                                  "editor first");
    }
    steps.push_back(step);
  }
  for (const std::string& folder :
       {game, files::Join(game, core_name), files::Join(game, kStateFolder)}) {
    if (files::Inspect(folder).exists() && !files::IsWritableFolder(folder)) {
      return Refuse(kCommand, folder +
                                  " may not be written by this user: run aiconfig as the "
                                  "user who owns the game folder, or as " KIT_ADMINISTRATOR);
    }
  }

  const char* const kVerb[] = {"added   ", "replaced", "upgraded"};
  if (steps.empty() && !make_core) {
    out << "aiconfig: " << game << " holds this kit's files already ("
        << (version.empty() ? Described(version) : "version " + version) << "): nothing to do"
        << std::endl;
    return 0;
  }
  if (options.dry_run) {
    if (make_core) out << "made     " << core_name << "/\n";
    for (const Step& step : steps) out << kVerb[step.action] << " " << step.relative << "\n";
    out << "aiconfig: dry run: nothing was changed" << std::endl;
    return 0;
  }

  // The plan goes into the record before the first change.
  record.version = version.empty() ? "unknown" : version;
  record.complete = false;
  if (make_core && record.Find(core_name) == nullptr) {
    record.entries.push_back({Kind::kFolder, core_name, {}});
  }
  for (const Step& step : steps) {
    RecordEntry* recorded = record.Find(step.relative);
    if (recorded == nullptr) {
      record.entries.push_back(
          {step.action == Step::kReplace ? Kind::kReplaced : Kind::kAdded, step.relative, {}});
      recorded = &record.entries.back();
    }
    if (!Contains(recorded->hashes, step.hash)) recorded->hashes.push_back(step.hash);
  }
  const std::string state = files::Join(game, kStateFolder);
  const std::string record_path = StatePath(game, "record");
  const std::string incoming = StatePath(game, "incoming");
  int step_number = 0;
  bool changed = false;  // whether anything of the game folder has changed yet
  auto fail = [&](const std::string& what) {
    const std::string why = files::LastError();
    if (!changed) {
      // Stopped by the very first change (a read-only folder): a refusal, the record as before.
      files::RemoveFile(incoming);
      if (earlier_record.empty()) {
        files::RemoveFile(record_path);
      } else {
        files::Replace(record_path, earlier_record, record_path + ".tmp");
      }
      RemoveLeftovers(game);
      return Refuse(kCommand, what + ": " + why);
    }
    std::cerr << "aiconfig: install: " << what << ": " << why
              << "; the folder is partly installed: to undo what was done, run "
              << shell_quote::Command("uninstall", game) << std::endl;
    return 3;
  };
  if (files::Replace(record_path, Format(record), record_path + ".tmp") !=
      files::ReplaceStep::kDone) {
    // Nothing of the game folder has changed yet.
    return Refuse(kCommand, "cannot write " + record_path + ": " + files::LastError());
  }
  MaybeStop(++step_number);
  // Core is made right before its first file, after the copies before it: a disk that is full
  // from the start stops the run before anything has changed.
  bool core_made = !make_core;
  int counts[3] = {0, 0, 0};
  for (const Step& step : steps) {
    const std::string target = files::Join(game, step.relative);
    if (!core_made && FolderPart(step.relative) == core_name) {
      if (!files::MakeFolder(core_path)) return fail("cannot make " + core_path);
      changed = true;
      core_made = true;
      out << "made     " << core_name << "/" << std::endl;
      MaybeStop(++step_number);
    }
    if (step.action == Step::kReplace) {
      const std::string backup = StatePath(game, "backup/" + step.relative);
      if (!MakeFolders(state, FolderPart("backup/" + step.relative)) ||
          !files::Move(target, backup)) {
        return fail("cannot move " + target + " to " + backup);
      }
      changed = true;
      MaybeStop(++step_number);
    }
    if (!files::Copy(step.source, incoming)) {
      return fail("cannot copy " + step.source + " into " + state);
    }
    if (step.action == Step::kUpdate) {
      // The kit's earlier file: the running aiconfig's own is moved aside (it cannot be
      // replaced while it runs), a read-only mark is cleared.
      if (files::IsRunningProgram(target)) {
        if (!files::MoveAside(target, StatePath(game, kAsideName))) {
          return fail("cannot move the running " + target + " aside");
        }
        changed = true;
      } else if (!files::MakeWritable(target)) {
        return fail("cannot clear the read-only mark of " + target);
      }
    }
    if (!files::Move(incoming, target)) return fail("cannot put " + target + " in place");
    changed = true;
    ++counts[step.action];
    out << kVerb[step.action] << " " << step.relative;
    if (step.action == Step::kReplace) {
      out << " (the earlier file is kept in " << kStateFolder << "/backup)";
    }
    if (step.beside) out << " (your own settings file stays as it is)";
    out << std::endl;
    MaybeStop(++step_number);
  }
  if (!core_made) {
    if (!files::MakeFolder(core_path)) return fail("cannot make " + core_path);
    out << "made     " << core_name << "/" << std::endl;
  }
  record.complete = true;
  if (files::Replace(record_path, Format(record), record_path + ".tmp") !=
      files::ReplaceStep::kDone) {
    return fail("cannot write " + record_path);
  }
  out << "aiconfig: installed " << Described(version) << " into " << game << ": " << counts[0]
      << " added, " << counts[1] << " replaced, " << counts[2] << " upgraded; to undo it, run "
      << shell_quote::Command("uninstall", game) << std::endl;
  return 0;
}

namespace {

// What uninstall does with one recorded file.
struct Undo {
  const RecordEntry* entry = nullptr;
  enum { kNothing, kRemove, kRestore, kKeep, kMoveToKept } action = kNothing;
  bool restore_after = false;  // a replaced file whose backup goes back after the move
  std::string kept;            // relative path below the kept folder
};

std::string KeptName(const std::string& game, const std::string& relative) {
  const std::string base = files::Join(files::Join(game, kKeptFolder), relative);
  if (!files::Inspect(base).exists()) return relative;
  for (int i = 2; i < 1000; ++i) {
    const std::string candidate = relative + "." + std::to_string(i);
    if (!files::Inspect(files::Join(files::Join(game, kKeptFolder), candidate)).exists()) {
      return candidate;
    }
  }
  return std::string();
}

}  // namespace

int UninstallKit(const InstallOptions& options, std::ostream& out) {
  const std::string& game = options.game_dir;
  const char* const kCommand = "uninstall";
  if (!files::InspectFollowing(game).is_folder()) {
    return Refuse(kCommand, game + " is not a folder");
  }
  const std::string state = files::Join(game, kStateFolder);
  const std::string nothing_to_undo = "no install is recorded in " + game + " (no " + kStateFolder +
                                      "/record): there is nothing to undo";
  if (!files::Inspect(state).exists()) return Refuse(kCommand, nothing_to_undo);
  RunGuard guard(game);
  if (!options.dry_run) {
    const int refused = guard.Take(kCommand);
    if (refused != 0) return refused;
    RemoveLeftovers(game);
  }
  bool have_record = false;
  Record record;
  std::string why;
  if (!ReadRecord(game, have_record, record, why)) return Refuse(kCommand, why);
  if (!have_record) {
    // A run stopped before its record was in place changed nothing else: what it left goes.
    const std::string others = OtherStateFiles(game);
    if (options.dry_run || !others.empty()) {
      return Refuse(kCommand,
                    nothing_to_undo + (others.empty() ? std::string()
                                                      : "; " + state + " holds " + others +
                                                            ", which are not the kit's"));
    }
    out << "removed  " << kStateFolder << "/ (left by a run that was stopped before it changed "
        << "anything)" << std::endl;
    out << "aiconfig: uninstalled from " << game << ": nothing else was installed" << std::endl;
    return 0;
  }
  std::vector<Undo> undos;
  for (auto it = record.entries.rbegin(); it != record.entries.rend(); ++it) {
    const RecordEntry& entry = *it;
    Undo undo;
    undo.entry = &entry;
    if (entry.kind == Kind::kFolder) {
      undos.push_back(undo);
      continue;
    }
    const std::string target = files::Join(game, entry.path);
    const files::Entry now = files::Inspect(target);
    const bool backup = entry.kind == Kind::kReplaced &&
                        files::Inspect(StatePath(game, "backup/" + entry.path)).is_file();
    const bool kits = now.is_file() && Contains(entry.hashes, Hash(target));
    if (!now.exists()) {
      if (backup) undo.action = Undo::kRestore;
    } else if (kits) {
      undo.action = Undo::kRemove;
      undo.restore_after = backup;
    } else if (entry.kind == Kind::kReplaced && !backup) {
      undo.action = Undo::kNothing;  // the step never ran: this is the file from before
    } else if (!options.force) {
      if (backup) {
        return Refuse(kCommand, target +
                                    " was changed since the install, and the file from before "
                                    "it lies in " +
                                    kStateFolder + "/backup: --force moves yours to " +
                                    kKeptFolder + "/ and puts that one back");
      }
      undo.action = Undo::kKeep;
    } else {
      undo.action = Undo::kMoveToKept;
      undo.restore_after = backup;
    }
    // The running aiconfig's own file is moved aside, not refused.
    if ((undo.action == Undo::kRemove || undo.action == Undo::kMoveToKept) &&
        !files::IsRunningProgram(target) && files::HeldOpen(target)) {
      return Refuse(kCommand, target +
                                  " is in use by a running program: close the game and the "
                                  "editor first");
    }
    undos.push_back(undo);
  }
  if (!files::IsWritableFolder(game)) {
    return Refuse(kCommand, game +
                                " may not be written by this user: run aiconfig as the user "
                                "who owns the game folder, or as " KIT_ADMINISTRATOR);
  }
  if (ThroughLink(game, kKeptFolder)) {
    return Refuse(kCommand, files::Join(game, kKeptFolder) + " is a link: move it away first");
  }

  bool changed = false;  // whether anything has changed yet
  auto fail = [&](const std::string& what) {
    const std::string why = files::LastError();
    // Stopped by the very first change (a read-only folder): a refusal.
    if (!changed) return Refuse(kCommand, what + ": " + why);
    std::cerr << "aiconfig: uninstall: " << what << ": " << why
              << "; the rest is still recorded: once the cause is gone, run "
              << shell_quote::Command("uninstall", game) << std::endl;
    return 3;
  };
  const std::string record_path = StatePath(game, "record");
  int removed = 0, restored = 0, kept = 0;
  for (Undo& undo : undos) {
    const RecordEntry& entry = *undo.entry;
    const std::string target = files::Join(game, entry.path);
    const std::string backup = StatePath(game, "backup/" + entry.path);
    if (entry.kind == Kind::kFolder) {
      const files::Entry now = files::Inspect(target);
      if (now.is_folder()) {
        if (options.dry_run) {
          out << "removed  " << entry.path << "/ (once nothing else is left in it)" << std::endl;
        } else if (files::RemoveEmptyFolder(target)) {
          changed = true;
          out << "removed  " << entry.path << "/" << std::endl;
        } else {
          out << "kept     " << entry.path << "/ (it holds files that are not the kit's)"
              << std::endl;
        }
      }
    } else if (undo.action == Undo::kKeep) {
      ++kept;
      out << "kept     " << entry.path
          << " (changed since the install: your own now; --force moves it to " << kKeptFolder
          << "/)" << std::endl;
    } else if (undo.action == Undo::kMoveToKept) {
      undo.kept = KeptName(game, entry.path);
      const std::string kept_path = files::Join(files::Join(game, kKeptFolder), undo.kept);
      if (!options.dry_run) {
        if (undo.kept.empty() ||
            !MakeFolders(game, FolderPart(std::string(kKeptFolder) + "/" + undo.kept)) ||
            !files::Move(target, kept_path)) {
          return fail("cannot move " + target + " to " + kept_path);
        }
        changed = true;
      }
      ++kept;
      out << "moved    " << entry.path << " to " << kKeptFolder << "/" << undo.kept
          << " (changed since the install)" << std::endl;
    } else if (undo.action == Undo::kRemove) {
      if (!options.dry_run) {
        // The running aiconfig's own file is moved out of the folder (it cannot be removed
        // while it runs); a read-only mark on the kit's copy is cleared first.
        if (files::IsRunningProgram(target)) {
          if (!files::MoveAside(target, StatePath(game, kAsideName))) {
            return fail("cannot move the running " + target + " aside");
          }
        } else if (!files::MakeWritable(target) || !files::RemoveFile(target)) {
          return fail("cannot remove " + target);
        }
        changed = true;
      }
      if (!undo.restore_after) {
        ++removed;
        out << "removed  " << entry.path << std::endl;
      }
    }
    if (undo.action == Undo::kRestore || undo.restore_after) {
      if (!options.dry_run) {
        if (!files::Move(backup, target)) {
          return fail("cannot put " + backup + " back as " + target);
        }
        changed = true;
      }
      ++restored;
      out << "restored " << entry.path << " (the file from before the install)" << std::endl;
    }
    if (!options.dry_run) {
      // Done with this entry, always the last one left (the walk runs backwards): a run stopped
      // from here on does not redo it.
      record.entries.pop_back();
      if (files::Replace(record_path, Format(record), record_path + ".tmp") !=
          files::ReplaceStep::kDone) {
        return fail("cannot write " + record_path);
      }
    }
  }
  if (options.dry_run) {
    out << "aiconfig: dry run: nothing was changed" << std::endl;
    return 0;
  }
  // The kit's own folder: its record, then whatever a stopped run left (a run stopped from here
  // on leaves no record, and the next one removes the rest).
  files::RemoveFile(record_path);
  RemoveLeftovers(game);
  const std::string others = OtherStateFiles(game);
  if (!others.empty()) {
    out << "kept     " << kStateFolder << "/ (it holds " << others << ", which are not the kit's)"
        << std::endl;
  }
  out << "aiconfig: uninstalled from " << game << ": " << removed << " removed, " << restored
      << " restored, " << kept << " kept" << std::endl;
  return 0;
}
