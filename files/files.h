// The one way the kit's programs reach the disk: the editor's save, aiconfig's reading, its
// install and uninstall, and the game search all go through this header. Each system's code is in
// one file (files_posix.cpp, files_win32.cpp); what both share is in files_common.cpp.
//
// Paths are UTF-8 text throughout; '/' and (on Windows) '\' both separate their parts. On Windows
// every path is opened by its wide name, so a folder named in any script works.
//
// Every file a player's machine holds may be anything: a folder, a pipe, a device, a link to
// nowhere or to itself. Nothing is read before it is known to be a plain file, and that is found
// out without blocking, so a pipe named like a settings file never makes a program wait.
//
// Errors: every function that can fail keeps the system's error number of the failing call where
// it failed (errno natively, GetLastError on Windows), before any clean-up could change it.
// LastErrorNumber() and LastError() give it until the next failure. A plain question (Exists,
// IsDirectory, Inspect) keeps none.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace files {

// ---- Errors ---------------------------------------------------------------------------------
//
// Another program may hold a file for a moment: an antivirus scan of a file that has just been
// made, an indexer, a backup or sync program. On Windows every change of this header (a copy, a
// move, a removal, the replace of a save) and the check for a held file try again while the
// system answers that the file is in use or access is denied to a file that exists, for about
// kBusyWaitMilliseconds in all, and only then fail.
constexpr unsigned kBusyWaitMilliseconds = 2500;

// The system's error number kept by the last failed call of this header (0 when none failed).
unsigned long LastErrorNumber();
// LastErrorNumber in words: ErrorText of it.
std::string LastError();
// The system's words for an error number: strerror natively ("No space left on device");
// FormatMessageW's sentence without its full stop, followed by the number, on Windows ("Access
// denied (error 5)", or "system error (error N)" for a number the system has no words for).
std::string ErrorText(unsigned long error);

// What a failure's reason means for what the player can do about it.
enum class Cause {
  kOther,
  kInUse,         // another program holds the file (Windows' sharing or lock violation)
  kReadOnlyDisk,  // the disk or its mount is read-only (EROFS; Windows: write-protected, not ready)
  kNoRights,      // this user may not (EACCES, EPERM; Windows: access denied)
  kDiskFull,      // no space left on the disk (ENOSPC, EDQUOT; Windows: disk full)
};
Cause CauseOf(unsigned long error);

#ifdef _WIN32
// ---- Wide text (Windows) --------------------------------------------------------------------

// UTF-8 to the wide text of the system's calls, and back. Bytes that are not UTF-8 never fail the
// conversion: the system replaces them with U+FFFD (XP drops them). Empty in, empty out.
std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& wide);
#endif

// ---- Inspecting a path ----------------------------------------------------------------------

// What a path names, links not followed.
enum class Kind {
  kMissing,  // nothing of that name, or it cannot be looked at
  kFile,     // a regular file
  kFolder,   // a folder
  kLink,     // a symbolic link (links to nowhere too); on Windows any reparse point, junctions too
  kOther,    // a pipe, a device or a socket
};
struct Entry {
  Kind kind = Kind::kMissing;
  std::uint64_t size = 0;  // a regular file's size in bytes; 0 for anything else

  bool exists() const { return kind != Kind::kMissing; }
  bool is_file() const { return kind == Kind::kFile; }
  bool is_folder() const { return kind == Kind::kFolder; }
  bool is_link() const { return kind == Kind::kLink; }
};

// What is at path, without following a link. On Windows a plain file is also opened for its
// attributes, to ask IsTheFileItself's question of where the name leads: a name the system opens
// through to another file (a Unix link to a file under Wine) is kLink, as natively.
Entry Inspect(const std::string& path);

