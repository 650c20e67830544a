// UTF-8 text that arrives in pieces: a stream's writes may cut a character between two of them
// (a flush in between, a buffer that filled up), while a conversion to wide text must see each
// character whole or it shows the halves as two wrong characters.
#pragma once

#include <cstddef>
#include <string>

namespace utf8_pieces {

// The length of text less a character cut at its end: a lead byte followed by fewer
// continuation bytes than it announces. Bytes that are not UTF-8 (a name in a Western code page,
// a stray continuation byte) count as whole: the conversion decides what they show as, and
// holding them would only delay them.
std::size_t WholeLength(const char* text, std::size_t size);

// Joins the pieces: hands on whole characters, holding a cut one's start for the next piece.
class Joiner {
 public:
  // What was held and the piece, up to the end of its last whole character.
  std::string Take(const char* piece, std::size_t size);
  // True while the start of a cut character waits for its end.
  bool holding() const { return !held_.empty(); }

 private:
  std::string held_;
};

}  // namespace utf8_pieces
