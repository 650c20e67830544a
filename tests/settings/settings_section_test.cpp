/*
 * Checks the text form of one AISettings record in both directions: WriteSection must produce
 * exact bytes, and ReadSection must take values from loosely formed text by fixed rules. The
 * writing tests collect the section in a string through Written and compare it with literal text.
 * The reading tests feed a string stream to a record and check both the returned bool and the
 * fields, most of them through one table of cases that share a single test body. A round trip then
 * joins the two halves. The last tests cover where the stream stands after a read, very long lines
 * and who owns the name.
 */
#include <cstring>
#include <limits>
#include <sstream>
#include <string>

#include "settings_test_support.h"

namespace {

// Serves both as the writer's expected output and as input for the reading tests, so a change to
// the format has to be made here once and then holds for both. The blank first line, the tabs and
// the comma after the last assignment are all part of the compared bytes.
const char kHardExample[] =
    "\n"
    "AISettings_Hard =\n"
    "{\n"
    "\tiDancing = 1,\n"
    "\tiAttackDelay = 6,\n"
    "\tiTechSpeed = -1,\n"
    "\tiHandicap = 0,\n"
    "\tbAlternativeStrategies = true,\n"
    "\tbHarassing = false,\n"
    "\tbMultiBuildings = false,\n"
    "\tbRelicUnits = false,\n"
    "\tbDonations = false,\n"
    "}\n";

// A string stream converts no line ends, so the expected texts use a bare \n on every platform.
std::string Written(const AISettings& record) {
  std::ostringstream out;
  record.WriteSection(out);
  return out.str();
}

using SectionWriteTest = SettingsTest;
using SectionReadTest = SettingsTest;

// Sets only four fields; iHandicap and the other four flags rely on a new record starting at zero,
// which FreshRecordWritesZerosAndFalse checks.
TEST_F(SectionWriteTest, WritesTheHardExampleByteForByte) {
  AISettings hard("Hard");
  hard.iDancing = 1;
  hard.iAttackDelay = 6;
  hard.iTechSpeed = -1;
  hard.bAlternativeStrategies = 1;
  const std::string text = Written(hard);
  EXPECT_EQ(text, kHardExample);
  // Counts the characters without the terminating zero. It also pins the example itself: changing
  // the writer and kHardExample together to a text of another length still fails here.
  EXPECT_EQ(text.size(), 213u);
}

TEST_F(SectionWriteTest, FreshRecordWritesZerosAndFalse) {
  AISettings easy("Easy");
  EXPECT_EQ(Written(easy),
            "\nAISettings_Easy =\n{\n\tiDancing = 0,\n\tiAttackDelay = 0,\n\tiTechSpeed = 0,\n"
            "\tiHandicap = 0,\n\tbAlternativeStrategies = false,\n\tbHarassing = false,\n"
            "\tbMultiBuildings = false,\n\tbRelicUnits = false,\n\tbDonations = false,\n}\n");
}

// The minimum takes 11 characters with its sign, the longest text a 32-bit integer can have.
TEST_F(SectionWriteTest, ExtremeIntegersAndOddFlagBytes) {
  AISettings record("X");
  record.iDancing = std::numeric_limits<std::int32_t>::min();
  record.iAttackDelay = std::numeric_limits<std::int32_t>::max();
  record.bRelicUnits = 7;  // any byte but 0 is true
  const std::string text = Written(record);
  EXPECT_NE(text.find("\tiDancing = -2147483648,\n"), std::string::npos);
  EXPECT_NE(text.find("\tiAttackDelay = 2147483647,\n"), std::string::npos);
  EXPECT_NE(text.find("\tbRelicUnits = true,\n"), std::string::npos);
}

// The cut applies to the prefix and name together, and the " =" with its line end must still
// follow. The comparison covers 1 + 11 + 244 + 3 = 259 characters: line end, prefix, what is left
// of the name, and the ending.
TEST_F(SectionWriteTest, OverlongNameIsCutAtTheHeaderBuffer) {
  const std::string name(400, 'n');
  AISettings record(name.c_str());
  const std::string text = Written(record);
  // "AISettings_" plus 244 characters fill the 256 bytes with their terminating zero.
  EXPECT_EQ(text.substr(0, 1 + 11 + 244 + 3), "\nAISettings_" + std::string(244, 'n') + " =\n");
}

// A null name must behave as an empty one. The 16 characters compared run from the leading line
// end to the opening brace.
TEST_F(SectionWriteTest, NamelessRecordWritesTheBareHeader) {
  AISettings record(nullptr);
  EXPECT_EQ(Written(record).substr(0, 16), "\nAISettings_ =\n{");
}

// Each case: a stream, the record's name, what the read returns, and the fields afterwards.
// Records start from 9 in every integer and 1 in every flag, so an untouched field shows.
struct ReadCase {
  const char* what;
  // A std::string and not a char pointer, because one case carries a zero byte inside its text.
  std::string text;
  const char* name;
  // The expected result of ReadSection: true when a closing line was reached. It is false for a
  // missing header, but also for a section that ends early, whose values are kept all the same.
  bool closed;
  // The cases are filled in by position, so the order here and in the flags below must stay as the
  // table lists it: 1, 6, -1, 0 means iDancing 1, iAttackDelay 6, iTechSpeed -1, iHandicap 0.
  std::int32_t dancing, attack_delay, tech_speed, handicap;
  std::uint8_t alternative, harassing, multi, relic, donations;
};

class ReadTable : public SettingsTest, public ::testing::WithParamInterface<ReadCase> {};

// The fields are compared even when the read returns false, since a failed read must leave them in
// a known state too. A flag read as true looks the same as an untouched one; only a flag read as
// false shows, as 0.
TEST_P(ReadTable, TakesWhatTheLenientRulesSay) {
  const ReadCase& c = GetParam();
  AISettings record(c.name);
  record.iDancing = record.iAttackDelay = record.iTechSpeed = record.iHandicap = 9;
  record.bAlternativeStrategies = record.bHarassing = record.bMultiBuildings = 1;
  record.bRelicUnits = record.bDonations = 1;
  std::istringstream in(c.text);
  EXPECT_EQ(record.ReadSection(in), c.closed);
  EXPECT_EQ(record.iDancing, c.dancing);
  EXPECT_EQ(record.iAttackDelay, c.attack_delay);
  EXPECT_EQ(record.iTechSpeed, c.tech_speed);
  EXPECT_EQ(record.iHandicap, c.handicap);
  EXPECT_EQ(record.bAlternativeStrategies, c.alternative);
  EXPECT_EQ(record.bHarassing, c.harassing);
  EXPECT_EQ(record.bMultiBuildings, c.multi);
  EXPECT_EQ(record.bRelicUnits, c.relic);
  EXPECT_EQ(record.bDonations, c.donations);
}

// Longer than the 255 characters of a line that are examined, so whatever a case puts after it on
// the same line must have no effect.
const std::string kLong(300, 'x');
// An array, so that sizeof gives the full length past the inner zero byte; the case subtracts 1
// for the terminating zero. The flag's text ends at "fal", so bHarassing becomes 0 although "true"
// follows.
const char kZeroByteText[] = "AISettings_Hard\niDancing = 1\nbHarassing = fal\0true\n}\n";

// Some results need working out. In "iDancing 5 bHarassing = true" the first equals sign after
// iDancing is followed by " true", which has no digits, so iDancing becomes 0 and bHarassing is
// not looked at. 4294967297 is 2^32 + 1 and leaves 1; -4294967298 leaves -2. With 254 letters
// before it a brace is the 255th character and closes, so iDancing stays 9; with 255 letters it is
// not seen, and the next line sets iDancing to 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadTable,
    ::testing::Values(
        ReadCase{"the written example", kHardExample, "Hard", true, 1, 6, -1, 0, 1, 0, 0, 0, 0},
        ReadCase{"empty stream", "", "Hard", false, 9, 9, 9, 9, 1, 1, 1, 1, 1},
        ReadCase{"no header", "iDancing = 1\n}\n", "Hard", false, 9, 9, 9, 9, 1, 1, 1, 1, 1},
        ReadCase{"header inside other text, no brace line needed",
                 "junk AISettings_Easy junk\niDancing = 2\n}\n", "Easy", true, 2, 9, 9, 9, 1, 1, 1,
                 1, 1},
        ReadCase{
            "Hard finds the Harder header first",
            "AISettings_Harder =\n{\niDancing = 2,\n}\nAISettings_Hard =\n{\niDancing = 1,\n}\n",
            "Hard", true, 2, 9, 9, 9, 1, 1, 1, 1, 1},
        ReadCase{"keys on the header line are ignored",
                 "AISettings_Hard = { iDancing = 1, }\niTechSpeed = 2\n}\n", "Hard", true, 9, 9, 2,
                 9, 1, 1, 1, 1, 1},
        ReadCase{"key without equals sets nothing and its brace closes",
                 "AISettings_Hard\niDancing }\niTechSpeed = 1\n}\n", "Hard", true, 9, 9, 9, 9, 1, 1,
                 1, 1, 1},
        ReadCase{"first equals after the key, even another key's",
                 "AISettings_Hard\niDancing 5 bHarassing = true\n}\n", "Hard", true, 0, 9, 9, 9, 1,
                 1, 1, 1, 1},
        ReadCase{"first key in the fixed order only",
                 "AISettings_Hard\niTechSpeed = 2, iDancing = 1\n}\n", "Hard", true, 1, 9, 9, 9, 1,
                 1, 1, 1, 1},
        ReadCase{"key inside a longer word, last occurrence wins",
                 "AISettings_Hard\nmyiDancingX = 2\n# iDancing = 1 remark\n}\n", "Hard", true, 1, 9,
                 9, 9, 1, 1, 1, 1, 1},
        ReadCase{"values: -2, +3, 6 minutes, empty",
                 "AISettings_Hard\niDancing = -2\niAttackDelay = +3\niTechSpeed = 6 minutes\n"
                 "iHandicap =\n}\n",
                 "Hard", true, -2, 3, 6, 0, 1, 1, 1, 1, 1},
        ReadCase{"values: blanks before the sign, sign without digits",
                 "AISettings_Hard\niDancing =\t \v\f 42x\niAttackDelay = - 5\n}\n", "Hard", true,
                 42, 0, 9, 9, 1, 1, 1, 1, 1},
        ReadCase{"flags: case counts, true anywhere after the equals sign",
                 "AISettings_Hard\nbAlternativeStrategies = TRUE\nbHarassing = True\n"
                 "bMultiBuildings = 1\nbRelicUnits = untrue\nbDonations = false, true\n}\n",
                 "Hard", true, 9, 9, 9, 9, 0, 0, 0, 1, 1},
        ReadCase{"huge numbers keep their low 32 bits",
                 "AISettings_Hard\niDancing = 4294967297\niAttackDelay = -4294967298\n"
                 "iTechSpeed = 2147483648\niHandicap = 99999999999999999999999\n}\n",
                 "Hard", true, 1, -2, std::numeric_limits<std::int32_t>::min(), -159383553, 1, 1, 1,
                 1, 1},
        ReadCase{"the most negative value", "AISettings_Hard\niDancing = -2147483648\n}\n", "Hard",
                 true, std::numeric_limits<std::int32_t>::min(), 9, 9, 9, 1, 1, 1, 1, 1},
        ReadCase{"brace after an assignment does not close; the next section's values follow",
                 "AISettings_Hard\niDancing = 1 }\nAISettings_Insane\niDancing = 2\niTechSpeed = "
                 "-2\n};\n",
                 "Hard", true, 2, 9, -2, 9, 1, 1, 1, 1, 1},
        ReadCase{"no closing line: values kept, false",
                 "AISettings_Hard\niDancing = 1\niAttackDelay = 4\n", "Hard", false, 1, 4, 9, 9, 1,
                 1, 1, 1, 1},
        ReadCase{"last line without line end still closes", "AISettings_Hard\niDancing = 0\n}",
                 "Hard", true, 0, 9, 9, 9, 1, 1, 1, 1, 1},
        ReadCase{"stray carriage returns change nothing",
                 "AISettings_Hard =\r\n{\r\niDancing = 2,\r\nbDonations = true\r\n}\r\n", "Hard",
                 true, 2, 9, 9, 9, 1, 1, 1, 1, 1},
        ReadCase{"a zero byte ends the line's text",
                 std::string(kZeroByteText, sizeof kZeroByteText - 1), "Hard", true, 1, 9, 9, 9, 1,
                 0, 1, 1, 1},
        ReadCase{"empty name opens at the first header",
                 "AISettings_Insane =\n{\niDancing = 2\n}\n", "", true, 2, 9, 9, 9, 1, 1, 1, 1, 1},
        ReadCase{"a line over 255 characters: its start is read, the rest skipped",
                 "AISettings_Hard\niDancing = 2 " + kLong + "iTechSpeed = 1\niAttackDelay = 4\n}\n",
                 "Hard", true, 2, 4, 9, 9, 1, 1, 1, 1, 1},
        ReadCase{"the part of a long line past 255 characters is never examined",
                 "AISettings_Hard\n" + kLong + "}\niDancing = 1\n}\n", "Hard", true, 1, 9, 9, 9, 1,
                 1, 1, 1, 1},
        ReadCase{"a long line exactly 255 characters keeps the next line",
                 "AISettings_Hard\n" + std::string(255, 'y') + "\niDancing = 1\n}\n", "Hard", true,
                 1, 9, 9, 9, 1, 1, 1, 1, 1},
        ReadCase{"a brace as the 255th character closes",
                 "AISettings_Hard\n" + std::string(254, 'y') + "}\niDancing = 1\n}\n", "Hard", true,
                 9, 9, 9, 9, 1, 1, 1, 1, 1},
        ReadCase{"a brace as the 256th character is never seen",
                 "AISettings_Hard\n" + std::string(255, 'y') + "}\niDancing = 1\n}\n", "Hard", true,
                 1, 9, 9, 9, 1, 1, 1, 1, 1},
        ReadCase{"a flag's true before the equals sign does not count",
                 "AISettings_Hard\nbHarassing true = false\n}\n", "Hard", true, 9, 9, 9, 9, 1, 0, 1,
                 1, 1}),
    [](const ::testing::TestParamInfo<ReadCase>& info) {
      // GoogleTest wants unique case names without blanks or punctuation, and the descriptions
      // have both, so they are not used as they are.
      return test_files::CaseName(info.index, info.param.what);
    });

