// Finding the game's files in any letter case.
//
// The game and the editor run on Windows, whose disks ignore letter case: "core/aiconfig.ai" opens
// "Core/AIConfig.ai". A game folder copied to a case-sensitive disk and run under a compatibility
// layer keeps working, because that layer looks names up the same way. These helpers look names up
// as it does, so that what aiconfig reads, writes and reports is the file the game would use:
//
//   - the exact name wins when an entry of that name exists;
//   - else the entry whose name equals it when ASCII letters are compared without case (other
//     bytes compare exactly); when several do, the first in byte order of their names, so that
//     every run picks the same one;
//   - entries with the same name in another letter case than the one picked are reported, so a
//     caller can warn that one of two "Core" folders is not used.
//
// Only the folder's list of names is read: nothing is opened, followed or made. Windows lists
// folders the same way, so the rules hold there too (a disk that ignores case holds one of each).
// Paths are UTF-8 text, as everywhere in the program; a name holding '/', '\\', '*' or '?' is
// looked up only exactly.
#pragma once

#include <string>
#include <vector>

namespace any_case {

// One name looked up in one folder.
struct Found {
  // The entry's real name in the folder; empty when no entry matches.
  std::string name;
  // True when the real name is the asked name byte for byte.
  bool exact = false;
  // Further entries with the same name in another letter case, not picked (natively only).
  std::vector<std::string> others;
  // False when the folder could not be listed (the name was then looked up as asked only), with
  // the system's error number.
  bool listed = true;
  unsigned long list_error = 0;

  bool found() const { return !name.empty(); }
};

Found FindInFolder(const std::string& folder, const std::string& name);

// NAME as it stands in FOLDER: its real name in any letter case, else NAME as asked (the name to
// open, or to report as missing). PathIn joins it to the folder.
std::string NameIn(const std::string& folder, const std::string& name);
std::string PathIn(const std::string& folder, const std::string& name);

// A relative path ("Core/AIConfig.ai", parts split at '/') looked up one part at a time below a
// folder.
struct FoundPath {
  // folder joined with the real names of the parts found and the asked names of the rest: the
  // path to open, or to report as missing.
  std::string path;
  // True when every part was found.
  bool found = false;
  // True when every part found has exactly the asked name.
  bool exact = false;
  // The full paths of entries passed over because another letter case was picked, in walk order
  // ("game/core" when "game/Core" is used).
  std::vector<std::string> shadowed;
  // The first folder on the way that could not be listed, and the system's error number; empty
  // and 0 when each could.
  std::string unlisted;
  unsigned long list_error = 0;
};

FoundPath FindPath(const std::string& folder, const std::string& relative);

// True when a and b are equal with ASCII letters compared without case.
bool SameIgnoringCase(const std::string& a, const std::string& b);

}  // namespace any_case
