// The file operations of `install` and `uninstall`, one thin seam over the two systems. Paths are
// UTF-8 text with '/' between parts (Windows takes it too). None of them follows a link: a link
// is reported as one and never opened, moved through or removed through.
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

// The last system error in words ("permission denied"), for messages.
std::string LastError();

}  // namespace install_files