TEST_F(SectionReadTest, RoundTripsEveryWrittenValue) {
  const std::int32_t values[] = {0,
                                 1,
                                 -1,
                                 20,
                                 -2,
                                 std::numeric_limits<std::int32_t>::max(),
                                 std::numeric_limits<std::int32_t>::min()};
  for (std::int32_t v : values) {
    AISettings source("Harder");
    source.iDancing = v;
    // The complement and not the negative, which would overflow for the minimum. It turns the
    // minimum into the maximum and back, so this field meets both ends as well.
    source.iAttackDelay = ~v;
    source.iTechSpeed = v / 2;
    source.iHandicap = v ^ 0x5a5a;
    // The text holds only true or false, so 3 comes back as 1; that is why the flags below are
    // compared with 1 and not with the source.
    source.bHarassing = 3;
    source.bDonations = 1;
    std::stringstream stream;
    source.WriteSection(stream);
    AISettings target("Harder");
    ASSERT_TRUE(target.ReadSection(stream)) << v;
    EXPECT_EQ(target.iDancing, source.iDancing);
    EXPECT_EQ(target.iAttackDelay, source.iAttackDelay);
    EXPECT_EQ(target.iTechSpeed, source.iTechSpeed);
    EXPECT_EQ(target.iHandicap, source.iHandicap);
    EXPECT_EQ(target.bHarassing, 1);
    EXPECT_EQ(target.bDonations, 1);
    EXPECT_EQ(target.bRelicUnits, 0);
  }
}

