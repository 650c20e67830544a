/*
 * Finds the real spelling of names on disk by reading folder listings and comparing without ASCII
 * letter case. FindPath walks a relative path part by part and gives FindInFolder the path built
 * so far, so a part is searched for in the folder actually picked for the part before it.
 * FindOnDisk does the choosing among the matches. No state is kept between calls, so a repeated
 * lookup reads the folder again.
 */
#include "base/any_case.h"

#include <algorithm>

#include "files.h"

namespace any_case {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool HasSpecialCharacters(const std::string& name) {
  return name.find_first_of("/\\*?") != std::string::npos;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  const char last = folder[folder.size() - 1];
  if (last == '/' || last == '\\') return folder + name;
  return folder + "/" + name;
}

// The names in the folder that equal name but for letter case. A case-sensitive folder (as
// under a compatibility layer on another system's disk, or natively) can hold several. The
// listing's outcome goes into found.
void Matches(const std::string& folder, const std::string& name, std::vector<std::string>& matches,
             Found& found) {
  found.listed = files::ForEachName(folder, [&](const std::string& entry_name) {
    if (SameIgnoringCase(entry_name, name)) matches.push_back(entry_name);
    return true;
  });
  if (!found.listed) found.list_error = files::LastErrorNumber();
}

Found FindOnDisk(const std::string& folder, const std::string& name) {
  Found found;
  std::vector<std::string> matches;
  if (!HasSpecialCharacters(name)) Matches(folder, name, matches, found);
  // Byte order makes front() independent of the order the listing gives: of "core", "Core" and
  // "CORE" it is "CORE".
  std::sort(matches.begin(), matches.end());
  const bool asked_listed = std::find(matches.begin(), matches.end(), name) != matches.end();
  if (asked_listed || matches.empty()) {
    // Also when the folder may not be listed but the entry is there (and, on a case-blind disk,
    // whatever its letter case, under the asked name).
    if (asked_listed || files::Inspect(Join(folder, name)).exists()) found.name = name;
  } else {
    found.name = matches.front();
  }
  found.exact = found.name == name;
  for (const std::string& match : matches) {
    if (match != found.name) found.others.push_back(match);
  }
  return found;
}

}  // namespace

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::string::size_type i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

Found FindInFolder(const std::string& folder, const std::string& name) {
  // An empty name must stop here: in FindOnDisk it could equal the still empty found.name and be
  // reported as exact though nothing was found.
  if (name.empty()) return Found();
  return FindOnDisk(folder, name);
}

FoundPath FindPath(const std::string& folder, const std::string& relative) {
  FoundPath result;
  result.path = folder;
  result.found = true;
  result.exact = true;
  std::string::size_type start = 0;
  // The bound is inclusive, which costs at most an empty part: "Core/" gives "Core", then start 5
  // equals the size and the empty rest is skipped. An empty relative path thus yields the folder
  // itself, found and exact.
  while (start <= relative.size()) {
    std::string::size_type end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    const std::string part = relative.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    // Below a missing part there is nothing to list, so the remaining parts are added as asked.
    if (!result.found) {
      result.path = Join(result.path, part);
      continue;
    }
    const Found found = FindInFolder(result.path, part);
    if (!found.listed && result.unlisted.empty()) {
      result.unlisted = result.path;
      result.list_error = found.list_error;
    }
    if (!found.found()) {
      result.found = false;
      result.exact = false;
      result.path = Join(result.path, part);
      continue;
    }
    for (const std::string& other : found.others) {
      // result.path still names the parent here; the picked name joins it only below.
      result.shadowed.push_back(Join(result.path, other));
    }
    if (!found.exact) result.exact = false;
    result.path = Join(result.path, found.name);
  }
  return result;
}

std::string NameIn(const std::string& folder, const std::string& name) {
  const Found found = FindInFolder(folder, name);
  return found.found() ? found.name : name;
}

std::string PathIn(const std::string& folder, const std::string& name) {
  return files::Join(folder, NameIn(folder, name));
}

}  // namespace any_case
