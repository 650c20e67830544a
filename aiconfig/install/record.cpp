/*
 * Turns the kit's record into text and back, and refuses a text that names paths other than the
 * kit's own. Read finds the file in the kit's folder, hands its text to ParseRecord, which checks
 * each line by itself, and then checks every entry against the links on the disk. Write runs the
 * other way: Format makes the text and WriteText puts it in place. Reading and writing share no
 * code for the format, so a change to one side must be made to the other.
 */
#include "install/record.h"

#include <sstream>

#include "base/any_case.h"
#include "files.h"
#include "install/kit_state.h"
#include "kit/kit_files.h"

namespace kit_record {

namespace {

using kit_state::kFolder;
using kit_state::kSettings;

// Compared as a whole line, so a changed header makes every record already on a disk unreadable,
// and with it the start of a run there.
constexpr char kRecordHeader[] = "ai-control-kit record 1";

// These words are the ones ParseRecord compares with; one changed here alone gives records that
// are refused as an unknown line.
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

// Upper-case digits are refused because Has compares text exactly and FileHash gives lower case:
// such a hash would never match a file.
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
  // Runs one step past the end with a made-up '/', so that the last part is checked like the
  // others: in "Core/.." the ".." is refused at i == path.size().
  for (std::size_t i = 0; i <= path.size(); ++i) {
    const char c = i < path.size() ? path[i] : '/';
    if (c == '/') {
      if (part.empty() || part == "." || part == "..") return false;
      part.clear();
      continue;
    }
    // Without the cast, bytes above 0x7f would be negative where char is signed, and names with
    // non-ASCII letters would be refused as control characters.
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
  // Fills record as it goes, so after false it may hold the entries before the bad line. Entries
  // are appended, so the caller passes an empty record.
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
    // With no space in the line, substr takes all of it as the word, and rest is empty.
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
      if (record.entries.size() >= kMaxEntries) {
        why = "more than " + std::to_string(kMaxEntries) + " entries";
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
        // Split at the last space, since a hash list holds none while a name could: "replaced
        // Core/AIConfig.ai H1,H2" gives the path "Core/AIConfig.ai" and the hashes "H1,H2".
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
      // Find ignores letter case, so "core/aiconfig.ai" after "Core/AIConfig.ai" is a second entry
      // for the same file and is refused.
      if (record.Find(entry.path) != nullptr) {
        why = where + ": \"" + entry.path + "\" is named twice";
        return false;
      }
      std::string::size_type start = 0;
      // The <= lets an empty last piece reach IsHash, which refuses it. One hash has size 64 and
      // moves start to 65, which ends the loop; with a comma after it the size is 65, and the
      // empty piece at 65 is read and refused.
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

}  // namespace

const RecordEntry* Record::Find(const std::string& path) const {
  for (const RecordEntry& entry : entries) {
    if (any_case::SameIgnoringCase(entry.path, path)) return &entry;
  }
  return nullptr;
}

RecordEntry* Record::Find(const std::string& path) {
  // Casting the const away is allowed because this overload is called only on a Record that is not
  // const.
  return const_cast<RecordEntry*>(static_cast<const Record&>(*this).Find(path));
}

bool RecordEntry::Has(const std::string& hash) const {
  for (const std::string& held : hashes) {
    if (held == hash) return true;
  }
  return false;
}

// Checks nothing itself: an added or replaced entry needs at least one hash, or ParseRecord will
// refuse the line when it is read back.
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

// True with exists false means there is no record, whether the kit's folder is missing or only the
// file in it. Every false return gives why and leaves exists true.
bool Read(const std::string& game_dir, bool& exists, Record& record, std::string& why) {
  const std::string state = files::Join(game_dir, kFolder);
  const files::Entry folder = files::Inspect(state);
  exists = folder.exists();
  if (!folder.exists()) return true;
  if (!folder.is_folder()) {
    why = std::string(kFolder) + " is not a folder";
    return false;
  }
  if (files::Inspect(kit_state::Path(game_dir, "record")).is_link()) {
    why = std::string(kFolder) + "/record is a link, not a file of the kit's";
    return false;
  }
  const std::string path = kit_state::Path(game_dir, "record");
  const files::Entry file = files::Inspect(path);
  if (!file.exists()) {
    exists = false;
    return true;
  }
  std::string text;
  // Asks for one byte more than the limit, so that a file of exactly kMaxSize passes and a longer
  // one is noticed without reading it all.
  if (!file.is_file() || !files::ReadStart(path, kMaxSize + 1, text) || text.size() > kMaxSize) {
    why = std::string(kFolder) + "/record is not a file of the kit's";
    return false;
  }
  if (!ParseRecord(text, record, why)) {
    why = std::string(kFolder) + "/record: " + why;
    return false;
  }
  // The text alone cannot show links, so each path is looked up on the disk, in the game folder
  // and below backup/, where not even Core may be a link. One such entry refuses the whole record.
  for (const RecordEntry& entry : record.entries) {
    // A kit's file that became a link (the player's doing) is no path through one: uninstall
    // leaves it or moves it as the link.
    if (kit_state::ThroughLink(game_dir, entry.path, true, true) ||
        kit_state::ThroughLink(state, "backup/" + entry.path)) {
      why = std::string(kFolder) + "/record names \"" + entry.path +
            "\", which leads through a link outside the game folder";
      return false;
    }
  }
  return true;
}

// The temporary name is the "record.tmp" in kit_state.cpp's list of leftovers, by which the next
// run removes one that a stopped run left; the two must stay the same.
bool WriteText(const std::string& game_dir, const std::string& text) {
  const std::string path = kit_state::Path(game_dir, "record");
  return files::Replace(path, text, path + ".tmp") == files::ReplaceStep::kDone;
}

bool Write(const std::string& game_dir, const Record& record) {
  return WriteText(game_dir, Format(record));
}

}  // namespace kit_record