// Only the end flag is set; the whole example is still unread. A read that ignored the flag would
// set iDancing to 1.
TEST_F(SectionReadTest, StreamAlreadyAtEndReadsNothing) {
  std::istringstream in(kHardExample);
  in.setstate(std::ios::eofbit);
  AISettings hard("Hard");
  EXPECT_FALSE(hard.ReadSection(in));
  EXPECT_EQ(hard.iDancing, 0);
  // tellg returns -1 on a failed stream, so the state is cleared first; clearing does not move the
  // position.
  in.clear();
  EXPECT_EQ(in.tellg(), std::streampos(0)) << "nothing was read";
}

// The closing line is consumed with its line end and nothing beyond it, so a caller can go on with
// the same stream at the next line.
TEST_F(SectionReadTest, StopsAfterTheClosingLine) {
  std::istringstream in(std::string(kHardExample) + "tail\n");
  AISettings hard("Hard");
  ASSERT_TRUE(hard.ReadSection(in));
  std::string rest;
  std::getline(in, rest);
  EXPECT_EQ(rest, "tail");
}

// Reading a line into a fixed buffer with istream::getline sets failbit when the line does not
// fit, and nothing more can be read until it is cleared. Two thousand such lines in a row must
// neither stop the read early nor hang it, and the key after them must still arrive.
TEST_F(SectionReadTest, ManyLongLinesComeToAnEnd) {
  std::string text = "AISettings_Hard\n";
  for (int i = 0; i < 2000; ++i) text += std::string(1000, 'z') + "\n";
  text += "iDancing = 2\n}\n";
  std::istringstream in(text);
  AISettings hard("Hard");
  EXPECT_TRUE(hard.ReadSection(in));
  EXPECT_EQ(hard.iDancing, 2);
}

// Overwrites the caller's buffer after construction; the record must keep the old name, so the
// caller may change or free its own string.
TEST_F(SectionReadTest, NameIsAPrivateCopy) {
  char name[] = "Hard";
  AISettings record(name);
  std::strcpy(name, "Easy");
  EXPECT_STREQ(record.szName, "Hard");
  EXPECT_NE(record.szName, name);
}

}  // namespace