// Whether a name is the file itself: what a removal, a rename or a write by that name acts on.
enum class Itself {
  kMissing,       // nothing of that name
  kYes,           // a plain file of this one name
  kSeveralNames,  // a plain file with other names too (a hard link): removing or renaming acts
                  // on this name alone, writing into it changes the file of every name
  kLink,          // a link (on Windows any reparse point), or a name that the system opens
                  // through to another file: Wine shows a Unix link to a file as a plain file,
                  // and its removal or rename by that name removes or moves the file it leads to
  kOther,         // a folder, a pipe, a device, or a name that cannot be opened to be looked at
};
// Natively lstat's answer. On Windows a handle opened on the name itself (a reparse point not
// followed, for its attributes only, sharing everything): not the file itself when it is a
// reparse point, or when its final path is not the name's own (another folder, or another name
// than the entry's long or short one). Where the system gives no final path (Windows XP, which
// has no links to files, or a disk whose driver does not tell) the attributes decide.
Itself IsTheFileItself(const std::string& path);

// What is at path, links followed: for the folders the player names (a game folder reached
// through a link is that folder). kLink is never the answer; a link to nowhere is kMissing.
Entry InspectFollowing(const std::string& path);
// True when both paths (links followed) name the same existing file or folder on the same disk.
bool SameEntry(const std::string& a, const std::string& b);

// Anything at path, links followed (a link to nowhere does not exist).
bool Exists(const std::string& path);
// A folder at path, links followed.
bool IsDirectory(const std::string& path);

// True when a new file could be made in the folder and an existing one replaced there, judged
// from the folder's access rights (and natively a read-only mount) alone: nothing is created.
// False keeps the reason.
bool IsWritableFolder(const std::string& path);
// True when nothing is at path, or the file there may be replaced: it is not marked read-only
// and this process may write it. On Windows another program holding the file without sharing is
// waited out for about two seconds (another editor replacing it holds it for a moment only).
// False keeps the reason (a read-only mark answers "access denied", as a replace would).
bool IsWritableFile(const std::string& path);
// True when the file carries the read-only mark (natively: no one may write it), as opposed to
// belonging to someone else.
bool IsMarkedReadOnly(const std::string& path);

// Calls visit with each name in a folder ("" is the current folder), without "." and "..", in the
// system's order, until visit returns false; the names are not kept, so a folder of any size
// costs one name at a time. False, the reason kept, when the folder cannot be listed (on Windows
// an empty listing is none).
bool ForEachName(const std::string& folder, const std::function<bool(const std::string&)>& visit);
// The names in a folder (without "." and ".."), at most limit of them; false when it cannot be
// listed.
bool ListFolder(const std::string& folder, std::size_t limit, std::vector<std::string>& names);
// Seconds since the file was last written (0 for a time in the future), or -1 when that cannot
// be told.
long long SecondsSinceWritten(const std::string& path);

// ---- Reading --------------------------------------------------------------------------------

// What opening a path for reading meets, links followed.
enum class FileState {
  kFile,      // a plain file that can be opened for reading
  kMissing,   // nothing of that name (or a link to nothing)
  kFolder,    // a folder
  kNotAFile,  // a pipe, a device or a socket
  kLoop,      // links that lead back to themselves
  kDenied,    // this user may not read it
  kError,     // any other failure of the system
};

// Looks at path for reading without opening anything that could block.
FileState ReadState(const std::string& path);
// The state in a few words after the file's name: "is a folder, not a file".
const char* Describe(FileState state);
// "NAME is a folder, not a file", or "NAME does not exist".
std::string Explain(const std::string& name, FileState state);
// Why the file cannot be opened for reading: the system's error number, 0 when it opens now.
unsigned long ReadError(const std::string& path);

// A plain file opened for reading: an input stream, failed when the file is no plain file or
// cannot be opened (state() says which). Seeking works, so the editor's load walk can rewind.
// The open never waits for a pipe's writer: the kind is checked by name, the open cannot block,
// and the kind of what was opened is checked again.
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

// The whole file's bytes; false when it cannot be opened or read. The caller caps the size (by
// Inspect or InputFile::size) where the file may be large.
bool ReadAll(const std::string& path, std::string& bytes);
// At most limit bytes from the start of the file; false when it cannot be opened or read.
bool ReadStart(const std::string& path, std::size_t limit, std::string& bytes);
// At most the last limit bytes of the file, and whether the file held more before them.
bool ReadEnd(const std::string& path, std::size_t limit, std::string& bytes, bool& cut);

