// What aiconfig prints, made safe for any bytes a file or a folder name can hold.
//
// Files in a game folder are in any encoding: a comment saved in a Western code page, a folder
// named in Latin-1, a log that quotes the game's memory. The text output passes their bytes on
// but shows control characters escaped ("\x1b"), so a file cannot drive the terminal; the JSON
// output replaces bytes that are not UTF-8 with U+FFFD, so every JSON parser accepts it.
// Neither lets a character through that reorders a line or is a terminal's control.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <ostream>
#include <string>

namespace output {

// The JSON text of a value, indented by two, never failing on its strings' bytes.
std::string JsonText(const nlohmann::ordered_json& json);

// At most limit bytes of text, cut where a UTF-8 character starts, "..." added when cut.
std::string Shortened(const std::string& text, std::size_t limit);

// The length of the UTF-8 character at text[at], 1 to 4 bytes; 0 when the bytes there are none
// (a stray byte, a cut or overlong sequence, a surrogate, a value past U+10FFFF).
std::size_t Utf8Length(const std::string& text, std::size_t at);
// True when the whole text is UTF-8, as JsonText passes it on unchanged.
bool IsUtf8(const std::string& text);

// The text with every control character but the line feed and the tab shown as "\xNN", and so
// each byte of a C1 control (U+0080..U+009F) and of a mark that reorders or breaks a line
// (U+061C, U+200E, U+200F, U+2028..U+202E, U+2066..U+2069): "\xe2\x80\xae". JsonText writes
// these as "\u202e".
std::string Escaped(const std::string& text);

// Text that is one line of a message (a path or a name in it): each line feed shown as "\x0a"
// too, so that no name can begin a line of its own.
std::string OneLineOf(const std::string& text);

// From here on, everything written to the stream passes Escaped(). The filter lasts as long as
// the program.
void EscapeControlCharacters(std::ostream& stream);

}  // namespace output
