/*
 * Reads whole files, their first or last bytes, joins and splits paths, and puts file states into
 * words. Standard input is copied to a file whose name sits in one static string, empty until a
 * copy succeeds; Resolved then gives that name in place of "<stdin>", so SpoolStandardInput has to
 * come before any such lookup. The readers share one pattern: InputFile::Open must report a plain
 * file, then gcount tells how much arrived.
 */
#include <vector>

#include "files.h"

namespace files {

const char* const kStandardInputName = "<stdin>";

namespace {
std::string& SpooledCopy() {
  static std::string name;
  return name;
}
}  // namespace

// Standard input can be consumed once, so a finished copy is reused and problem is left alone. A
// failed copy leaves the name empty, and the next call tries again.
bool SpoolStandardInput(std::string& problem) {
  if (!SpooledCopy().empty()) return true;
  SpooledCopy() = CopyStandardInput(problem);
  return !SpooledCopy().empty();
}

// The result refers to the static name or to the argument itself, so it must not outlive a
// temporary passed in.
const std::string& Resolved(const std::string& path) {
  return path == kStandardInputName && !SpooledCopy().empty() ? SpooledCopy() : path;
}

const char* Describe(FileState state) {
  switch (state) {
    case FileState::kFile:
      return "is a file";
    case FileState::kMissing:
      return "does not exist";
    case FileState::kFolder:
      return "is a folder, not a file";
    case FileState::kNotAFile:
      return "is a pipe or a device, not a file";
    case FileState::kLoop:
      return "is a symlink loop";
    case FileState::kDenied:
      return "cannot be read (permission denied)";
    case FileState::kError:
      break;
  }
  return "cannot be read";
}

std::string Explain(const std::string& name, FileState state) {
  return name + " " + Describe(state);
}

// Names are added to those already in the vector, which count towards limit. Stopping at the limit
// still returns true.
bool ListFolder(const std::string& folder, std::size_t limit, std::vector<std::string>& names) {
  return ForEachName(folder, [&](const std::string& name) {
    if (names.size() >= limit) return false;
    names.push_back(name);
    return true;
  });
}

std::string LastError() { return ErrorText(LastErrorNumber()); }

bool ReadAll(const std::string& path, std::string& bytes) {
  InputFile in;
  if (in.Open(path, true) != FileState::kFile) return false;
  bytes.clear();
  if (in.size() <= static_cast<std::uint64_t>(bytes.max_size())) {
    bytes.reserve(static_cast<std::size_t>(in.size()));  // held once, not grown by doubling
  }
  // The size may change while reading: read in blocks up to the end, whatever it is then.
  std::vector<char> block(1 << 16);
  // The last block is usually short: 70000 bytes arrive as 65536, then 4464 with the stream failed
  // but gcount above 0, then 0 ends the loop.
  while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
    bytes.append(block.data(), static_cast<std::size_t>(in.gcount()));
  }
  // Reaching the end sets eofbit and failbit as a matter of course; badbit alone tells of a read
  // error.
  return !in.bad();
}

bool ReadStart(const std::string& path, std::size_t limit, std::string& bytes) {
  InputFile in;
  if (in.Open(path, true) != FileState::kFile) return false;
  bytes.resize(limit);
  in.read(&bytes[0], static_cast<std::streamsize>(limit));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return !in.bad();
}

bool ReadEnd(const std::string& path, std::size_t limit, std::string& bytes, bool& cut) {
  InputFile in;
  if (in.Open(path, true) != FileState::kFile) return false;
  const std::uint64_t size = in.size();
  cut = size > limit;
  // With 1000 bytes and a limit of 300, reading starts at 700; a shorter file is read from its
  // start.
  if (cut) in.seekg(static_cast<std::streamoff>(size - limit));
  bytes.resize(limit);
  in.read(&bytes[0], static_cast<std::streamsize>(limit));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return !in.bad();
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  const char last = folder.back();
  if (last == '/' || last == '\\') return folder + name;
  return folder + "/" + name;
}

// "a/b" gives "a", "/b" keeps its root as "/", and a bare "b" gives ".", so the result is never
// empty.
std::string FolderOf(const std::string& path) {
  const std::string::size_type slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  if (slash == 0) return path.substr(0, 1);
  return path.substr(0, slash);
}

}  // namespace files