// Standard input as a file: "-" and, natively, a name for standard input (/dev/stdin) that is no
// plain file. A pipe cannot rewind, as the editor's load walk does, so its bytes are copied into
// a temporary file (gone when the program ends), at most kStandardInputLimit of them; from then on
// the name kStandardInputName opens that copy (ReadState and InputFile::Open resolve it).
bool IsStandardInput(const std::string& path);
constexpr std::uint64_t kStandardInputLimit = 256u << 20;
extern const char* const kStandardInputName;  // "<stdin>"
// False, with why in problem, when the copy could not be made.
bool SpoolStandardInput(std::string& problem);
// The copy's own name (system code), empty with why in problem when it could not be made.
std::string CopyStandardInput(std::string& problem);
// The name to open for a path: the copy's for kStandardInputName once it is made, else path.
const std::string& Resolved(const std::string& path);

// ---- Writing --------------------------------------------------------------------------------

// Where Replace stopped: kDone, or the step that failed (LastErrorNumber tells why).
enum class ReplaceStep {
  kDone,
  kTemporaryFile,  // no file for the new bytes could be made beside the target
  kWrite,          // writing the new bytes failed (a full disk, a size limit)
  kFlush,          // the new bytes did not reach the disk
  kReplace,        // the new file could not take the old one's place
};

// How many fresh names Replace tries for its temporary file before it gives up.
constexpr int kTemporaryNameTries = 100;

// Puts bytes in the file at path through a temporary file beside it, written, flushed to the
// disk and only then renamed over path in one step, so that path names a complete file at every
// moment (the old one or the new one) whatever happens in between: a full disk, a power cut,
// another program saving at the same time. On failure path holds its old file and the temporary
// is gone.
//
// temporary empty (the editor's save): the temporary is a name of this run's own,
// "<path>.<process id>-<count>.saving", taken exclusively; names taken already (a leftover of an
// earlier run, a folder, another program's) are skipped, up to kTemporaryNameTries of them. An
// existing file hands on its attributes first (Windows: hidden, system, archive, not-indexed and
// its access list; natively its owner, group and permission bits, as far as this process may set
// them). Natively a path that is a symbolic link stays one: the file it leads to is replaced, its
// temporary made beside that file (at most 40 links in a row are followed). On Windows, while
// another program has path open or is replacing it too, the rename is tried again for about two
// seconds.
//
// temporary given (a record of aiconfig's): that fixed name, whatever a stopped run left there
// removed first (a file or a link, never what it leads to; a folder there fails the step); the
// new file is made with mode 0644 and replaces the entry at path itself, in one try, nothing
// carried over.
ReplaceStep Replace(const std::string& path, const std::string& bytes,
                    const std::string& temporary = std::string());

// A name that the system opens through to another file (IsTheFileItself's kLink without a
// reparse point: Wine's view of a Unix link to a file) cannot be removed, renamed or marked as
// the link itself from a Windows program: Copy, Move, MoveNew, RemoveFile, MakeWritable,
// MoveAside and the removal of Replace's temporary refuse it before changing anything, the
// reason kept kLeadsToAnotherFile (a link is never followed; natively there is no such name).
#ifdef _WIN32
constexpr unsigned long kLeadsToAnotherFile = 681;  // ERROR_STOPPED_ON_SYMLINK
#endif

// Copies a file's bytes, modification time and mode (Windows: attributes, the read-only mark
// cleared so that the copy stays replaceable) to a new file at to, which must not exist, and
// flushes it to the disk through the handle that wrote it (a scanner that opens the new file
// meanwhile changes nothing). from must be a regular file (natively a link is refused). Each
// piece read is handed to seen, when given, before it is written: the caller learns the bytes
// actually copied (their checksum), whatever happened to from meanwhile. A copy that fails partway
// leaves nothing at to.
using Pieces = std::function<void(const char* data, std::size_t size)>;
bool Copy(const std::string& from, const std::string& to, const Pieces& seen = Pieces());
// Renames within one disk, replacing a file at to; the file keeps its mode, times and
// attributes. A link is moved as the link.
bool Move(const std::string& from, const std::string& to);
// The same rename, but never over anything: when something is at to (it may have appeared a
// moment ago), nothing is moved and the reason is "file exists" (EEXIST; ERROR_ALREADY_EXISTS).
bool MoveNew(const std::string& from, const std::string& to);
// The bytes this user may still write on the disk that holds folder, -1 when it cannot be told.
long long FreeBytes(const std::string& folder);
// Makes one folder (its parent must exist).
bool MakeFolder(const std::string& path);
// Removes a folder only when it is empty.
bool RemoveEmptyFolder(const std::string& path);
// Removes a file, or a link itself (never what it leads to).
bool RemoveFile(const std::string& path);
// Clears the read-only mark of a file the kit put in place, so that it can be replaced or removed
// (Windows; elsewhere nothing to do). False when the mark stays.
bool MakeWritable(const std::string& path);

