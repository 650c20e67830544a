/*
 * Walks a binary file of typed fields once, front to back, and turns the maps inside its first map
 * into Shortcuts. Read sets a Reader over the bytes; ReadFile goes through the outer map,
 * ReadShortcut picks the wanted fields out of an inner one, and SkipValue steps over the rest.
 * They share one position, at_, moved past whatever was taken, so calls must follow the order of
 * the bytes: type, name, value. A failure stores its text through Fail and travels up as false.
 */
#include "find/steam_shortcuts.h"

#include "base/any_case.h"

namespace steam_shortcuts {

namespace {

enum : unsigned char {
  kMap = 0x00,
  kText = 0x01,
  kInt32 = 0x02,
  kFloat = 0x03,
  kPointer = 0x04,
  kColour = 0x06,
  kUint64 = 0x07,
  kEnd = 0x08,
  kInt64 = 0x0A,
  kEndAlternative = 0x0B,
};

std::uint32_t Crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc ^= static_cast<unsigned char>(c);
    // The mask 0u - (crc & 1u) is all ones when the bit shifted out is 1 and zero otherwise, so
    // the polynomial is mixed in only then.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::string Unquoted(const std::string& text) {
  // Both ends must be quotes and two characters are needed: a lone " stays as it is, while ""
  // becomes empty.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    return text.substr(1, text.size() - 2);
  }
  return text;
}

class Reader {
 public:
  explicit Reader(const std::string& bytes) : bytes_(bytes) {}

  bool ReadFile(std::vector<Shortcut>& shortcuts) {
    // The first field is the map of shortcuts; what follows it is not read.
    unsigned char type = 0;
    std::string name;
    if (!Type(type) || type != kMap) return Fail("the file does not begin with a map");
    if (!Text(name)) return false;
    // Each field of that map is one shortcut's map.
    while (true) {
      if (!Type(type)) return false;
      if (type == kEnd || type == kEndAlternative) return true;
      if (!Text(name)) return false;
      if (type != kMap) {
        if (!SkipValue(type, 1)) return false;
        continue;
      }
      Shortcut shortcut;
      bool numbered = false;
      if (!ReadShortcut(shortcut, numbered)) return false;
      // The checksum covers the program with its quotes still on, so this must come before
      // Unquoted. The top bit is set, so a number made here is at least 2147483648.
      if (!numbered) shortcut.app_id = Crc32(shortcut.exe + shortcut.name) | 0x80000000u;
      shortcut.exe = Unquoted(shortcut.exe);
      shortcut.start_dir = Unquoted(shortcut.start_dir);
      // Past the limit the remaining shortcuts are dropped, and the file still counts as read.
      if (shortcuts.size() >= kMaxShortcuts) return true;
      shortcuts.push_back(shortcut);
    }
  }

  const std::string& problem() const { return problem_; }

 private:
  bool ReadShortcut(Shortcut& shortcut, bool& numbered) {
    while (true) {
      unsigned char type = 0;
      std::string name, text;
      if (!Type(type)) return false;
      if (type == kEnd || type == kEndAlternative) return true;
      if (!Text(name)) return false;
      if (type == kText) {
        if (!Text(text)) return false;
        // A text field given twice keeps its last value.
        if (any_case::SameIgnoringCase(name, "AppName")) shortcut.name = text;
        if (any_case::SameIgnoringCase(name, "Exe")) shortcut.exe = text;
        if (any_case::SameIgnoringCase(name, "StartDir")) shortcut.start_dir = text;
      } else if (type == kInt32 && any_case::SameIgnoringCase(name, "appid")) {
        if (at_ + 4 > bytes_.size()) return Fail("the file ends inside a number");
        std::uint32_t id = 0;
        // The lowest byte comes first in the file, so the loop starts at the last one: 2A 01 00 00
        // gives 0x0000012A, which is 298.
        for (int i = 3; i >= 0; --i) id = (id << 8) | static_cast<unsigned char>(bytes_[at_ + i]);
        at_ += 4;
        shortcut.app_id = id;
        numbered = true;
      } else if (!SkipValue(type, 2)) {
        return false;
      }
    }
  }

  // The value of a field of that type, read past; maps nest at most kMaxDepth deep.
  bool SkipValue(unsigned char type, int depth) {
    switch (type) {
      case kText: {
        std::string ignored;
        return Text(ignored);
      }
      case kInt32:
      case kFloat:
      case kPointer:
      case kColour:
        return Skip(4);
      case kUint64:
      case kInt64:
        return Skip(8);
      case kMap: {
        // depth is the number of maps already open, 2 for a field of a shortcut; the limit bounds
        // the recursion.
        if (depth > kMaxDepth) return Fail("maps nest deeper than " + std::to_string(kMaxDepth));
        while (true) {
          unsigned char inner = 0;
          std::string name;
          if (!Type(inner)) return false;
          if (inner == kEnd || inner == kEndAlternative) return true;
          if (!Text(name) || !SkipValue(inner, depth + 1)) return false;
        }
      }
    }
    // The length of an unknown type is not known, so nothing after it could be found.
    return Fail("a field of unknown type " + std::to_string(type));
  }

  bool Type(unsigned char& type) {
    if (at_ >= bytes_.size()) return Fail("the file ends inside a map");
    // Type bytes are counted over the whole file, those that end a map included.
    if (++fields_ > kMaxFields) return Fail("more than " + std::to_string(kMaxFields) + " fields");
    type = static_cast<unsigned char>(bytes_[at_++]);
    return true;
  }

  bool Text(std::string& text) {
    const std::size_t end = bytes_.find('\0', at_);
    if (end == std::string::npos) return Fail("the file ends inside a text");
    text.assign(bytes_, at_, end - at_);
    at_ = end + 1;
    return true;
  }

  bool Skip(std::size_t size) {
    // at_ never passes the size, so this difference cannot wrap.
    if (bytes_.size() - at_ < size) return Fail("the file ends inside a number");
    at_ += size;
    return true;
  }

  bool Fail(const std::string& what) {
    problem_ = "byte " + std::to_string(at_) + ": " + what;
    return false;
  }

  const std::string& bytes_;
  std::size_t at_ = 0, fields_ = 0;
  std::string problem_;
};

}  // namespace

bool Read(const std::string& bytes, std::vector<Shortcut>& shortcuts, std::string& problem) {
  shortcuts.clear();
  Reader reader(bytes);
  // On failure the shortcuts read before the broken byte stay in the vector.
  if (reader.ReadFile(shortcuts)) return true;
  problem = reader.problem();
  return false;
}

}  // namespace steam_shortcuts
