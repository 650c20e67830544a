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

// The characters of more than one byte that must not reach a terminal as themselves, in UTF-8:
// the C1 controls (U+0080..U+009F: 0x9B is a terminal's CSI) and the marks that reorder a line
// or break it (U+061C, U+200E, U+200F, U+2028..U+202E, U+2066..U+2069), which would let a name
// show other text than it holds. Returns how many of the bytes make one (2 or 3), 0 for none;
// *partial when the bytes so far begin one.
std::size_t HiddenCharacterLength(const unsigned char* bytes, std::size_t count, bool* partial) {
  *partial = false;
  if (count == 0) return 0;
  const unsigned char first = bytes[0];
  if (first != 0xC2 && first != 0xD8 && first != 0xE2) return 0;
  if (count < 2) {
    *partial = true;
    return 0;
  }
  const unsigned char second = bytes[1];
  if (first == 0xC2) return second >= 0x80 && second <= 0x9F ? 2 : 0;
  if (first == 0xD8) return second == 0x9C ? 2 : 0;
  if (second != 0x80 && second != 0x81) return 0;
  if (count < 3) {
    *partial = true;
    return 0;
  }
  const unsigned char third = bytes[2];
  if (second == 0x80) {
    return third == 0x8E || third == 0x8F || (third >= 0xA8 && third <= 0xAE) ? 3 : 0;
  }
  return third >= 0xA6 && third <= 0xA9 ? 3 : 0;
}

// Passes every character on to the stream's own buffer, control characters and the hidden
// characters above escaped. The first bytes of what may be a hidden character wait for the
// next ones (at most two bytes).
class EscapingBuffer : public std::streambuf {
 public:
  explicit EscapingBuffer(std::streambuf* next) : next_(next) {}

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
    if (!FlushPending()) return -1;
    return next_->pubsync();
  }

 private:
  bool Write(const std::string& text) {
    const std::streamsize size = static_cast<std::streamsize>(text.size());
    return size == 0 || next_->sputn(text.data(), size) == size;
  }
  bool FlushPending() {
    const std::string pending = pending_;
    pending_.clear();
    return Write(pending);
  }
  bool Put(const char* text, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
      const unsigned char byte = static_cast<unsigned char>(text[i]);
      if (pending_.empty() && byte < 0x80) {
        if (IsControl(byte)) {
          AppendEscape(out, byte);
        } else {
          out += static_cast<char>(byte);
        }
        continue;
      }
      pending_ += static_cast<char>(byte);
      bool partial = false;
      const std::size_t hidden = HiddenCharacterLength(
          reinterpret_cast<const unsigned char*>(pending_.data()), pending_.size(), &partial);
      if (partial) continue;
      if (hidden > 0) {
        for (char c : pending_) AppendEscape(out, static_cast<unsigned char>(c));
        pending_.clear();
        continue;
      }
      // Not a hidden character: the first byte goes on, the rest is looked at again.
      const std::string rest = pending_.substr(1);
      out += pending_[0];
      pending_.clear();
      if (!rest.empty() && !Write(out)) return false;
      if (!rest.empty()) {
        out.clear();
        if (!Put(rest.data(), rest.size())) return false;
      }
    }
    return Write(out);
  }

  std::streambuf* next_;
  std::string pending_;
};

}  // namespace

std::string JsonText(const nlohmann::ordered_json& json) {
  const std::string text =
      json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  // The characters the text output escapes are written as JSON's \u escapes (the value read
  // back is the same), and DEL too, which the JSON text would hold raw.
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    bool partial = false;
    const std::size_t hidden = HiddenCharacterLength(
        reinterpret_cast<const unsigned char*>(text.data()) + at, text.size() - at, &partial);
    if (hidden == 0 && text[at] != '\x7f') {
      out += text[at++];
      continue;
    }
    const std::size_t length = hidden == 0 ? 1 : hidden;
    unsigned long code = text[at] == '\x7f' ? 0x7F : 0;
    if (length == 2) code = ((text[at] & 0x1F) << 6) | (text[at + 1] & 0x3F);
    if (length == 3) {
      code = ((text[at] & 0x0F) << 12) | ((text[at + 1] & 0x3F) << 6) | (text[at + 2] & 0x3F);
    }
    char escape[8];
    std::snprintf(escape, sizeof(escape), "\\u%04lx", code);
    out += escape;
    at += length;
  }
  return out;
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
  for (std::size_t at = 0; at < text.size();) {
    bool partial = false;
    std::size_t length = HiddenCharacterLength(
        reinterpret_cast<const unsigned char*>(text.data()) + at, text.size() - at, &partial);
    if (length == 0 && IsControl(static_cast<unsigned char>(text[at]))) length = 1;
    if (length == 0) {
      out += text[at++];
      continue;
    }
    for (std::size_t end = at + length; at < end; ++at) {
      AppendEscape(out, static_cast<unsigned char>(text[at]));
    }
  }
  return out;
}

std::string OneLineOf(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\n') {
      AppendEscape(out, static_cast<unsigned char>(c));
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
