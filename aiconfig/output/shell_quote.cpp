#include "output/shell_quote.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "files.h"
#include "output/output.h"

namespace shell_quote {

namespace {

// How many bytes of the character at word[at] print as themselves: 0 for a control character
// (C0, DEL, C1) or a byte that is not UTF-8.
std::size_t PlainLength(const std::string& word, std::size_t at) {
  const unsigned char c = static_cast<unsigned char>(word[at]);
  if (c < 0x20 || c == 0x7F) return 0;
  const std::size_t length = output::Utf8Length(word, at);
  if (length == 2 && c == 0xC2 && static_cast<unsigned char>(word[at + 1]) < 0xA0) return 0;
  return length;
}

// The bytes of the character at word[at] that does not print as itself: the whole of a C1
// control, else the one byte.
std::size_t UnsafeLength(const std::string& word, std::size_t at) {
  const std::size_t length = output::Utf8Length(word, at);
  return length == 0 ? 1 : length;
}

#ifndef _WIN32
// One byte in the shell's $'...' form: the letter escapes ls uses, else three octal digits.
std::string DollarQuoted(unsigned char c) {
  const char* const letters = "\a\b\f\n\r\t\v";
  const char* const names = "abfnrtv";
  for (int i = 0; letters[i] != '\0'; ++i) {
    if (c == static_cast<unsigned char>(letters[i])) return std::string("$'\\") + names[i] + "'";
  }
  char octal[8];
  std::snprintf(octal, sizeof(octal), "$'\\%03o'", c);
  return octal;
}
#endif

}  // namespace

std::string Quoted(const std::string& word) {
#ifdef _WIN32
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (std::size_t at = 0; at < word.size();) {
    const std::size_t plain = PlainLength(word, at);
    if (plain > 0) {
      backslashes = word[at] == '\\' ? backslashes + 1 : 0;
      quoted.append(word, at, plain);
      at += plain;
      continue;
    }
    backslashes = 0;
    for (std::size_t end = at + UnsafeLength(word, at); at < end; ++at) {
      char escape[5];
      std::snprintf(escape, sizeof(escape), "\\x%02x", static_cast<unsigned char>(word[at]));
      quoted += escape;
    }
  }
  // Backslashes before the closing quote would escape it: each is doubled.
  quoted.append(backslashes, '\\');
  return quoted + "\"";
#else
  // Runs of plain characters in single quotes; a single quote and every other byte outside them.
  std::string quoted, run;
  const auto close_run = [&]() {
    if (!run.empty()) quoted += "'" + run + "'";
    run.clear();
  };
  for (std::size_t at = 0; at < word.size();) {
    const std::size_t plain = PlainLength(word, at);
    if (plain > 0 && word[at] != '\'') {
      run.append(word, at, plain);
      at += plain;
      continue;
    }
    close_run();
    if (plain > 0) {
      quoted += "\\'";
      ++at;
      continue;
    }
    for (std::size_t end = at + UnsafeLength(word, at); at < end; ++at) {
      quoted += DollarQuoted(static_cast<unsigned char>(word[at]));
    }
  }
  close_run();
  return quoted.empty() ? "''" : quoted;
#endif
}

std::string Shown(const std::string& path) {
  for (std::size_t at = 0; at < path.size();) {
    const std::size_t plain = PlainLength(path, at);
    if (plain == 0) return Quoted(path);
    at += plain;
  }
  return path;
}

namespace {

// The words of the last command line run, argv[0] first.
std::vector<std::string>& TypedWords() {
  static std::vector<std::string> words;
  return words;
}

// The characters that every shell of this build takes as themselves in a word. cmd splits words
// at "," ";" "=" and expands "%", so those are not among them on Windows.
bool IsLiteral(char c) {
  if (c == '\0') return false;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
#ifdef _WIN32
  return std::strchr("-_./\\:+@", c) != nullptr;
#else
  return std::strchr("-_./:+@%=,", c) != nullptr;
#endif
}

}  // namespace

std::string Word(const std::string& word) {
  if (word.empty()) return Quoted(word);
  for (char c : word) {
    if (!IsLiteral(c)) return Quoted(word);
  }
  return word;
}

void RememberCommandLine(int argc, const char* const* argv) {
  std::vector<std::string>& words = TypedWords();
  words.clear();
  for (int i = 0; i < argc && argv[i] != nullptr; ++i) words.push_back(argv[i]);
}

std::string Program() {
  const std::vector<std::string>& words = TypedWords();
  if (words.empty() || words[0].empty()) return "aiconfig";
  return Word(words[0]);
}

std::string Suggested(const std::string& arguments) { return Program() + " " + arguments; }

std::string Command(const std::string& arguments, const std::string& path) {
  return Suggested(arguments + " " + Quoted(path));
}

std::string KitCommand(const std::string& arguments, const std::string& path) {
#ifdef _WIN32
  const char* const program = "aiconfig";
#else
  const char* const program = "./aiconfig";
#endif
  return std::string(program) + " " + arguments + " " + Quoted(files::FullPath(path));
}

std::string WithFolder(const std::string& folder) {
  const std::vector<std::string>& words = TypedWords();
  if (words.size() < 2) return Suggested(folder);
  std::string line = Word(words[1]) + " " + folder;
  for (std::size_t i = 2; i < words.size(); ++i) line += " " + Word(words[i]);
  return Suggested(line);
}

}  // namespace shell_quote
