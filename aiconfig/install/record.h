// The record of an install, GAME_DIR/.ai-control-kit/record: which paths the kit put into the game
// folder and each SHA-256 it put there, which uninstall undoes from.
//
// Its format, lines of text ending in '\n', at most 64 KiB and 64 entries:
//
//   ai-control-kit record 1                  the first line, exactly
//   version 1.1.0                            the kit's version (its programs' version record)
//   state installing|installed               installed once the run has ended
//   folder Core                              made by the install
//   added Core/AIConfig.ai HASH[,HASH...]    was not there before
//   replaced aiconfig_editor.exe HASH[,...]  was there; its earlier file is in backup/
//
// HASH is a SHA-256 in 64 lower-case hex digits, at most 256 per entry. A path is relative to the
// game folder, '/' between parts, and one of the kit's own: the files it installs
// (kit/kit_files.h), Core/AIConfig.ai.new, and for "folder" only Core; each in any letter case, and
// each path at most once. A record that breaks any of this is not the kit's: uninstall refuses it
// whole (exit 2), changing nothing. No part of a recorded path may be a link, but for the game's
// Core folder, which may be a link to a folder; nothing below .ai-control-kit may be one.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kit_record {

// A record names a handful of files; one much longer is not the kit's.
constexpr std::size_t kMaxSize = 64 * 1024;
constexpr std::size_t kMaxEntries = 64;
constexpr std::size_t kMaxHashesPerEntry = 256;

enum class Kind { kFolder, kAdded, kReplaced };

struct RecordEntry {
  Kind kind = Kind::kAdded;
  std::string path;                 // relative to the game folder, '/' between parts
  std::vector<std::string> hashes;  // every SHA-256 the kit has put there

  bool Has(const std::string& hash) const;
};

struct Record {
  std::string version;
  bool complete = false;
  std::vector<RecordEntry> entries;

  // The entry of path in any letter case, nullptr when none.
  RecordEntry* Find(const std::string& path);
  const RecordEntry* Find(const std::string& path) const;
};

// The record's text, as Read parses it.
std::string Format(const Record& record);

// Reads GAME_DIR's record. True with exists false when there is none; false with a reason (for a
// refusal) when it is not one the kit wrote: a broken line, a path that is not the kit's, a path
// through a link (only the game's Core folder may lead to a folder elsewhere), past the limits.
bool Read(const std::string& game_dir, bool& exists, Record& record, std::string& why);

// Writes the record: flushed, then renamed into place over record.tmp. False leaves the earlier
// record as it was, the reason in files::LastError().
bool Write(const std::string& game_dir, const Record& record);
bool WriteText(const std::string& game_dir, const std::string& text);

}  // namespace kit_record
