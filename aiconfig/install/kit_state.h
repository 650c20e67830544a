// The kit's own folder in a game folder, GAME_DIR/.ai-control-kit, shared by install and
// uninstall: its names, its lock, what a stopped run leaves in it, the checks that keep a recorded
// path inside the game folder, and the SHA-256 by which a run tells the kit's files (the record
// itself: record.h).
#pragma once

#include <string>
#include <vector>

#include "files.h"
#include "install/record.h"

namespace kit_state {

constexpr char kFolder[] = ".ai-control-kit";
// Where uninstall --force moves a kit's file the player has changed, below the game folder.
constexpr char kKeptFolder[] = "ai-control-kit-kept";
// The player's settings; the kit's go beside them as this name with ".new".
constexpr char kSettings[] = "Core/AIConfig.ai";
// The running aiconfig.exe of the game folder, moved here when the temporary folder lies on
// another disk; a leftover once a run holds the lock.
constexpr char kAsideName[] = "aiconfig-replaced.exe";

// The SHA-256 of a file in the game folder that a run must judge (the kit's, or the player's?):
// a file another program holds is waited for (files::HeldOpen) and read again. A file that still
// cannot be read gives "" and why (in use, or the system's reason), for a refusal: an unread file
// is never taken for one the player changed. "" without why when nothing (or no file) is there.
std::string JudgedHash(const std::string& path, std::string& why);

// A name below the kept folder for the player's file at relative: relative itself, or with ".2",
// ".3" ... when that is taken; "" when a thousand are.
std::string KeptName(const std::string& game_dir, const std::string& relative);

// GAME_DIR/.ai-control-kit/RELATIVE.
std::string Path(const std::string& game_dir, const std::string& relative);

// True when some part of relative below base is a link (the exceptions: when core_may_link, the
// game's Core folder may be a link to a folder; when last_may_link, the last part itself may be a
// link, which is then moved or left as the link, never followed).
bool ThroughLink(const std::string& base, const std::string& relative, bool core_may_link = false,
                 bool last_may_link = false);

// The SHA-256 of a file in lower-case hex, "" when it cannot be read or is past 256 MiB (larger
// than any file of the kit by far).
std::string FileHash(const std::string& path);

// "folder/name", or name alone when folder is empty; and the folder part of such a path ("" for a
// plain name).
std::string Relative(const std::string& folder, const std::string& name);
std::string FolderPart(const std::string& relative);

// Makes every missing folder of relative (a folder path, '/' between parts) below base; false when
// one cannot be made or a part is no folder. made, when given, gets each folder it made, the
// outermost first, for RemoveMadeFolders.
bool MakeFolders(const std::string& base, const std::string& relative,
                 std::vector<std::string>* made = nullptr);
// Removes the folders MakeFolders made that are still empty, the innermost first: what a move
// that then failed would leave behind. A folder that holds anything stays.
void RemoveMadeFolders(const std::vector<std::string>& made);

// Removes what a stopped run may have left in the kit's folder: its leftover files (files only)
// and the empty folders below backup/. Run with the lock held, before the work.
void RemoveLeftovers(const std::string& game_dir);

// What the kit's folder holds besides the lock, "" when nothing (or it cannot be listed).
std::string OtherFiles(const std::string& game_dir);

// The game folder's lock, held for the whole of one run, and the kit's folder it lies in: made
// for the lock when missing, and removed at the end when the run left nothing else in it.
class RunGuard {
 public:
  explicit RunGuard(const std::string& game_dir);
  RunGuard(const RunGuard&) = delete;
  RunGuard& operator=(const RunGuard&) = delete;
  ~RunGuard();

  // The start of a run: the lock taken (not for a dry run, which changes nothing), what a stopped
  // run left removed, the record read. 0, or the status after saying why (a refusal).
  int Start(const char* command, bool dry_run, bool& have_record, kit_record::Record& record);

 private:
  // Takes the lock: 0 when held, else the status after saying why (exit 2: another run holds it,
  // or the folder may not be written).
  int Take(const char* command);

  std::string game_;
  std::string state_;
  files::Lock lock_;
  bool held_ = false;
};

}  // namespace kit_state
