// A reader of the text key-value files a game store keeps its library list in
// (steamapps/libraryfolders.vdf): quoted or bare keys, each followed by a quoted value or by a
// block in braces, "//" comments, and the backslash escapes \\ \" \n \t inside quotes.
//
// The file is outside data: any size, any bytes, possibly a folder, a pipe or a device. The reader
// never blocks on a special file (the kind is checked first, files.h), and is bounded:
//   - at most kMaxFileSize bytes are read; a longer file is refused as broken;
//   - blocks nest at most kMaxDepth deep;
//   - at most kMaxEntries keys in the whole file;
//   - at most kMaxLibraries library paths are taken from it.
// Bracketed conditions after a key or a value ("[$WIN32]") are skipped. A NUL byte ends the text
// (a crash can leave NUL bytes after a list written whole). Anything else out of shape makes the
// file broken, with the line where the reading stopped and at most a few words of it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vdf {

constexpr std::size_t kMaxFileSize = 4u << 20;
constexpr int kMaxDepth = 32;
constexpr std::size_t kMaxEntries = 100000;
constexpr std::size_t kMaxLibraries = 256;

// One key and its value or block.
struct Node {
  std::string key;
  std::string value;  // when !is_block
  bool is_block = false;
  std::vector<Node> children;  // when is_block
};

// Whether the bytes are no text at all: a NUL before anything but space, as a file that a crash
// left filled with NUL bytes is.
bool IsNotText(const std::string& bytes);

// The text up to its first NUL as the children of root; false with problem ("line 12: ...") when
// it is broken.
bool Parse(const std::string& text, Node& root, std::string& problem);

// The library folders a parsed libraryfolders.vdf names, in the file's order: both the current
// form (numbered blocks holding a "path" key) and the old one (numbered keys whose values are
// paths), under a first block of any name. Keys compare without letter case. At most
// kMaxLibraries; cut, when given, is set to whether the list names more.
std::vector<std::string> LibraryPaths(const Node& root, bool* cut = nullptr);

enum class ReadOutcome {
  kRead,     // read; paths holds the libraries it names (problem says when it names more than
             // kMaxLibraries: "names more than 256 libraries")
  kMissing,  // no such file (nothing to warn about)
  kBroken,   // not a file, unreadable, too big, not text or out of shape; problem says which
};

// Reads a libraryfolders.vdf: kind first, then at most kMaxFileSize bytes, then Parse.
ReadOutcome ReadLibraryFolders(const std::string& path, std::vector<std::string>& paths,
                               std::string& problem);

}  // namespace vdf
