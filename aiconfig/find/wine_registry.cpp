#include "find/wine_registry.h"

#include "base/any_case.h"
#include "files.h"

namespace wine_registry {

namespace {

void AppendUtf8(std::string& out, unsigned long code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The quoted text starting at line[at] (at the opening quote), its escapes undone, into text;
// at is left after the closing quote. False when the quote is not closed or the text is longer
// than kMaxValueChars.
bool Unquote(const std::string& line, std::size_t& at, std::string& text) {
  text.clear();
  ++at;                    // the opening quote
  unsigned long high = 0;  // a UTF-16 high surrogate waiting for its pair
  const auto unit = [&](unsigned long u) {
    if (u >= 0xD800 && u < 0xDC00) {
      high = u;
      return;
    }
    if (u >= 0xDC00 && u < 0xE000 && high != 0) {
      AppendUtf8(text, 0x10000 + ((high - 0xD800) << 10) + (u - 0xDC00));
    } else if (u >= 0xD800 && u < 0xE000) {
      AppendUtf8(text, 0xFFFD);
    } else {
      AppendUtf8(text, u);
    }
    high = 0;
  };
  while (at < line.size()) {
    if (text.size() > kMaxValueChars * 4) return false;
    const char c = line[at++];
    if (c == '"') return true;
    if (c != '\\') {
      if (high != 0) unit(0xFFFD);
      text += c;  // the file's own bytes are UTF-8
      continue;
    }
    if (at == line.size()) return false;
    const char e = line[at++];
    switch (e) {
      case 'n':
        unit('\n');
        break;
      case 'r':
        unit('\r');
        break;
      case 't':
        unit('\t');
        break;
      case 'a':
        unit('\a');
        break;
      case 'b':
        unit('\b');
        break;
      case 'e':
        unit(0x1B);
        break;
      case 'f':
        unit('\f');
        break;
      case 'v':
        unit('\v');
        break;
      case 'x': {
        unsigned long u = 0;
        int digits = 0;
        while (digits < 4 && at < line.size() && HexDigit(line[at]) >= 0) {
          u = u * 16 + static_cast<unsigned long>(HexDigit(line[at++]));
          ++digits;
        }
        unit(digits == 0 ? 'x' : u);
        break;
      }
      default:
        if (e >= '0' && e <= '7') {
          unsigned long u = static_cast<unsigned long>(e - '0');
          for (int digits = 1; digits < 3 && at < line.size() && line[at] >= '0' && line[at] <= '7';
               ++digits) {
            u = u * 8 + static_cast<unsigned long>(line[at++] - '0');
          }
          unit(u);
        } else {
          unit(static_cast<unsigned char>(e));
        }
    }
  }
  return false;
}

// Whether the key's path (its backslashes undone) is one game's key under the store's Games key.
bool IsGogGameKey(const std::string& key) {
  for (const char* games :
       {"Software\\Wow6432Node\\GOG.com\\Games\\", "Software\\GOG.com\\Games\\"}) {
    const std::string start = games;
    if (key.size() <= start.size()) continue;
    if (!any_case::SameIgnoringCase(key.substr(0, start.size()), start)) continue;
    if (key.find('\\', start.size()) == std::string::npos) return true;
  }
  return false;
}

// The key's path in a "[...]" line, its doubled backslashes undone; false when out of shape.
bool KeyOf(const std::string& line, std::string& key) {
  const std::size_t close = line.rfind(']');
  if (close == std::string::npos || close < 1) return false;
  key.clear();
  for (std::size_t i = 1; i < close; ++i) {
    key += line[i];
    if (line[i] == '\\' && i + 1 < close && line[i + 1] == '\\') ++i;
  }
  return true;
}

}  // namespace

bool GogPaths(const std::string& text, std::vector<std::string>& paths, bool& cut,
              std::string& problem) {
  paths.clear();
  cut = false;
  if (text.compare(0, 21, "WINE REGISTRY Version") != 0) {
    problem = "does not begin as a Wine registry file (\"WINE REGISTRY Version\")";
    return false;
  }
  bool in_game_key = false;
  bool taken = false;  // the key's path taken already
  std::size_t at = 0;
  std::string line, key, value;
  while (at < text.size()) {
    // One line at a time: a value that goes on in the next line (a long binary one) goes on in
    // lines that begin with spaces, which name no key and no value.
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::size_t stop = end;
    if (stop > at && text[stop - 1] == '\r') --stop;
    line.assign(text, at, stop - at);
    at = end + 1;
    if (line.empty()) continue;
    if (line[0] == '[') {
      in_game_key = KeyOf(line, key) && IsGogGameKey(key);
      taken = false;
      continue;
    }
    if (!in_game_key || taken || line[0] != '"') continue;
    std::size_t pos = 0;
    std::string name;
    if (!Unquote(line, pos, name) || !any_case::SameIgnoringCase(name, "path")) continue;
    if (pos >= line.size() || line[pos] != '=' || pos + 1 >= line.size() || line[pos + 1] != '"') {
      continue;  // a value of another type: no path
    }
    ++pos;
    // A path with a zero in it (an escape can make one) names no folder.
    if (!Unquote(line, pos, value) || value.empty() || value.size() > kMaxValueChars ||
        value.find('\0') != std::string::npos) {
      continue;
    }
    taken = true;
    if (paths.size() >= kMaxGogEntries) {
      cut = true;
      return true;
    }
    paths.push_back(value);
  }
  return true;
}

std::string PathInPrefix(const std::string& prefix, const std::string& windows_path) {
  if (windows_path.size() < 3 || windows_path[1] != ':' ||
      (windows_path[2] != '\\' && windows_path[2] != '/')) {
    return std::string();
  }
  char drive = windows_path[0];
  if (drive >= 'A' && drive <= 'Z') drive = static_cast<char>(drive - 'A' + 'a');
  if (drive < 'a' || drive > 'z') return std::string();
  std::string rest;
  for (std::size_t i = 3; i < windows_path.size(); ++i) {
    const char c = windows_path[i] == '\\' ? '/' : windows_path[i];
    if (c == '/' && (rest.empty() || rest.back() == '/')) continue;
    rest += c;
  }
  while (!rest.empty() && rest.back() == '/') rest.pop_back();
  const std::string link = files::Join(prefix, std::string("dosdevices/") + drive + ":");
  std::string base = link;
  if (!files::IsDirectory(link)) {
    if (drive != 'c') return std::string();
    base = files::Join(prefix, "drive_c");
  }
  if (rest.empty()) return base;
  // The Windows side ignores letter case: the folder as the disk spells it.
  return any_case::FindPath(base, rest).path;
}

}  // namespace wine_registry
