/*
 * Prepares text for printing: JSON dumps, shortening, UTF-8 checks and the escaping of control
 * characters. Escaped works on a string, while EscapeControlCharacters puts a filter in front of a
 * stream's buffer, so that everything written through the stream afterwards is covered. Both
 * follow IsControl and AppendEscape and so treat a byte alike. IsUtf8 steps through a text by the
 * lengths Utf8Length returns and stops at the first 0.
 */
#include "output/output.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <streambuf>

namespace output {

namespace {

// Takes an unsigned byte so that the bytes of UTF-8 characters, 0x80 and above, do not compare as
// negative and get escaped. A carriage return counts as a control character.
bool IsControl(unsigned char c) { return (c < 0x20 && c != '\n' && c != '\t') || c == 0x7F; }

void AppendEscape(std::string& out, unsigned char c) {
  // Room for four characters and the closing zero: 0x1B becomes \x1b.
  char escape[5];
  std::snprintf(escape, sizeof(escape), "\\x%02x", c);
  out += escape;
}

// Passes every character on to the stream's own buffer, control characters escaped.
class EscapingBuffer : public std::streambuf {
 public:
  explicit EscapingBuffer(std::streambuf* next) : next_(next) {}

 protected:
  // The class sets up no buffer of its own, so every single character put into the stream lands
  // here. End-of-file as an argument writes nothing and reports success.
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const unsigned char byte = static_cast<unsigned char>(traits_type::to_char_type(c));
    if (!IsControl(byte)) return next_->sputc(static_cast<char>(byte));
    std::string escape;
    AppendEscape(escape, byte);
    const std::streamsize size = static_cast<std::streamsize>(escape.size());
    return next_->sputn(escape.data(), size) == size ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    std::streamsize done = 0;
    while (done < count) {
      // Plain runs go on in one piece.
      std::streamsize run = 0;
      while (done + run < count && !IsControl(static_cast<unsigned char>(text[done + run]))) ++run;
      if (run > 0 && next_->sputn(text + done, run) != run) return done;
      done += run;
      if (done < count) {
        if (traits_type::eq_int_type(overflow(traits_type::to_int_type(text[done])),
                                     traits_type::eof())) {
          return done;
        }
        ++done;
      }
    }
    // Counts characters of the input, not bytes passed on: an escaped one counts once though four
    // go out.
    return done;
  }
  int sync() override { return next_->pubsync(); }

 private:
  std::streambuf* next_;
};

}  // namespace

std::string JsonText(const nlohmann::ordered_json& json) {
  // Invalid UTF-8 is replaced in the output; the library's default would throw an exception.
  return json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string Shortened(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  // Back to the first byte of the character the limit falls in (at most three steps back).
  for (int steps = 0;
       steps < 3 && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80; ++steps) {
    // With "ab" followed by the two-byte 0xC3 0xA9 and a limit of 3, end moves from 3 to 2 and the
    // result is "ab...". The dots come on top of the limit.
    --end;
  }
  return text.substr(0, end) + "...";
}

// Returns 0 for anything that is not a whole valid character. at must lie inside the text, as the
// first byte is read unchecked.
std::size_t Utf8Length(const std::string& text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(at);
  if (first < 0x80) return 1;
  std::size_t length;
  unsigned long value;
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
    value = first & 0x1F;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    value = first & 0x0F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    value = first & 0x07;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  // Overlong forms, surrogates and values past the last code point are no characters.
  static const unsigned long kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  // 0xE0 0x80 0x80 decodes to 0, below the 0x800 that three bytes require, and 0xED 0xA0 0x80 to
  // the surrogate 0xD800; both give 0.
  if (value < kLeast[length] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
    return 0;
  }
  return length;
}

bool IsUtf8(const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = Utf8Length(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string Escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (IsControl(byte)) {
      AppendEscape(out, byte);
    } else {
      out += c;
    }
  }
  return out;
}

void EscapeControlCharacters(std::ostream& stream) {
  // Never freed: the standard streams are flushed after every static object has ended.
  stream.rdbuf(new EscapingBuffer(stream.rdbuf()));
}

}  // namespace output
