// The text of one record's section: written to the byte, read leniently by searching inside
// lines rather than parsing them.
#include <cstdio>
#include <cstring>
#include <istream>
#include <limits>
#include <ostream>

#include "ai_settings.h"

namespace {

// The section's prefix and the name, cut to fit rather than ever written past the buffer.
constexpr std::size_t kHeaderSize = 256;
// A line's characters that are examined, and its terminating zero.
constexpr std::size_t kLineSize = kLineCharactersRead + 1;

void FormHeader(const AISettings& record, char (&header)[kHeaderSize]) {
  std::snprintf(header, kHeaderSize, KIT_SECTION_PREFIX "%s",
                record.szName != nullptr ? record.szName : "");
}

const char* FlagText(std::uint8_t flag) { return flag != 0 ? "true," : "false,"; }

// Leading white space, one optional sign, the longest run of digits; the low 32 bits of the
// value, so an oversized number wraps instead of being undefined.
std::int32_t DecimalValue(const char* text) {
  while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\v' || *text == '\f' ||
         *text == '\r') {
    ++text;
  }
  bool negative = false;
  if (*text == '+' || *text == '-') {
    negative = *text == '-';
    ++text;
  }
  std::uint32_t value = 0;
  while (*text >= '0' && *text <= '9') {
    value = value * 10u + static_cast<std::uint32_t>(*text - '0');
    ++text;
  }
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

}  // namespace

const char* const kSettingsKeys[kSettingsKeyCount] = {
    "iDancing",   "iAttackDelay",    "iTechSpeed",  "iHandicap", "bAlternativeStrategies",
    "bHarassing", "bMultiBuildings", "bRelicUnits", "bDonations"};

ReadObserver::~ReadObserver() = default;

namespace {

enum class KeyKind { kInteger, kFlag };

struct Key {
  const char* name;
  KeyKind kind;
  std::int32_t AISettings::*integer;
  std::uint8_t AISettings::*flag;
};

// Tried in this order on every line; the first that counts is the only one taken.
const Key kKeys[] = {
    {"iDancing", KeyKind::kInteger, &AISettings::iDancing, nullptr},
    {"iAttackDelay", KeyKind::kInteger, &AISettings::iAttackDelay, nullptr},
    {"iTechSpeed", KeyKind::kInteger, &AISettings::iTechSpeed, nullptr},
    {"iHandicap", KeyKind::kInteger, &AISettings::iHandicap, nullptr},
    {"bAlternativeStrategies", KeyKind::kFlag, nullptr, &AISettings::bAlternativeStrategies},
    {"bHarassing", KeyKind::kFlag, nullptr, &AISettings::bHarassing},
    {"bMultiBuildings", KeyKind::kFlag, nullptr, &AISettings::bMultiBuildings},
    {"bRelicUnits", KeyKind::kFlag, nullptr, &AISettings::bRelicUnits},
    {"bDonations", KeyKind::kFlag, nullptr, &AISettings::bDonations},
};

// Takes the first key of the line that has an "=" at or after it. False when none counts.
bool TakeKeyLine(AISettings& record, const char* line, ReadObserver* observer) {
  for (const Key& key : kKeys) {
    const char* found = std::strstr(line, key.name);
    if (found == nullptr) continue;
    const char* equals = std::strchr(found, '=');
    if (equals == nullptr) continue;
    const char* value = equals + 1;
    if (key.kind == KeyKind::kInteger) {
      record.*key.integer = DecimalValue(value);
    } else {
      record.*key.flag = std::strstr(value, "true") != nullptr ? 1 : 0;
    }
    if (observer != nullptr) {
      const int index = static_cast<int>(&key - kKeys);
      observer->KeyTaken(index, value,
                         key.kind == KeyKind::kInteger ? record.*key.integer : record.*key.flag);
    }
    return true;
  }
  return false;
}

// Reads one line into the buffer. A longer line gives its first kLineCharactersRead and the rest of
// it is skipped, so the stream never stays failed and the next line is read normally. True when
// the line was cut.
bool ReadLine(std::istream& in, char (&line)[kLineSize]) {
  in.getline(line, kLineSize);
  if (in.fail() && !in.eof() && !in.bad() &&
      in.gcount() == static_cast<std::streamsize>(kLineSize - 1)) {
    in.clear();
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    return true;
  }
  return false;
}

}  // namespace

void AISettings::WriteSection(std::ostream& out) const {
  char header[kHeaderSize];
  FormHeader(*this, header);
  out << std::endl;
  out << header << " =" << std::endl;
  out << '{' << std::endl;
  out << "\tiDancing = " << iDancing << ',' << std::endl;
  out << "\tiAttackDelay = " << iAttackDelay << ',' << std::endl;
  out << "\tiTechSpeed = " << iTechSpeed << ',' << std::endl;
  out << "\tiHandicap = " << iHandicap << ',' << std::endl;
  out << "\tbAlternativeStrategies = " << FlagText(bAlternativeStrategies) << std::endl;
  out << "\tbHarassing = " << FlagText(bHarassing) << std::endl;
  out << "\tbMultiBuildings = " << FlagText(bMultiBuildings) << std::endl;
  out << "\tbRelicUnits = " << FlagText(bRelicUnits) << std::endl;
  out << "\tbDonations = " << FlagText(bDonations) << std::endl;
  out << '}' << std::endl;
}

bool AISettings::ReadSection(std::istream& in) { return ReadSection(in, nullptr); }

bool AISettings::ReadSection(std::istream& in, ReadObserver* observer) {
  char header[kHeaderSize];
  FormHeader(*this, header);
  if (observer != nullptr) observer->SearchStarted(*this);
  bool in_section = false;
  char line[kLineSize];
  while (!in.eof()) {
    // A stream that failed for another reason (a read error) would only ever deliver empty
    // lines and never reach its end: stop instead of looping.
    if (in.fail() || in.bad()) break;
    const bool cut = ReadLine(in, line);
    if (observer != nullptr) observer->LineRead(line, cut);
    if (!in_section) {
      const char* found = std::strstr(line, header);
      in_section = found != nullptr;
      if (in_section && observer != nullptr) observer->HeaderFound(line, found);
      continue;
    }
    if (TakeKeyLine(*this, line, observer)) continue;
    if (std::strchr(line, '}') != nullptr) {
      if (observer != nullptr) observer->SectionClosed(line);
      return true;
    }
    if (observer != nullptr) observer->LineSkipped(line);
  }
  if (observer != nullptr) observer->SectionUnfinished(in_section);
  return false;
}
