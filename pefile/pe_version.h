// The version resource of a Windows program file: the block that Explorer shows on a file's
// Details tab.
//
// Layout (all numbers little-endian, every block starting on a 4-byte boundary of the resource):
//
//   block   = u16 length (the whole block, children included), u16 value_length, u16 type
//             (1 text, 0 binary), the key as zero-terminated UTF-16, padding to 4 bytes, the
//             value, padding to 4 bytes, then child blocks up to length
//   root    = block "VS_VERSION_INFO" whose value is the fixed record: u32 signature 0xFEEF04BD,
//             u32 struct version, u32 file version high (major << 16 | minor), u32 low
//             (patch << 16 | build), then the product version in the same form, flags, system,
//             type and date; children "StringFileInfo" (children: one table per language, keyed
//             by eight hex digits, whose children are the strings "FileVersion",
//             "ProductName"...) and "VarFileInfo"
//
// The reader takes the first version resource of the resource tree (type 16, first name, first
// language). Outside data: every length is checked against the bytes it lies in, nesting and
// the number of strings are capped, the resource is read at most kMaxResourceSize bytes long,
// and the resource tree is walked through bounded reads of the file, with every offset computed
// in 64 bits. A block that does not fit ends the reading of its parent; what was read stays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class PeFile;

struct PeVersion {
  // True when a version resource with a valid fixed record was read.
  bool found = false;
  // The fixed record's versions: major, minor, patch, build.
  std::uint16_t file_version[4] = {0, 0, 0, 0};
  std::uint16_t product_version[4] = {0, 0, 0, 0};
  // The strings of the first string table, in file order, keys and values as UTF-8.
  std::vector<std::pair<std::string, std::string>> strings;

  // "1.1.0.0".
  std::string FileVersionText() const;
  // The value of a string, empty when there is none.
  std::string String(const std::string& key) const;
};

namespace pe_version {

constexpr std::size_t kMaxResourceSize = 64 * 1024;
constexpr std::size_t kMaxStrings = 64;

// Parses a version resource's bytes.
PeVersion Parse(const std::uint8_t* data, std::size_t size);

// Reads the file's first version resource; not found when it has none or it does not read.
PeVersion Read(const PeFile& pe);

// "1.1.0" or "1.1.0.0" into four numbers (missing ones 0); false when it is not that form.
bool ParseVersionText(const std::string& text, std::uint16_t (&version)[4]);

}  // namespace pe_version
