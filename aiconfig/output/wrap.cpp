#include "output/wrap.h"

#include <cstdint>
#include <vector>

#include "output/output.h"
#include "platform/console.h"

namespace output {
namespace {

constexpr int kFewestColumns = 20;
// A label wider than this is no label: the later lines start at the line's own indent.
constexpr int kWidestHang = 16;

bool IsWide(std::uint32_t code) {
  return (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0x303E) ||
         (code >= 0x3041 && code <= 0xA4CF) || (code >= 0xAC00 && code <= 0xD7A3) ||
         (code >= 0xF900 && code <= 0xFAFF) || (code >= 0xFE30 && code <= 0xFE4F) ||
         (code >= 0xFF00 && code <= 0xFF60) || (code >= 0xFFE0 && code <= 0xFFE6) ||
         (code >= 0x1F300 && code <= 0x1F64F) || (code >= 0x20000 && code <= 0x3FFFD);
}

bool IsCombining(std::uint32_t code) {
  return (code >= 0x0300 && code <= 0x036F) || (code >= 0x1AB0 && code <= 0x1AFF) ||
         (code >= 0x20D0 && code <= 0x20FF) || (code >= 0xFE20 && code <= 0xFE2F) ||
         code == 0x200B || code == 0x200D;
}

// One unit of a line that is never broken: a word, or a command's words with their spaces.
struct Piece {
  std::string gap;  // the spaces before it in the line, kept where it stays on its line
  std::string text;
  bool whole = false;  // a quoted path or a command: moved to a line of its own when it must be
};

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The word without its quotes and a sentence's punctuation after them.
std::string Bare(const std::string& word) {
  std::string bare;
  for (char c : word) {
    if (c != '\'' && c != '"') bare += c;
  }
  while (!bare.empty() && (bare.back() == ',' || bare.back() == ';' || bare.back() == ')' ||
                           bare.back() == '.' || bare.back() == ':')) {
    bare.pop_back();
  }
  return bare;
}

bool IsProgramWord(const std::string& word) {
  std::string bare = Bare(word);
  while (!bare.empty() && bare.front() == '(') bare.erase(0, 1);
  return bare == "aiconfig" || bare == "aiconfig.exe" || EndsWith(bare, "/aiconfig") ||
         EndsWith(bare, "\\aiconfig") || EndsWith(bare, "/aiconfig.exe") ||
         EndsWith(bare, "\\aiconfig.exe");
}

bool IsQuotedPath(const std::string& word) {
  const bool quoted = word.find('\'') != std::string::npos || word.find('"') != std::string::npos;
  return quoted && (word.find('/') != std::string::npos || word.find('\\') != std::string::npos);
}

// Where a command's words end: a word closing a clause, or before a word of the sentence.
bool EndsCommand(const std::string& word) {
  if (word.empty()) return true;
  const char last = word.back();
  return last == ',' || last == ';' || last == ')' || last == ':' ||
         (last == '.' && word.size() > 1 &&
          (word[word.size() - 2] == '\'' || word[word.size() - 2] == '"'));
}
bool IsSentenceWord(const std::string& word) {
  static const char* const kWords[] = {"and",   "or",  "then", "to",    "in",   "if",
                                       "which", "as",  "when", "where", "with", "that",
                                       "is",    "for", "(",    "from",  "again"};
  for (const char* each : kWords) {
    if (word == each) return true;
  }
  return false;
}

// The words of a line, a quoted part (opened at a word's start) kept with its spaces, and the
// spaces before each (gaps, in step with the words). Leading spaces are left in indent.
std::vector<std::string> Words(const std::string& line, std::string& indent,
                               std::vector<std::string>& gaps) {
  std::size_t at = 0;
  while (at < line.size() && line[at] == ' ') ++at;
  indent = line.substr(0, at);
  std::vector<std::string> words;
  std::string gap;
  while (at < line.size()) {
    gaps.push_back(gap);
    std::string word;
    char quote = 0;
    while (at < line.size()) {
      const char c = line[at];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == ' ') {
        break;
      } else if ((c == '\'' || c == '"') &&
                 (word.empty() || word.back() == '(' || word.back() == '=' || word.back() == '\'' ||
                  word.back() == '"')) {
        // A quote opens at a word's start (or after a closing one, 'a'\''b'), never inside a
        // word: the apostrophe of "kit's" is a letter.
        quote = c;
      }
      word += c;
      ++at;
    }
    words.push_back(word);
    const std::size_t gap_start = at;
    while (at < line.size() && line[at] == ' ') ++at;
    gap = line.substr(gap_start, at - gap_start);
  }
  return words;
}

std::vector<Piece> Pieces(const std::vector<std::string>& words,
                          const std::vector<std::string>& gaps) {
  std::vector<Piece> pieces;
  for (std::size_t i = 0; i < words.size(); ++i) {
    Piece piece;
    piece.gap = gaps[i];
    piece.text = words[i];
    if (IsProgramWord(words[i]) && !EndsCommand(words[i])) {
      // The program's name followed by a word of the sentence ("this aiconfig is 1.2.0") is
      // prose, not a command.
      while (i + 1 < words.size() && !IsSentenceWord(words[i + 1])) {
        piece.whole = true;
        ++i;
        piece.text += gaps[i] + words[i];
        if (EndsCommand(words[i])) break;
      }
    } else if (IsQuotedPath(words[i])) {
      piece.whole = true;
    }
    pieces.push_back(piece);
  }
  return pieces;
}

// The columns of the label a line starts with ("warning: ", "ok:      ", "  3  "), where its later
// lines start; 0 when it has none.
int HangOf(const std::string& line, const std::string& indent) {
  std::size_t at = indent.size();
  const std::size_t word_end = line.find(' ', at);
  if (word_end == std::string::npos || word_end == at) return 0;
  const std::string first = line.substr(at, word_end - at);
  bool number = true;
  for (char c : first) {
    if ((c < '0' || c > '9') && c != '.' && c != ')') number = false;
  }
  if (first.back() != ':' && !number) return 0;
  std::size_t text = word_end;
  while (text < line.size() && line[text] == ' ') ++text;
  const int hang = ColumnsOf(line.substr(0, text));
  return hang <= kWidestHang ? hang : 0;
}

std::string WrappedLine(const std::string& line, int limit) {
  if (ColumnsOf(line) <= limit) return line;
  std::string indent;
  std::vector<std::string> gaps;
  const std::vector<std::string> words = Words(line, indent, gaps);
  const std::vector<Piece> pieces = Pieces(words, gaps);
  int hang = HangOf(line, indent);
  if (hang == 0) hang = static_cast<int>(indent.size());
  if (hang > limit / 2) hang = 0;
  const std::string hang_text(static_cast<std::size_t>(hang), ' ');

  std::string out = indent;
  int used = static_cast<int>(indent.size());
  bool line_empty = true;    // nothing but the indent on the line being filled
  bool after_whole = false;  // the line holds a piece that was moved to a line of its own
  bool first_line = true;
  for (const Piece& piece : pieces) {
    const int width = ColumnsOf(piece.text);
    // On the line's first row the spaces stay as they were (the columns after a label), later
    // pieces are one space apart.
    const std::string gap = first_line ? piece.gap : std::string(" ");
    const int gap_width = static_cast<int>(gap.size());
    const bool fits = used + gap_width + width <= limit;
    if (!line_empty && (!fits || after_whole)) {
      out += "\n";
      // A piece too wide for the hang starts at the line's start.
      const bool at_start = hang + width > limit;
      out += at_start ? "" : hang_text;
      used = at_start ? 0 : hang;
      line_empty = true;
      first_line = false;
      after_whole = false;
      if (piece.whole && !fits) after_whole = true;
    }
    if (!line_empty) {
      out += gap;
      used += gap_width;
    }
    out += piece.text;
    used += width;
    line_empty = false;
  }
  return out;
}

// Passes lines on to the stream's own buffer, each wrapped once its end is written.
class WrappingBuffer : public std::streambuf {
 public:
  WrappingBuffer(std::streambuf* next, int columns) : next_(next), columns_(columns) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return Put(&byte, 1) ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    return Put(text, static_cast<std::size_t>(count)) ? count : 0;
  }
  int sync() override {
    // A line's start goes out as it stands: a prompt waits for its answer after it.
    if (!Write(pending_)) return -1;
    sent_ += pending_;
    pending_.clear();
    return next_->pubsync();
  }

