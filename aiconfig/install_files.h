// The file operations of `install` and `uninstall`, one thin seam over the two systems. Paths are
// UTF-8 text with '/' between parts (Windows takes it too). None of them follows a link (but
// InspectFollowing): a link is reported as one and never opened, moved through or removed
// through. Each operation that fails keeps the system's reason for LastError().
#pragma once

#include <cstdint>
#include <string>

namespace install_files {

struct Entry {
  bool exists = false;
  bool is_file = false;  // a regular file
  bool is_folder = false;
  bool is_link = false;  // a symbolic link, or on Windows any reparse point (junctions too)
};

// What is at path, without following a link.
Entry Inspect(const std::string& path);
// What is at path, following links: for the folders the player names (a game folder reached
// through a link is that folder).
Entry InspectFollowing(const std::string& path);

// True when both paths name the same existing file or folder on the same disk.
bool SameEntry(const std::string& a, const std::string& b);

bool MakeFolder(const std::string& path);
// Removes a folder only when it is empty.
bool RemoveEmptyFolder(const std::string& path);
bool RemoveFile(const std::string& path);
// Renames within one disk, replacing a file at to; the file keeps its mode, times and
// attributes.
bool Move(const std::string& from, const std::string& to);
// Copies a file's bytes, mode and modification time to a new file at to (which must not exist),
// and flushes it to the disk.
bool Copy(const std::string& from, const std::string& to);
// Writes text to path through a temporary file beside it, flushed before it replaces path.
bool WriteTextReplacing(const std::string& path, const std::string& text);

// True when a running program holds the file open so that it cannot be replaced (Windows: a
// loaded library or a file opened without sharing; elsewhere never).
bool HeldOpen(const std::string& path);

// Why installing into the folder would end half done on this system, or empty: on Windows Vista
// and later, a folder below Program Files or Windows written by a program without administrator
// rights has its data files sent to VirtualStore while programs are refused.
std::string ProtectedFolderProblem(const std::string& folder);

// The folder of the running program ("." when it cannot be told).
std::string ProgramFolder();

// Clears the read-only mark of a file the kit put in place, so that it can be replaced or removed
// (Windows; elsewhere nothing to do). False when the mark stays.
bool MakeWritable(const std::string& path);

// True when path is the file of the running program (Windows only: there a running program's
// file can be renamed but not removed or replaced; elsewhere never).
bool IsRunningProgram(const std::string& path);
// Moves the running program's own file (path) out of the way, so that the game folder ends
// without it: into the temporary folder when it lies on the same disk, else to fallback (a path
// in the kit's own folder, which the next run removes). False with the reason kept when neither
// rename works.
bool MoveAside(const std::string& path, const std::string& fallback);

// The number of this process, for naming a run in the lock.
unsigned long ProcessId();

// An exclusive lock on a game folder for the whole of one run: a lock file held open, by flock
// natively and without sharing on Windows. The system lets go of it when the process ends,
// however it ends, so a file left by a killed run is simply taken over.
class Lock {
 public:
  enum Result { kTaken, kHeldByAnother, kFailed };
  Lock() = default;
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
  ~Lock() { Release(); }

  // Takes the lock file at path (made when missing) and writes holder into it (a line that names
  // this run, at most 200 bytes). kHeldByAnother: another running process holds it, and other
  // tells which (its holder line, or empty when it has not written it yet). kFailed: the reason
  // is in LastError().
  Result Take(const std::string& path, const std::string& holder, std::string& other);
  // Removes the lock file and lets go; nothing when not held.
  void Release();

 private:
  std::string path_;
  long long handle_ = -1;  // the file descriptor, or the Windows handle's value
};

// The system's reason for the last failed call of this file (read by each call right where it
// failed, before anything else runs), in words: "No space left on device", or on Windows
// "error 112 (...)".
std::string LastError();

}  // namespace install_files
