#include "output/shell_quote.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "files.h"
#include "output/output.h"

namespace shell_quote {

namespace {

// The code points that print as nothing yet change how the text around them shows: the marks and
// embeddings that reorder a line (a name could show its characters in another order than they
// are), and the separators some terminals take as a line's end.
bool IsInvisibleMark(unsigned long code) {
  return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x2028 && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
}

// The code point of the UTF-8 character of length bytes at word[at].
unsigned long CodePoint(const std::string& word, std::size_t at, std::size_t length) {
  static const unsigned char kFirstBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  unsigned long code = static_cast<unsigned char>(word[at]) & kFirstBits[length];
  for (std::size_t i = 1; i < length; ++i) {
    code = (code << 6) | (static_cast<unsigned char>(word[at + i]) & 0x3F);
  }
  return code;
}

// How many bytes of the character at word[at] print as themselves: 0 for a control character
// (C0, DEL, C1), a mark that reorders or breaks the line, or a byte that is not UTF-8.
std::size_t PlainLength(const std::string& word, std::size_t at) {
  const unsigned char c = static_cast<unsigned char>(word[at]);
  if (c < 0x20 || c == 0x7F) return 0;
  const std::size_t length = output::Utf8Length(word, at);
  if (length == 0) return 0;
  const unsigned long code = CodePoint(word, at, length);
  if ((code >= 0x80 && code < 0xA0) || IsInvisibleMark(code)) return 0;
  return length;
}

// The bytes of the character at word[at] that does not print as itself: the whole of a C1
// control or a mark, else the one byte.
std::size_t UnsafeLength(const std::string& word, std::size_t at) {
  const std::size_t length = output::Utf8Length(word, at);
  return length == 0 ? 1 : length;
}

bool AllPlain(const std::string& word) {
  for (std::size_t at = 0; at < word.size();) {
    const std::size_t plain = PlainLength(word, at);
    if (plain == 0) return false;
    at += plain;
  }
  return true;
}

#ifdef _WIN32
// The word in double quotes, as a program's argument parser reads it back, with each character
// that does not print as itself written "\xNN" (shown, not pasted: a Windows name holds no
// control character, and cmd has no way to write the others).
std::string DoubleQuoted(const std::string& word) {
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
}
#else
// A byte as a backslash escape that both $'...' and printf read: the letter escapes ls uses
// ("\n"), else three octal digits ("\351").
std::string BackslashEscape(unsigned char c) {
  const char* const letters = "\a\b\f\n\r\t\v";
  const char* const names = "abfnrtv";
  for (int i = 0; letters[i] != '\0'; ++i) {
    if (c == static_cast<unsigned char>(letters[i])) return std::string("\\") + names[i];
  }
  char octal[8];
  std::snprintf(octal, sizeof(octal), "\\%03o", c);
  return octal;
}

// One byte in the shell's $'...' form.
std::string DollarQuoted(unsigned char c) { return "$'" + BackslashEscape(c) + "'"; }

// Runs of plain characters in single quotes; a single quote and every other byte outside them,
// each other byte as $'\n' or $'\351' ('My'$'\n''Game'), as ls shows a name.
std::string SingleQuoted(const std::string& word) {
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
}

// The word as the output of printf, which every POSIX shell has ("$(printf 'My\nGame')"):
// sh (dash) does not read $'...'. The format writes each byte that does not print as itself
// as an escape, "%" as "%%" and "\" as "\\". A command substitution drops the line feeds that
// end its output, so those (at most) come after it in the $'...' form, which sh does not read.
std::string PrintfQuoted(const std::string& word) {
  std::size_t kept = word.size();
  while (kept > 0 && word[kept - 1] == '\n') --kept;
  std::string format;
  for (std::size_t at = 0; at < kept;) {
    const std::size_t plain = PlainLength(word, at);
    if (plain > 0) {
      const char c = word[at];
      if (c == '\'') {
        format += "'\\''";
      } else if (c == '%') {
        format += "%%";
      } else if (c == '\\') {
        format += "\\\\";
      } else {
        format.append(word, at, plain);
      }
      at += plain;
      continue;
    }
    for (std::size_t end = at + UnsafeLength(word, at); at < end; ++at) {
      format += BackslashEscape(static_cast<unsigned char>(word[at]));
    }
  }
  std::string quoted = kept > 0 ? "\"$(printf '" + format + "')\"" : "";
  for (std::size_t at = kept; at < word.size(); ++at) quoted += DollarQuoted('\n');
  return quoted;
}
#endif

}  // namespace

std::string Quoted(const std::string& word) {
#ifdef _WIN32
  // cmd expands %NAME% wherever it stands, in quotes too, when NAME is a variable, at its prompt
  // and under cmd /c alike (a caret outside quotes keeps a "%" at the prompt, but not under every
  // cmd). No variable's name holds a double quote: each "%" stands between the closing quote of
  // the piece before it and the opening quote of the piece after it ("pct"%"PATH"%"x"), so the
  // text between any two of them holds a quote, and a program's argument parser joins the
  // pieces into one word. "!" needs nothing: cmd expands !NAME! only with delayed expansion,
  // which is off unless asked for (cmd /V:ON).
  if (word.find('%') == std::string::npos) return DoubleQuoted(word);
  std::string quoted;
  std::size_t from = 0;
  for (std::size_t at = word.find('%'); at != std::string::npos; at = word.find('%', from)) {
    quoted += DoubleQuoted(word.substr(from, at - from)) + "%";
    from = at + 1;
  }
  return quoted + DoubleQuoted(word.substr(from));
#else
  if (AllPlain(word)) return SingleQuoted(word);
  return PrintfQuoted(word);
#endif
}

namespace {

// The path in the separator of this build's system: the file layer joins names with "/", which
// Windows takes as well, but a Windows player reads and types "\".
std::string NativeSeparators(std::string path) {
#ifdef _WIN32
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
#endif
  return path;
}

}  // namespace

std::string Shown(const std::string& named) {
  const std::string path = NativeSeparators(named);
  if (AllPlain(path)) return path;
#ifdef _WIN32
  return DoubleQuoted(path);
#else
  return SingleQuoted(path);
#endif
}

std::string Path(const std::string& named) {
  const std::string path = NativeSeparators(named);
  // A relative path that begins with "-" is an option to every parser; "./-x" is the same file.
#ifdef _WIN32
  const char* const here = ".\\";
#else
  const char* const here = "./";
#endif
  std::string word = !path.empty() && path[0] == '-' ? here + path : path;
#ifndef _WIN32
  // The line feeds that end a name would be lost in the form sh reads; "/" after a folder's
  // name names the same folder (and a file's name with one fails instead of naming another).
  if (!word.empty() && word.back() == '\n' && !AllPlain(word)) word += '/';
#endif
  return Quoted(word);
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
  const std::string& program = words[0];
#ifdef _WIN32
  // The program's own word is read back by other rules than its arguments (from an opening quote
  // to the next one, else to the first space): it is never cut into pieces. A "%" in it stays
  // inside its quotes, where cmd would expand a %NAME% that the path itself holds.
  for (char c : program) {
    if (!IsLiteral(c)) return DoubleQuoted(program);
  }
  return program;
#else
  return Word(program);
#endif
}

std::string Suggested(const std::string& arguments) {
  const std::string program = Program();
#ifdef _WIN32
  // cmd /c takes away a line's first quote and its last one when the line begins with a quote
  // (and holds more than two); "@" first, which cmd drops everywhere, keeps the line whole.
  if (!program.empty() && program[0] == '"') return "@" + program + " " + arguments;
#endif
  return program + " " + arguments;
}

std::string Command(const std::string& arguments, const std::string& path) {
  return Suggested(arguments + " " + Path(path));
}

std::string KitCommand(const std::string& arguments, const std::string& path) {
#ifdef _WIN32
  const char* const program = "aiconfig";
#else
  const char* const program = "./aiconfig";
#endif
  return std::string(program) + " " + arguments + " " + Path(files::FullPath(path));
}

std::string WithFolder(const std::string& folder) {
  const std::vector<std::string>& words = TypedWords();
  if (words.size() < 2) return Suggested(folder);
  std::string line = Word(words[1]) + " " + folder;
  for (std::size_t i = 2; i < words.size(); ++i) line += " " + Word(words[i]);
  return Suggested(line);
}

}  // namespace shell_quote
