/*
 * Reads whole files, or just their start, into a string and handles path text without asking the
 * system. Both readers open in binary mode, so the sizes they work with are those of the bytes on
 * disk.
 */
#include "files.h"

namespace files {

bool ReadAll(const std::string& path, std::string& bytes) {
  std::ifstream in;
  OpenForReading(path, true, in);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  in.seekg(0, std::ios::beg);
  bytes.resize(static_cast<std::size_t>(size));
  if (size > 0) in.read(&bytes[0], size);
  return !in.fail();
}

bool ReadStart(const std::string& path, std::size_t limit, std::string& bytes) {
  std::ifstream in;
  OpenForReading(path, true, in);
  if (!in) return false;
  bytes.resize(limit);
  in.read(&bytes[0], static_cast<std::streamsize>(limit));
  // With limit 100 and a file of 30 bytes, read sets the fail bit but not the bad bit, so the
  // result is 30 bytes and true.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return !in.bad();
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  const char last = folder.back();
  if (last == '/' || last == '\\') return folder + name;
  return folder + "/" + name;
}

std::string FolderOf(const std::string& path) {
  const std::string::size_type slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  // The root keeps its separator: "/etc" gives "/", not an empty string.
  if (slash == 0) return path.substr(0, 1);
  return path.substr(0, slash);
}

}  // namespace files
