#include "base/utf8_pieces.h"

namespace utf8_pieces {

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The bytes a character starting with lead takes in all; 1 for ASCII and for a byte that starts
// no character.
std::size_t LengthFrom(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

// Whether second may follow lead: some leads narrow their first continuation byte (no overlong
// forms, no surrogates, nothing past U+10FFFF).
bool SecondFits(unsigned char lead, unsigned char second) {
  switch (lead) {
    case 0xE0:
      return second >= 0xA0;
    case 0xED:
      return second <= 0x9F;
    case 0xF0:
      return second >= 0x90;
    case 0xF4:
      return second <= 0x8F;
    default:
      return true;
  }
}

}  // namespace

std::size_t WholeLength(const char* text, std::size_t size) {
  // The last byte that is no continuation byte, among the last four.
  std::size_t start = size;
  for (std::size_t back = 1; back <= 4 && back <= size; ++back) {
    if (!IsContinuation(static_cast<unsigned char>(text[size - back]))) {
      start = size - back;
      break;
    }
  }
  if (start == size) return size;
  const unsigned char lead = static_cast<unsigned char>(text[start]);
  const std::size_t present = size - start;
  if (present >= LengthFrom(lead)) return size;
  if (present >= 2 && !SecondFits(lead, static_cast<unsigned char>(text[start + 1]))) return size;
  return start;
}

std::string Joiner::Take(const char* piece, std::size_t size) {
  held_.append(piece, size);
  const std::size_t whole = WholeLength(held_.data(), held_.size());
  std::string out = held_.substr(0, whole);
  held_.erase(0, whole);
  return out;
}

}  // namespace utf8_pieces
