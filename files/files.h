// The few file operations of the console companion. Paths are UTF-8 text throughout the program;
// on Windows they are opened by their wide names, so a folder named in any script works.
//
// Every file a game folder holds may be anything: a folder, a pipe, a device, a link to nowhere
// or to itself. Nothing is read before it is known to be a plain file, and that is found out
// without blocking, so a pipe named like a settings file never makes a command wait.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "ai_settings.h"

namespace files {

// What a path names, as far as reading it goes.
enum class FileState {
  kFile,      // a plain file that can be opened for reading
  kMissing,   // nothing of that name (or a link to nothing)
  kFolder,    // a folder
  kNotAFile,  // a pipe, a device or a socket
  kLoop,      // links that lead back to themselves
  kDenied,    // this user may not read it
  kError,     // any other failure of the system
};

// Looks at path without opening anything that could block.
FileState Inspect(const std::string& path);
// The state in a few words after the file's name: "is a folder, not a file".
const char* Describe(FileState state);
// "NAME is a folder, not a file", or "NAME does not exist".
std::string Explain(const std::string& name, FileState state);

// A plain file opened for reading: an input stream, failed when the file is no plain file or
// cannot be opened (state() says which). Seeking works, so the editor's load walk can rewind.
class InputFile : public std::istream {
 public:
  InputFile();
  ~InputFile() override;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // binary: no text-mode translation where the platform has one (Windows' CR LF).
  FileState Open(const std::string& path, bool binary);
  FileState state() const { return state_; }
  // The file's size in bytes when open, else 0.
  std::uint64_t size() const { return size_; }

 private:
  std::unique_ptr<std::streambuf> buffer_;
  FileState state_ = FileState::kMissing;
  std::uint64_t size_ = 0;
};

// The whole file's bytes; false when it cannot be opened or read.
bool ReadAll(const std::string& path, std::string& bytes);
// At most limit bytes from the start of the file; false when it cannot be opened or read.
bool ReadStart(const std::string& path, std::size_t limit, std::string& bytes);
// At most the last limit bytes of the file, and whether the file held more before them.
bool ReadEnd(const std::string& path, std::size_t limit, std::string& bytes, bool& cut);

bool Exists(const std::string& path);
bool IsDirectory(const std::string& path);

// True when a new file could be made in the folder and an existing one replaced there, judged
// from the folder's access rights alone: nothing is created.
bool IsWritableFolder(const std::string& path);

// True when an existing file may be replaced: the settings code's own test of a save.
bool IsWritableFile(const std::string& path);
// True when the file carries the read-only mark (natively: no one may write it), as opposed to
// belonging to someone else.
bool IsMarkedReadOnly(const std::string& path);

// The names in a folder (without "." and ".."), at most limit of them; false when it cannot be
// listed.
bool ListFolder(const std::string& folder, std::size_t limit, std::vector<std::string>& names);
// Seconds since the file was last written, or -1 when that cannot be told.
long long SecondsSinceWritten(const std::string& path);

// SaveSettingsFile on the file at path, however it is named. On Windows the settings code takes a
// single-byte name, so the save runs in the file's folder with a name the system can map back.
// On failure, failure tells why (the settings code's own reason, or this function's).
bool SaveSettings(const std::string& path, SaveFailure& failure);

// Why the file cannot be opened for reading: the system's error number (errno, or GetLastError
// on Windows), 0 when it opens now.
unsigned long ReadError(const std::string& path);
// The system's words for an error number: strerror natively; FormatMessageW's text followed by
// the number on Windows ("Access denied (error 5)").
std::string ErrorText(unsigned long error);

// Standard input as a file: "-" and, natively, a name for standard input (/dev/stdin) that is no
// plain file. A pipe cannot rewind, as the editor's load walk does, so its bytes are copied into
// a temporary file (gone when the program ends), at most kStandardInputLimit of them; from then on
// the name kStandardInputName opens that copy.
bool IsStandardInput(const std::string& path);
constexpr std::uint64_t kStandardInputLimit = 256u << 20;
extern const char* const kStandardInputName;  // "<stdin>"
// False, with why in problem, when the copy could not be made.
bool SpoolStandardInput(std::string& problem);
// The copy's own name (platform code), empty with why in problem when it could not be made.
std::string CopyStandardInput(std::string& problem);
// The name to open for a path: the copy's for kStandardInputName once it is made, else path.
const std::string& Resolved(const std::string& path);

// The absolute path of path, links resolved where the system does so (natively, for a path that
// exists); empty when it cannot be told.
std::string FullPath(const std::string& path);

// path joined with a relative name by the platform's separator ('/' works on both).
std::string Join(const std::string& folder, const std::string& name);
// The folder part of a path ("." when it has none).
std::string FolderOf(const std::string& path);

}  // namespace files