 private:
  bool Write(const std::string& text) {
    const std::streamsize size = static_cast<std::streamsize>(text.size());
    return size == 0 || next_->sputn(text.data(), size) == size;
  }
  bool Put(const char* text, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      if (text[i] != '\n') {
        pending_ += text[i];
        continue;
      }
      const std::string line = sent_ + pending_;
      std::string wrapped = Wrapped(line, columns_);
      // The part sent already cannot move; were it broken itself, the rest goes on unwrapped.
      std::string rest =
          wrapped.compare(0, sent_.size(), sent_) == 0 ? wrapped.substr(sent_.size()) : pending_;
      sent_.clear();
      pending_.clear();
      if (!Write(rest + "\n") || next_->pubsync() != 0) return false;
    }
    return true;
  }

  std::streambuf* next_;
  int columns_;
  std::string sent_;     // the current line's start, gone out already
  std::string pending_;  // the rest of it so far
};

}  // namespace

void WrapLines(std::ostream& stream, int columns) {
  if (columns < kFewestColumns) return;
  stream.flush();
  // Standard error flushes after every write, which would send each piece of a line before its
  // end: it goes out a line at a time instead (each line at once, as it ends).
  stream.unsetf(std::ios_base::unitbuf);
  // Lives as long as the program, as the stream does.
  stream.rdbuf(new WrappingBuffer(stream.rdbuf(), columns));
}

int ColumnsOf(const std::string& text) {
  int columns = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c == 0x1b && at + 1 < text.size() && text[at + 1] == '[') {
      // A colour's escape sequence, up to its final letter.
      at += 2;
      while (at < text.size() && !(text[at] >= '@' && text[at] <= '~')) ++at;
      ++at;
      continue;
    }
    const std::size_t length = Utf8Length(text, at);
    if (length == 0) {
      ++columns;
      ++at;
      continue;
    }
    std::uint32_t code = length == 1 ? c : (c & (0xFF >> (length + 1)));
    for (std::size_t i = 1; i < length; ++i) {
      code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    }
    columns += IsCombining(code) ? 0 : IsWide(code) ? 2 : 1;
    at += length;
  }
  return columns;
}

std::string Wrapped(const std::string& text, int columns) {
  if (columns < kFewestColumns) return text;
  const int limit = columns - 1;
  std::string out;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::string line =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    out += WrappedLine(line, limit);
    if (end == std::string::npos) break;
    out += "\n";
    start = end + 1;
  }
  return out;
}

std::string ForConsole(const std::string& text) { return Wrapped(text, console::Columns()); }

}  // namespace output
