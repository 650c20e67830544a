// A reader of the binary file in which the store keeps the games a player added to it by hand
// (userdata/USER/config/shortcuts.vdf): nested maps of typed fields, each field a type byte, a
// name ending in a zero byte and its value: 0x00 a map (its fields up to 0x08), 0x01 a text
// ending in a zero byte, 0x02 and 0x03 four bytes, 0x07 and 0x0A eight bytes, 0x08 the end of the
// map.
//
// The file is outside data; the reader is bounded: it is given at most kMaxFileSize bytes (the
// caller refuses a longer file), maps nest at most kMaxDepth deep, at most kMaxFields fields in
// all and kMaxShortcuts shortcuts are taken. Anything out of shape makes the file broken, with
// the byte where the reading stopped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace steam_shortcuts {

constexpr std::size_t kMaxFileSize = 4u << 20;
constexpr int kMaxDepth = 16;
constexpr std::size_t kMaxFields = 100000;
constexpr std::size_t kMaxShortcuts = 1000;

struct Shortcut {
  std::uint32_t app_id = 0;  // the store's number of it: its compatdata folder's name
  std::string name;
  std::string exe;        // the program, its quotes taken off
  std::string start_dir;  // the folder it starts in, its quotes taken off
};

// The shortcuts of the file's first map, in its order. Field names compare without letter case;
// a shortcut without its number gets the one the store gives it, made from its program and
// name. False with problem ("byte 812: ...") when the bytes are out of shape.
bool Read(const std::string& bytes, std::vector<Shortcut>& shortcuts, std::string& problem);

}  // namespace steam_shortcuts