// True when a running program holds the file open so that it cannot be replaced, moved or
// removed (Windows: a loaded library, or a file opened without sharing its writing or its
// deletion, a reader that shares writing too; elsewhere never). A hold that ends within about
// kBusyWaitMilliseconds (a scanner's) is waited out and is no hold.
bool HeldOpen(const std::string& path);
// True when path is the file of the running program (Windows only: there a running program's
// file can be renamed but not removed or replaced; elsewhere never).
bool IsRunningProgram(const std::string& path);
// Moves the running program's own file (path) out of the way, so that the game folder ends
// without it: into the temporary folder when it lies on the same disk, else to fallback (a path
// in the kit's own folder, which the next run removes). False with the reason kept when neither
// rename works (natively always: there is no need).
bool MoveAside(const std::string& path, const std::string& fallback);

// Removes the copies that earlier runs moved aside into the temporary folder, once no program
// runs from them (the system's clean-up of that folder may never come): plain files of
// MoveAside's own names only, each of one name (Itself::kYes), at most kMaxMovedAsideCopies among
// the first kMaxMovedAsideLook entries of the folder. Natively nothing.
constexpr std::size_t kMaxMovedAsideLook = 100000;
constexpr std::size_t kMaxMovedAsideCopies = 64;
void RemoveMovedAsideCopies();

// ---- Locking --------------------------------------------------------------------------------

// An exclusive lock on a folder for the whole of one run: a lock file held open, by flock
// natively and without sharing on Windows. The system lets go of it when the process ends,
// however it ends, so a file left by a killed run is simply taken over.
//
// The lock is only ever its own file: a link there is never followed (on Windows no reparse point
// is opened through), and a folder, a pipe, a file of several names (a hard link) or a file whose
// text is not a holder line is refused, never truncated or removed.
class Lock {
 public:
  enum Result { kTaken, kHeldByAnother, kNotALock, kFailed };
  Lock() = default;
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
  ~Lock() { Release(); }

  // Takes the lock file at path (made when missing) and writes holder into it (a line that names
  // this run, at most 200 bytes of it). A lock file left by a run is empty or holds a line that
  // begins with holder's first word; any other text is not a lock's.
  // kHeldByAnother: another running process holds it, and other tells which (its holder line, at
  // most 200 bytes, or empty when it has not written it yet). kNotALock: something else is at
  // path, and other says what ("is a link"). kFailed: LastError() tells why.
  Result Take(const std::string& path, const std::string& holder, std::string& other);
  // Removes the lock file (when path still names the file held) and lets go; nothing when not
  // held.
  void Release();

 private:
  std::string path_;
  long long handle_ = -1;  // the file descriptor, or the Windows handle's value
};

// ---- Names ----------------------------------------------------------------------------------

// The absolute path of path, links resolved where the system does so (natively, for a path that
// exists); empty when it cannot be told.
std::string FullPath(const std::string& path);
// The folder of the running program ("." when it cannot be told).
std::string ProgramFolder();
// The number of this process, for naming a run.
unsigned long ProcessId();

// path joined with a relative name by '/' (which works on both systems), or by nothing when the
// folder ends in a separator already.
std::string Join(const std::string& folder, const std::string& name);
// The folder part of a path ("." when it has none, "/" for a file at the root).
std::string FolderOf(const std::string& path);

}  // namespace files
