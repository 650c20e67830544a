#include "output/shell_quote.h"

namespace shell_quote {

std::string Quoted(const std::string& word) {
#ifdef _WIN32
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : word) {
    backslashes = c == '\\' ? backslashes + 1 : 0;
    quoted += c;
  }
  // Backslashes before the closing quote would escape it: each is doubled.
  quoted.append(backslashes, '\\');
  return quoted + "\"";
#else
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
#endif
}

std::string Command(const std::string& arguments, const std::string& path) {
  return "aiconfig " + arguments + " " + Quoted(path);
}

}  // namespace shell_quote
