#include "pe_version.h"

#include <algorithm>

#include "pe_file.h"

namespace {

constexpr std::uint32_t kVersionType = 16;
constexpr std::uint32_t kFixedSignature = 0xFEEF04BDu;
constexpr std::size_t kFixedSize = 52;
// A directory of the resource tree holds one entry per type, name or language; a program has a
// handful. Past this many the rest is not looked at.
constexpr std::uint32_t kMaxEntries = 1024;
constexpr std::uint64_t kSubdirectory = 0x80000000u;

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t U32(const std::uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::size_t Align4(std::size_t offset) { return (offset + 3) & ~static_cast<std::size_t>(3); }

// UTF-16 code units as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf8(const std::vector<std::uint16_t>& units) {
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    std::uint32_t c = units[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// A zero-terminated UTF-16 text from offset, ending at the terminator or at end. The offset just
// past the terminator, or end, goes to after.
std::string Text(const std::uint8_t* data, std::size_t offset, std::size_t end, std::size_t& after,
                 bool& terminated) {
  std::vector<std::uint16_t> units;
  terminated = false;
  while (offset + 2 <= end) {
    const std::uint16_t unit = U16(data + offset);
    offset += 2;
    if (unit == 0) {
      terminated = true;
      break;
    }
    units.push_back(unit);
  }
  after = std::min(offset, end);
  return Utf8(units);
}

struct Block {
  std::size_t end = 0;  // one past the block's last byte
  std::uint16_t value_length = 0;
  std::string key;
  std::size_t value = 0;  // where the value starts
};

// The block at begin, which must lie within [begin, limit).
bool ReadBlock(const std::uint8_t* data, std::size_t begin, std::size_t limit, Block& block) {
  if (begin > limit || limit - begin < 6) return false;
  const std::size_t length = U16(data + begin);
  if (length < 6 || length > limit - begin) return false;
  block.end = begin + length;
  block.value_length = U16(data + begin + 2);
  std::size_t after = 0;
  bool terminated = false;
  block.key = Text(data, begin + 6, block.end, after, terminated);
  if (!terminated) return false;
  block.value = std::min(Align4(after), block.end);
  return true;
}

// The strings of one table: children of the block from children to end.
void ReadStrings(const std::uint8_t* data, std::size_t children, std::size_t end,
                 PeVersion& version) {
  for (std::size_t at = children; at < end && version.strings.size() < pe_version::kMaxStrings;) {
    Block string;
    if (!ReadBlock(data, at, end, string)) break;
    std::size_t after = 0;
    bool terminated = false;
    const std::string value = Text(data, string.value, string.end, after, terminated);
    version.strings.emplace_back(string.key, value);
    at = Align4(string.end);
  }
}

// A 32-bit number at a resource-tree offset read through the file's bounded reads.
bool TreeU32(const PeFile& pe, std::uint64_t rva, std::uint32_t& value) {
  if (rva > 0xFFFFFFFFu - 3) return false;
  const std::vector<std::uint8_t> bytes = pe.BytesAtRva(static_cast<std::uint32_t>(rva), 4);
  if (bytes.size() < 4) return false;
  value = U32(bytes.data());
  return true;
}

// The target of the first entry of the directory at dir whose id is id (any id when any_id),
// as an offset from the tree's root with its subdirectory bit.
bool FindEntry(const PeFile& pe, std::uint64_t dir, bool any_id, std::uint32_t id,
               std::uint32_t& target) {
  std::uint32_t counts = 0;
  if (!TreeU32(pe, dir + 12, counts)) return false;
  const std::uint32_t named = counts & 0xFFFF, numbered = counts >> 16;
  const std::uint32_t total = std::min(named + numbered, kMaxEntries);
  for (std::uint32_t i = 0; i < total; ++i) {
    std::uint32_t name = 0;
    const std::uint64_t entry = dir + 16 + 8 * static_cast<std::uint64_t>(i);
    if (!TreeU32(pe, entry, name) || !TreeU32(pe, entry + 4, target)) return false;
    if (any_id || ((name & kSubdirectory) == 0 && name == id)) return true;
  }
  return false;
}

}  // namespace

std::string PeVersion::FileVersionText() const {
  return std::to_string(file_version[0]) + "." + std::to_string(file_version[1]) + "." +
         std::to_string(file_version[2]) + "." + std::to_string(file_version[3]);
}

std::string PeVersion::String(const std::string& key) const {
  for (const auto& string : strings) {
    if (string.first == key) return string.second;
  }
  return std::string();
}

namespace pe_version {

PeVersion Parse(const std::uint8_t* data, std::size_t size) {
  PeVersion version;
  size = std::min(size, kMaxResourceSize);
  Block root;
  if (data == nullptr || !ReadBlock(data, 0, size, root) || root.key != "VS_VERSION_INFO") {
    return version;
  }
  if (root.value_length < kFixedSize || root.end - root.value < kFixedSize ||
      U32(data + root.value) != kFixedSignature) {
    return version;
  }
  const std::uint8_t* fixed = data + root.value;
  const std::uint32_t words[4] = {U32(fixed + 8), U32(fixed + 12), U32(fixed + 16),
                                  U32(fixed + 20)};
  for (int half = 0; half < 2; ++half) {
    std::uint16_t* out = half == 0 ? version.file_version : version.product_version;
    out[0] = static_cast<std::uint16_t>(words[2 * half] >> 16);
    out[1] = static_cast<std::uint16_t>(words[2 * half] & 0xFFFF);
    out[2] = static_cast<std::uint16_t>(words[2 * half + 1] >> 16);
    out[3] = static_cast<std::uint16_t>(words[2 * half + 1] & 0xFFFF);
  }
  version.found = true;

  // The children follow the value; value_length is in bytes for this binary value.
  const std::size_t children =
      std::min(Align4(root.value + std::min<std::size_t>(root.value_length, root.end - root.value)),
               root.end);
  for (std::size_t at = children; at < root.end;) {
    Block child;
    if (!ReadBlock(data, at, root.end, child)) break;
    if (child.key == "StringFileInfo") {
      Block table;  // the first language's table
      if (ReadBlock(data, child.value, child.end, table)) {
        ReadStrings(data, table.value, table.end, version);
      }
      break;
    }
    at = Align4(child.end);
  }
  return version;
}

PeVersion Read(const PeFile& pe) {
  const std::uint64_t root = pe.ResourceDirectoryRva();
  std::uint32_t type = 0, name = 0, language = 0;
  if (root == 0 || !FindEntry(pe, root, false, kVersionType, type) || (type & kSubdirectory) == 0 ||
      !FindEntry(pe, root + (type & ~kSubdirectory), true, 0, name) ||
      (name & kSubdirectory) == 0 ||
      !FindEntry(pe, root + (name & ~kSubdirectory), true, 0, language) ||
      (language & kSubdirectory) != 0) {
    return PeVersion();
  }
  std::uint32_t data_rva = 0, data_size = 0;
  if (!TreeU32(pe, root + language, data_rva) || !TreeU32(pe, root + language + 4, data_size)) {
    return PeVersion();
  }
  const std::vector<std::uint8_t> bytes = pe.BytesAtRva(
      data_rva, static_cast<std::uint32_t>(std::min<std::size_t>(data_size, kMaxResourceSize)));
  return Parse(bytes.data(), bytes.size());
}

bool ParseVersionText(const std::string& text, std::uint16_t (&version)[4]) {
  std::uint32_t parts[4] = {0, 0, 0, 0};
  int count = 0;
  bool digit_seen = false;
  for (char c : text) {
    if (c == '.') {
      if (!digit_seen || ++count >= 4) return false;
      digit_seen = false;
    } else if (c >= '0' && c <= '9') {
      parts[count] = parts[count] * 10 + static_cast<std::uint32_t>(c - '0');
      if (parts[count] > 0xFFFF) return false;
      digit_seen = true;
    } else {
      return false;
    }
  }
  if (!digit_seen) return false;
  for (int i = 0; i < 4; ++i) version[i] = static_cast<std::uint16_t>(parts[i]);
  return true;
}

}  // namespace pe_version
