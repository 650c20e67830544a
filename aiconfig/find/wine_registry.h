// A reader of the text file a Wine prefix keeps its machine's registry in (PREFIX/system.reg),
// for the folders the other store writes under its Games key, as the Windows build reads them
// from the live registry (find_platform.h).
//
// The file: a header line, then keys as "[Software\\GOG.com\\Games\\1207] 1700000000" (the
// backslashes of the key's path doubled), each followed by its values, one a line, as
// "name"="text" or name=type:data (a long one going on in lines that begin with spaces). Inside the
// quotes \\ \" \n \r \t \0..\777 (octal) and \xHHHH (hexadecimal, one UTF-16 unit) are escapes.
//
// The file is outside data; the reader is bounded: it reads the text it is given in one pass,
// takes at most kMaxGogEntries paths, and never fails: a line out of shape is skipped, and a
// text whose first line is not the registry's header is refused as not a registry file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace wine_registry {

constexpr std::size_t kMaxFileSize = 64u << 20;  // a prefix with many programs: a few MiB
constexpr std::size_t kMaxGogEntries = 1000;
constexpr std::size_t kMaxValueChars = 4096;

// The "path" values of Software\[Wow6432Node\]GOG.com\Games\* (keys and names without letter
// case), as Windows paths in UTF-8 ("C:\GOG Games\Game"), in the file's order, at most
// kMaxGogEntries of them (cut says whether there were more). False with problem when the text is
// no registry file.
bool GogPaths(const std::string& text, std::vector<std::string>& paths, bool& cut,
              std::string& problem);

// A Windows path of the prefix as the prefix's own folders hold it: "C:\GOG Games\Game" is
// PREFIX/dosdevices/c:/GOG Games/Game (the drive's link) or, without that link,
// PREFIX/drive_c/GOG Games/Game. Empty for a path that is not absolute on a drive.
std::string PathInPrefix(const std::string& prefix, const std::string& windows_path);

}  // namespace wine_registry
