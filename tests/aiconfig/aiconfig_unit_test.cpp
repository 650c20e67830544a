// The small pieces of aiconfig that the golden cases show only in passing: the nearest choice of
// a mistyped word, the unified difference of the previews, SHA-256 against known answers, the
// memory the PE reader asks for on a file that claims more than it holds, the quoting of suggested
// commands, the help's width and its agreement with each command's parser, the table of the proxy's
// log lines against the proxy's own formats and the player's guide, doctor's list of the archive's
// files against the guide's, and UTF-8 written in pieces as the Windows console is given it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/text_diff.h"
#include "base/utf8_pieces.h"
#include "cli/help.h"
#include "doctor/doctor.h"
#include "doctor/kit_checks.h"
#include "doctor/proxy_log.h"
#include "files.h"
#include "kit/kit_files.h"
#include "kit/program_version.h"
#include "kit/sha256.h"
#include "output/refusal.h"
#include "output/suggest.h"
#include "pe_file.h"
#include "settings/check.h"
#include "settings_wording.h"

// Every plain new and delete of this program goes through these, so that a test can see the
// largest single request made while it watches; a request past kRequestCap then fails at once
// with std::bad_alloc, rather than the test filling gigabytes.
namespace {
constexpr std::size_t kRequestCap = 64u << 20;
std::atomic<bool> g_watching{false};
std::atomic<std::size_t> g_largest_request{0};
}  // namespace

void* operator new(std::size_t size) {
  if (g_watching) {
    std::size_t largest = g_largest_request;
    while (size > largest && !g_largest_request.compare_exchange_weak(largest, size)) {
    }
    if (size > kRequestCap) throw std::bad_alloc();
  }
  if (void* memory = std::malloc(size != 0 ? size : 1)) return memory;
  throw std::bad_alloc();
}
// These pair malloc with free by design; GCC, seeing a plain new inlined into a test beside a free,
// takes them for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

// While it lives, the largest single request is recorded.
class WatchedAllocations {
 public:
  WatchedAllocations() {
    g_largest_request = 0;
    g_watching = true;
  }
  ~WatchedAllocations() { g_watching = false; }
  WatchedAllocations(const WatchedAllocations&) = delete;
  WatchedAllocations& operator=(const WatchedAllocations&) = delete;
  std::size_t largest() const { return g_largest_request; }
};

// A full disk's advice names how much to free only where the caller knows it; any other call
// that found the disk full asks for some space, never for a made-up figure.
TEST(Refusal, FullDiskAdviceNamesOnlyTheRoomGiven) {
#ifdef _WIN32
  const unsigned long disk_full = 112;  // ERROR_DISK_FULL
#else
  const unsigned long disk_full = ENOSPC;
#endif
  const std::string some = refusal::Because(disk_full, "game/x");
  EXPECT_NE(some.find("the disk is full: free some space on it"), std::string::npos) << some;
  const std::string named = refusal::Because(disk_full, "game/x", 5000);
  EXPECT_NE(named.find("the disk is full: free at least 5 KB on it"), std::string::npos) << named;
}

TEST(Suggest, EditDistanceCountsSwapsAsOneAndIgnoresCase) {
  struct Case {
    const char* a;
    const char* b;
    int distance;
  } cases[] = {{"shwo", "show", 1},    {"SHOW", "show", 0}, {"hadr", "Hard", 1},
               {"sett", "set", 1},     {"", "set", 3},      {"doctr", "doctor", 1},
               {"reset", "format", 5}, {"abc", "cab", 2}};
  for (const Case& c : cases) EXPECT_EQ(EditDistance(c.a, c.b), c.distance) << c.a << " " << c.b;
  EXPECT_GT(EditDistance(std::string(100, 's'), "show"), kSuggestDistance);
}

TEST(Suggest, NearestChoiceWithinTwoEditsOrTheList) {
  const std::vector<std::string> levels = {"Easy", "Standard", "Hard", "Harder", "Insane", "all"};
  EXPECT_EQ(NearestChoice("hader", levels), "Harder");
  EXPECT_EQ(NearestChoice("insan", levels), "Insane");
  EXPECT_EQ(NearestChoice("hardest", levels), "Harder");
  EXPECT_EQ(NearestChoice("nightmare", levels), "");
  EXPECT_EQ(NearestChoice("x", levels), "") << "one letter is near nothing";
  EXPECT_EQ(UnknownWord("level", "zz", {"a1", "b1"}), "unknown level \"zz\" (one of: a1, b1)");
  EXPECT_EQ(UnknownWord("command", "shwo", {"show", "set"}),
            "unknown command \"shwo\" (did you mean \"show\"?)");
}

// Applies a unified difference to old_text, checking every context and removed line against it.
bool Apply(const std::string& old_text, const std::string& diff, std::string& result) {
  std::vector<std::string> old_lines;
  std::istringstream in(old_text);
  for (std::string line; std::getline(in, line);) old_lines.push_back(line);
  std::istringstream patch(diff);
  std::string line;
  std::getline(patch, line);  // ---
  std::getline(patch, line);  // +++
  std::vector<std::string> out;
  std::size_t at = 0;
  while (std::getline(patch, line)) {
    if (line.compare(0, 4, "@@ -") == 0) {
      std::size_t start = std::stoul(line.substr(4));
      const std::size_t comma = line.find(',');
      const std::size_t space = line.find(' ', 4);
      const bool empty = comma != std::string::npos && comma < space &&
                         line.substr(comma + 1, space - comma - 1) == "0";
      const std::size_t first = empty ? start : start - 1;
      if (first < at) return false;
      while (at < first) out.push_back(old_lines.at(at++));
      continue;
    }
    if (line.empty()) return false;
    const std::string text = line.substr(1);
    if (line[0] == ' ' || line[0] == '-') {
      if (at >= old_lines.size() || old_lines[at] != text) return false;
      ++at;
      if (line[0] == ' ') out.push_back(text);
    } else if (line[0] == '+') {
      out.push_back(text);
    } else {
      return false;
    }
  }
  while (at < old_lines.size()) out.push_back(old_lines[at++]);
  result.clear();
  for (const std::string& l : out) result += l + "\n";
  return true;
}

TEST(TextDiff, SmallChangeAsDiffPrintsIt) {
  const std::string a = "a\nb\nc\nd\ne\nf\ng\nh\n", b = "a\nb\nc\nD\ne\nf\ng\nh\ni\n";
  EXPECT_EQ(UnifiedDiff(a, b, "x", "y"),
            "--- x\n+++ y\n@@ -1,8 +1,9 @@\n a\n b\n c\n-d\n+D\n e\n f\n g\n h\n+i\n");
  EXPECT_EQ(UnifiedDiff(a, a, "x", "y"), "");
  EXPECT_EQ(UnifiedDiff("", "a\n", "x", "y"), "--- x\n+++ y\n@@ -0,0 +1 @@\n+a\n");
  EXPECT_EQ(UnifiedDiff("a", "a\n", "x", "y"),
            "--- x\n+++ y\n@@ -1 +1 @@\n-a\n\\ No newline at end of file\n+a\n");
}

// Random texts over a few lines: the difference, applied to the old text, gives the new one, and
// far-apart changes make hunks of their own.
TEST(TextDiff, AppliedDifferenceGivesTheNewText) {
  std::mt19937 random(17);
  for (int round = 0; round < 500; ++round) {
    std::string a, b;
    const int n = static_cast<int>(random() % 40), m = static_cast<int>(random() % 40);
    for (int i = 0; i < n; ++i) a += std::string(1, static_cast<char>('a' + random() % 4)) + "\n";
    for (int i = 0; i < m; ++i) b += std::string(1, static_cast<char>('a' + random() % 4)) + "\n";
    const std::string diff = UnifiedDiff(a, b, "old", "new");
    std::string result;
    ASSERT_TRUE(Apply(a, diff, result)) << a << "\n=>\n" << b << "\n" << diff;
    EXPECT_EQ(result, b) << diff;
  }
  std::string many, changed;
  for (int i = 0; i < 100; ++i) {
    many += std::to_string(i) + "\n";
    changed += (i == 10 || i == 90 ? "x" : std::to_string(i)) + "\n";
  }
  const std::string diff = UnifiedDiff(many, changed, "old", "new");
  EXPECT_NE(diff.find("@@ -8,7 +8,7 @@"), std::string::npos) << diff;
  EXPECT_NE(diff.find("@@ -88,7 +88,7 @@"), std::string::npos) << diff;
}

// Texts too long to compare line by line in bounded memory become one change of their middle.
TEST(TextDiff, HugeTextsStayBounded) {
  std::string a, b;
  for (int i = 0; i < 5000; ++i) {
    a += "a" + std::to_string(i) + "\n";
    b += "b" + std::to_string(i) + "\n";
  }
  const std::string diff = UnifiedDiff("head\n" + a + "tail\n", "head\n" + b + "tail\n", "o", "n");
  const std::string start = "--- o\n+++ n\n@@ -1,5002 +1,5002 @@\n head\n-a0\n";
  EXPECT_EQ(diff.compare(0, start.size(), start), 0) << diff.substr(0, 80);
  std::string result;
  ASSERT_TRUE(Apply("head\n" + a + "tail\n", diff, result));
  EXPECT_EQ(result, "head\n" + b + "tail\n");
}

// A character cut at the end is held back; anything else, UTF-8 or not, goes on.
TEST(Utf8Pieces, WholeLengthHoldsOnlyACutCharacter) {
  const struct {
    std::string text;
    std::size_t whole;
  } cases[] = {
      {"", 0},
      {"Jos\xC3\xA9", 5},        // é whole
      {"Jos\xC3", 3},            // é cut after its lead
      {"1\xC2", 1},              // ° cut: the lowest lead of two bytes
      {"\xE6\x97\xA5", 3},       // 日 whole
      {"a\xE6\x97", 1},          // 日 cut after two of three
      {"a\xE6", 1},              // and after one
      {"\xF0\x9F\x98\x80", 4},   // an emoji whole
      {"\xF0\x9F\x98", 0},       // and cut
      {"\xD0\x98\xD0", 2},       // И whole, then a cut one
      {"Jos\xE9 Games", 10},     // Latin-1 é, followed by more: not UTF-8, on
      {"a\x80", 2},              // a stray continuation byte
      {"a\x80\x80\x80\x80", 5},  // more than a character's worth of them
      {"\xC0", 1},               // bytes that start no character
      {"\xF5\x80", 2},           // past the last lead byte
      {"\xE0\x80", 2},           // an overlong form's start
      {"\xED\xA0", 2},           // a surrogate's
      {"\xF4\x90\x80", 3},       // past U+10FFFF
      {"\xE0\xA0", 0},           // U+0800 cut: its second byte fits
      {"\xC3\xA9\xA9", 3},       // a continuation too many
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_pieces::WholeLength(c.text.data(), c.text.size()), c.whole) << c.text;
  }
}

namespace {
// Whether text is UTF-8 throughout, by a decoder of the test's own.
bool IsUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    std::uint32_t code = lead;
    if (lead >= 0x80) {
      if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
      } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
      } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
      } else {
        return false;
      }
      code = lead & (0x7F >> length);
      if (i + length > text.size()) return false;
      for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return false;
        code = (code << 6) | (next & 0x3F);
      }
      const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
      if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return false;
      }
    }
    i += length;
  }
  return true;
}
}  // namespace

// Text cut anywhere, in pieces of every size: every run handed on is UTF-8 of its own, nothing is
// lost or doubled, and once the text has ended nothing is held. Bytes that are not UTF-8 are
// handed on as they come, never held for more than a character's start.
TEST(Utf8Pieces, JoinerHandsOnWholeCharactersOnly) {
  const std::string text =
      "\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B/Jos\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC "
      "\xF0\x9F\x8E\xAE \xCE\xA9\n";  // Игры/José 日本, an emoji, Ω
  ASSERT_TRUE(IsUtf8(text));
  for (std::size_t size = 1; size <= text.size(); ++size) {
    for (std::size_t first = 0; first < size && first < text.size(); ++first) {
      utf8_pieces::Joiner joiner;
      std::string joined;
      // A first piece of its own length, then pieces of size bytes.
      for (std::size_t at = 0; at < text.size();) {
        const std::size_t count = std::min(at == 0 && first > 0 ? first : size, text.size() - at);
        const std::string run = joiner.Take(text.data() + at, count);
        EXPECT_TRUE(IsUtf8(run)) << "pieces of " << size << " after " << first << ": " << run;
        joined += run;
        at += count;
      }
      EXPECT_EQ(joined, text) << "pieces of " << size << " after " << first;
      EXPECT_FALSE(joiner.holding());
    }
  }
  utf8_pieces::Joiner latin;
  EXPECT_EQ(latin.Take("Jos\xE9", 4), "Jos");  // could be a character's start
  EXPECT_TRUE(latin.holding());
  EXPECT_EQ(latin.Take(" Games\n", 7), "\xE9 Games\n");
  EXPECT_FALSE(latin.holding());
  EXPECT_EQ(latin.Take("\x80\x80\x80\x80\x80", 5), "\x80\x80\x80\x80\x80");
  EXPECT_FALSE(latin.holding());
}

// Known answers of FIPS 180-4 and of the lengths around a block's end: 55 bytes still take their
// length in the same block, 56 to 63 need a second one, 64 fill one exactly.
TEST(Sha256, KnownAnswers) {
  struct Case {
    std::string text;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"}};
  for (const Case& c : cases) {
    EXPECT_EQ(Sha256Hex(c.text), c.digest) << c.text.size() << " bytes";
    // The same bytes fed in uneven pieces, as a file is read.
    Sha256 pieces;
    for (std::size_t at = 0, piece = 1; at < c.text.size(); at += piece, piece = piece * 3 + 1) {
      pieces.Add(c.text.data() + at, std::min(piece, c.text.size() - at));
    }
    EXPECT_EQ(pieces.HexDigest(), c.digest) << c.text.size() << " bytes in pieces";
  }
}

// A file past the limit is too large, told apart from one that cannot be read; one at the limit
// is hashed whole. doctor says so of a proxy past its limit.
TEST(Sha256, AFileOverTheLimitIsTooLargeNotUnreadable) {
  const std::string folder = "hash-limit-test";
  files::MakeFolder(folder);
  const std::string file = files::Join(folder, kit_files::PathOf(kit_files::Role::kProxy));
  const std::string bytes(1000, 'p');
  std::ofstream(file, std::ios::binary) << bytes;
  std::string hex = "left over";
  EXPECT_EQ(HashFile(file, 1000, hex), FileHashOutcome::kHashed);
  EXPECT_EQ(hex, Sha256Hex(bytes));
  EXPECT_EQ(HashFile(file, 999, hex), FileHashOutcome::kTooLarge);
  EXPECT_EQ(hex, "");
  EXPECT_EQ(HashFile(files::Join(folder, "none"), 1000, hex), FileHashOutcome::kUnreadable);
  {
    // One byte past the limit doctor hashes a proxy to, as a hole where the system makes one.
    std::ofstream big(file, std::ios::binary | std::ios::trunc);
    big.seekp(static_cast<std::streamoff>(program_version::kMaxRead));
    big.put('x');
  }
  const std::string message = ProxyBuild(folder).message;
  EXPECT_NE(message.find("(too large to check: larger than 16 MiB)"), std::string::npos) << message;
  EXPECT_EQ(message.find("unreadable"), std::string::npos) << message;
  files::RemoveFile(file);
  files::RemoveEmptyFolder(folder);
}

// A 32-bit DLL of file_size bytes whose one section (RVA 0x1000) says its bytes lie at raw_offset
// and are raw_size long; its export and resource tables point into that section.
std::vector<std::uint8_t> DllWithSection(std::uint32_t file_size, std::uint32_t raw_offset,
                                         std::uint32_t raw_size) {
  std::vector<std::uint8_t> bytes(file_size, 0xAB);
  const auto put = [&bytes](std::size_t at, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  std::memset(bytes.data(), 0, 0x200);
  put(0, 'M' | 'Z' << 8, 2);
  put(0x3C, 0x40, 4);
  put(0x40, 'P' | 'E' << 8, 4);
  put(0x44, 0x14C, 2);   // i386
  put(0x46, 1, 2);       // one section
  put(0x54, 0xE0, 2);    // the optional header's size
  put(0x56, 0x2102, 2);  // a DLL
  const std::size_t optional = 0x58;
  put(optional, 0x10B, 2);
  put(optional + 92, 16, 4);      // data directories
  put(optional + 96, 0x1000, 4);  // exports
  put(optional + 96 + 4, 40, 4);
  put(optional + 96 + 16, 0x1000, 4);  // resources
  put(optional + 96 + 20, 16, 4);
  const std::size_t section = optional + 0xE0;
  std::memcpy(&bytes[section], ".rsrc", 5);
  put(section + 8, raw_size, 4);  // virtual size
  put(section + 12, 0x1000, 4);   // RVA
  put(section + 16, raw_size, 4);
  put(section + 20, raw_offset, 4);
  return bytes;
}

// A section whose bytes begin at the file's end or past it reads as nothing, and asking for
// 4 GB there asks the system for nothing of that size; where the section begins inside the
// file, what the file holds is read.
TEST(PeReader, SectionAtOrPastTheEndAsksForNoMemory) {
  struct Case {
    std::uint32_t raw_offset;
    std::size_t readable;
  } cases[] = {{0x400, 0}, {0x401, 0}, {0x600, 0}, {0xFFFFF000u, 0}, {0x200, 0x200}};
  for (const Case& c : cases) {
    const PeFile pe(DllWithSection(0x400, c.raw_offset, 0xFFFFF000u));
    ASSERT_TRUE(pe.valid()) << std::hex << c.raw_offset;
    WatchedAllocations watch;
    EXPECT_EQ(pe.BytesAtRva(0x1000, 0xFFFFFFFFu).size(), c.readable) << std::hex << c.raw_offset;
    EXPECT_EQ(pe.BytesAtRva(0x1000 + 0x80000000u, 0xFFFFFFFFu).size(), 0u)
        << std::hex << c.raw_offset;
    pe.Exports();
    pe.Resources();
    EXPECT_LE(watch.largest(), 1u << 20) << std::hex << c.raw_offset;
  }
}

}  // namespace

namespace {

std::string SourceFile(const std::string& relative) {
  std::ifstream in(std::string(KIT_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text with every run of white space made one space, as the guide's wrapped lines read.
std::string OneLine(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool space = c == ' ' || c == '\n' || c == '\r' || c == '\t';
    if (space && (out.empty() || out.back() == ' ')) continue;
    out += space ? ' ' : c;
  }
  return out;
}

// A line as the proxy's format gives it, without its line end: each conversion replaced by the
// value printf would print for it.
std::string FormatLine(const char* format, const std::string& number, const std::string& word,
                       unsigned long code) {
  std::string line;
  for (const char* at = format; *at != '\0'; ++at) {
    if (*at != '%') {
      if (*at != '\r' && *at != '\n') line += *at;
      continue;
    }
    const std::string rest = at;
    if (rest.compare(0, 3, "%lu") == 0) {
      line += number;
      at += 2;
    } else if (rest.compare(0, 4, "%.*s") == 0) {
      line += word;
      at += 3;
    } else if (rest.compare(0, 2, "%s") == 0) {
      line += word;
      at += 1;
    } else if (rest.compare(0, 2, "%u") == 0) {
      line += std::to_string(code);
      at += 1;
    } else {
      ADD_FAILURE() << "a conversion the test does not know in " << format;
    }
  }
  return line;
}

// The values that show a row's outcome: the number after "->", the word or the text.
void OutcomeValues(LogOutcome outcome, std::string& number, std::string& word) {
  number = outcome == LogOutcome::kZero ? "0" : "268435456";
  word = outcome == LogOutcome::kFalse       ? "false"
         : outcome == LogOutcome::kNewText   ? "winter assault"
         : outcome == LogOutcome::kOtherText ? "dark crusade (1.2) (5)"
                                             : "true";
}

}  // namespace

// Every row, built from the proxy's own format, gets the row's verdict and words; a failure line
// gets the next step of its error code's row, or its own for a code without one.
TEST(ProxyLog, EveryFormatAndOutcomeGetsItsRow) {
  std::vector<unsigned long> codes = {0, 87};
  for (const LogErrorRow& error : ProxyLogErrors()) codes.push_back(error.code);
  for (const LogLineRow& row : ProxyLogLines()) {
    for (unsigned long code : codes) {
      std::string number, word;
      OutcomeValues(row.outcome, number, word);
      const std::string line = FormatLine(row.format, number, word, code);
      Verdict verdict = Verdict::kOk;
      const std::string words = ExplainLogLine(line, verdict);
      SCOPED_TRACE(line);
      EXPECT_EQ(verdict, row.verdict);
      if (row.verdict == Verdict::kOk) {
        EXPECT_EQ(words, row.explanation);
        continue;
      }
      EXPECT_EQ(words.rfind(row.explanation, 0), 0u) << words;
      std::string next = row.next;
      for (const LogErrorRow& error : ProxyLogErrors()) {
        if (error.code == code) {
          next = error.next;
          EXPECT_NE(words.find(error.explanation), std::string::npos) << words;
        }
      }
      EXPECT_FALSE(next.empty());
      EXPECT_EQ(words.substr(words.size() - next.size()), next) << words;
    }
  }
}

// A line of no format, or a format's line with a value it cannot hold, is not the proxy's.
TEST(ProxyLog, OtherLinesAreForeign) {
  for (const char* line :
       {"Log opened", "Log opened (x)", "LoadLibrary(\"VAVIra.dll\") -> (0)",
        "VirtualProtect(...) -> maybe (0)", "GetProcAddress(\"GetDllVersion\") -> 1 (0)",
        "Log closing (0) trailing", ""}) {
    Verdict verdict = Verdict::kOk;
    EXPECT_EQ(ExplainLogLine(line, verdict),
              std::string(kForeignLogLine) + "; " + kForeignLogLineNext)
        << line;
    EXPECT_EQ(verdict, Verdict::kWarning) << line;
  }
}

// The table covers every format of the proxy's header, and the proxy writes no line but those:
// a new line in the proxy cannot go unexplained.
TEST(ProxyLog, TheTableCoversEveryLineTheProxyWrites) {
  const std::string header = SourceFile("proxy/log_lines.h");
  const std::string proxy = SourceFile("proxy/ostrel_dll.cpp");
  ASSERT_FALSE(header.empty());
  ASSERT_FALSE(proxy.empty());
  std::set<std::string> in_table;
  for (const LogLineRow& row : ProxyLogLines()) in_table.insert(row.macro);
  std::set<std::string> defined;
  const std::regex define("#define (KIT_LOG_[A-Z_]+)");
  for (std::sregex_iterator it(header.begin(), header.end(), define), end; it != end; ++it) {
    defined.insert((*it)[1]);
  }
  EXPECT_EQ(defined, in_table);
  const std::regex call("WriteLogLine\\(log, *([^,(]*)");
  int calls = 0;
  for (std::sregex_iterator it(proxy.begin(), proxy.end(), call), end; it != end; ++it) {
    ++calls;
    EXPECT_EQ(in_table.count((*it)[1]), 1u)
        << "the proxy writes a line not in log_lines.h: " << (*it)[1];
  }
  EXPECT_EQ(calls, static_cast<int>(defined.size()));
}

// The guide's log section lists every line and every error code with doctor's own words.
TEST(ProxyLog, TheGuideSaysWhatDoctorSays) {
  const std::string guide = OneLine(SourceFile("docs/player-guide.txt"));
  ASSERT_FALSE(guide.empty());
  for (const LogLineRow& row : ProxyLogLines()) {
    const std::string format = row.format;
    EXPECT_NE(guide.find(OneLine(format.substr(0, format.find('%')))), std::string::npos)
        << "the guide does not show " << format;
    EXPECT_NE(guide.find(row.explanation), std::string::npos) << row.explanation;
    EXPECT_NE(guide.find(row.next), std::string::npos) << row.next;
  }
  for (const LogErrorRow& error : ProxyLogErrors()) {
    EXPECT_NE(guide.find(std::to_string(error.code) + " " + error.explanation), std::string::npos)
        << error.explanation;
    EXPECT_NE(guide.find(error.next), std::string::npos) << error.next;
  }
  EXPECT_NE(guide.find(kForeignLogLine), std::string::npos);
  EXPECT_NE(guide.find(kForeignLogLineNext), std::string::npos);
}

// The guide's list of the sliders says what each one offers as the sliders' table has it: each
// word of a slider with words, and for one with a unit its lowest and highest values and its
// step; it quotes no label that the slider does not show.
TEST(Sliders, TheGuideSaysWhatEachOffers) {
  std::istringstream lines(SourceFile("docs/player-guide.txt"));
  // Between "Sliders:" and "Check boxes": an entry a slider, its caption two columns in and its
  // text after a run of spaces, continued on lines that start with more spaces.
  std::map<std::string, std::string> entries;
  std::string caption;
  bool in_list = false;
  for (std::string line; std::getline(lines, line);) {
    if (line == "Sliders:") in_list = true;
    if (!in_list) continue;
    if (line.rfind("Check boxes", 0) == 0) break;
    if (line.size() > 2 && line.compare(0, 2, "  ") == 0 && line[2] != ' ') {
      const std::size_t gap = line.find("  ", 2);
      caption = line.substr(2, gap == std::string::npos ? std::string::npos : gap - 2);
      entries[caption] = gap == std::string::npos ? "" : line.substr(gap);
    } else if (!caption.empty()) {
      entries[caption] += " " + line;
    }
  }
  ASSERT_FALSE(entries.empty()) << "docs/player-guide.txt has no list of the sliders";
  for (int s = 0; s < wording::kSliderCount; ++s) {
    const wording::Slider& slider = wording::kSliders[s];
    const auto entry = entries.find(slider.caption);
    if (entry == entries.end()) {
      ADD_FAILURE() << "docs/player-guide.txt: the sliders' list has no entry " << slider.caption;
      continue;
    }
    const std::string text = OneLine(entry->second);
    std::set<std::string> labels;
    for (int p = slider.range.minimum; p <= slider.range.maximum; ++p) {
      char buffer[wording::kAttackDelayLabelSize];
      const char* label = wording::SliderLabel(slider, p * slider.step, buffer);
      if (label != nullptr) labels.insert(label);
    }
    if (slider.words != nullptr) {
      for (const std::string& label : labels) {
        EXPECT_NE(text.find("\"" + label + "\""), std::string::npos)
            << "docs/player-guide.txt, slider " << slider.caption << ": \"" << label
            << "\" (kSliders) missing from: " << text;
      }
    } else {
      const std::int32_t low = wording::LowestValue(slider), high = wording::HighestValue(slider);
      const std::string range = std::to_string(low) + " to " + std::to_string(high) +
                                " in steps of " + std::to_string(slider.step);
      const std::string shown = "\"" + std::to_string(low) + " " + slider.unit + "\" ... \"" +
                                std::to_string(high) + " " + slider.unit + "\"";
      for (const std::string& expected : {range, shown}) {
        EXPECT_NE(text.find(expected), std::string::npos)
            << "docs/player-guide.txt, slider " << slider.caption << ": expected \"" << expected
            << "\" (kSliders) in: " << text;
      }
      char buffer[wording::kAttackDelayLabelSize];
      labels.insert(wording::SliderLabel(slider, low, buffer));
      labels.insert(wording::SliderLabel(slider, high, buffer));
    }
    // Every quoted label of the entry is one the slider shows.
    for (std::size_t open = text.find('"'); open != std::string::npos;) {
      const std::size_t close = text.find('"', open + 1);
      if (close == std::string::npos) break;
      const std::string quoted = text.substr(open + 1, close - open - 1);
      EXPECT_EQ(labels.count(quoted), 1u) << "docs/player-guide.txt, slider " << slider.caption
                                          << ": \"" << quoted << "\" is no label of it in kSliders";
      open = text.find('"', close + 1);
    }
  }
}

// The kit's table of files (which install, uninstall, doctor and the menu read) is the list the
// guide gives of both archives, which the release check holds to the archives themselves: every
// file of the zip, and the native aiconfig in the Linux archive alone.
TEST(KitFiles, TheTableIsTheGuidesLists) {
  std::istringstream lines(SourceFile("docs/player-guide.txt"));
  const std::string linux_folder = "ai-control-kit-@VERSION@-linux-x86_64/";
  std::set<std::string> listed, in_zip;
  int lists = 0;
  bool in_list = false;
  std::string line;
  while (std::getline(lines, line)) {
    if (line.compare(0, 9, "Files of ") == 0) {
      ++lists;
      in_list = true;
      continue;
    }
    if (line.empty()) in_list = false;
    if (!in_list) continue;
    std::string name = line.substr(std::min(line.find_first_not_of(' '), line.size()));
    if (name.compare(0, linux_folder.size(), linux_folder) == 0) {
      name.erase(0, linux_folder.size());
    }
    if (name.empty() || name.back() == '/') continue;
    listed.insert(name);
    if (lists == 1) in_zip.insert(name);
  }
  EXPECT_EQ(lists, 2);
  std::set<std::string> table, table_zip;
  for (const kit_files::File& file : kit_files::kFiles) {
    table.insert(kit_files::ArchivedPath(file));
    if (!file.linux_only) table_zip.insert(kit_files::ArchivedPath(file));
  }
  EXPECT_EQ(table, listed);
  EXPECT_EQ(table_zip, in_zip);
}

// The command table is what dispatch runs: every command it names but help (which dispatch
// answers itself) has a call, each name is found as itself and once, and each example of a
// command's help runs that command.
TEST(CommandTable, EveryCommandRunsAndItsExamplesUseIt) {
  std::set<std::string> names;
  for (const Command* command : Commands()) {
    const std::string name = command->name;
    EXPECT_TRUE(names.insert(name).second) << name << " twice";
    EXPECT_EQ(FindCommand(name), command) << name;
    if (name == "help") {
      EXPECT_EQ(command->new_options, nullptr);
    } else {
      EXPECT_NE(command->new_options, nullptr) << name;
    }
    for (const char* example : command->examples) {
      const std::string words = std::string(example) + " ";
      EXPECT_NE(words.find("aiconfig " + name + " "), std::string::npos) << name << ": " << example;
    }
  }
  EXPECT_EQ(FindCommand("Show"), nullptr);
  EXPECT_EQ(FindCommand(""), nullptr);
}

// The names of the options and words a command's options add to their parser.
struct NamesTaken : OptionParser {
  void Flag(const std::string& name, bool&) override { names.push_back(name); }
  void Text(const std::string& name, std::string&) override { names.push_back(name); }
  void Number(const std::string& name, std::size_t&) override { names.push_back(name); }
  void Words(const std::string& name, std::vector<std::string>&, int, int) override {
    names.push_back(name);
  }
  std::vector<std::string> names;
};

// What a command's parser takes is what its help tells: each option is in the usage line and
// in the details, each argument in the usage line, --color only for a command that colours; and
// its exit statuses, which help lists in order and whose codes the program's help names, run
// upwards from 0.
TEST(CommandTable, TheParserTakesWhatTheHelpTells) {
  for (const Command* command : Commands()) {
    const std::string name = command->name;
    int last_code = -1;
    for (const ExitStatus& status : command->statuses) {
      if (status.when == nullptr) continue;
      EXPECT_GT(status.code, last_code) << name << ": " << status.when;
      if (last_code < 0) {
        EXPECT_EQ(status.code, 0) << name;
      }
      last_code = status.code;
    }
    EXPECT_GE(last_code, 0) << name << " has no exit status";
    if (command->new_options == nullptr) continue;
    const std::unique_ptr<CommandOptions> options = command->new_options();
    NamesTaken taken;
    options->AddOptions(taken);
    const std::string usage = command->arguments, details = command->details;
    bool colour = false;
    for (const std::string& word : taken.names) {
      if (word.compare(0, 2, "--") != 0) {
        EXPECT_NE(usage.find(word), std::string::npos) << name << ": " << word;
        continue;
      }
      colour = colour || word == "--color";
      EXPECT_NE(usage.find(word), std::string::npos) << name << ": " << word;
      EXPECT_NE(details.find(word), std::string::npos) << name << ": " << word;
    }
    EXPECT_EQ(colour, command->colours) << name;
  }
}

// A console is 80 columns wide: every line of the help fits, and a word true on one system only
// stays out of the other's help.
TEST(Help, EveryLineFitsEightyColumns) {
  std::vector<std::string> pages;
  std::ostringstream all;
  PrintHelp(all);
  pages.push_back(all.str());
  for (const Command* command : Commands()) {
    std::ostringstream one;
    PrintCommandHelp(*command, one);
    pages.push_back(one.str());
  }
  for (const std::string& page : pages) {
    std::istringstream lines(page);
    std::string line;
    while (std::getline(lines, line)) EXPECT_LE(line.size(), 80u) << line;
#ifndef _WIN32
    EXPECT_EQ(page.find("dministrator"), std::string::npos) << page;
#endif
  }
}

namespace {

// Each of doctor's checks, and its verdict on a folder that is no game folder, shows in a golden
// case as its JSON names it: a check added to the table needs a case.
TEST(DoctorChecks, EveryNameShowsInAGoldenCase) {
  std::string goldens;
  std::vector<std::string> names;
  const std::string folder = std::string(KIT_SOURCE_DIR) + "/tests/aiconfig/golden";
  ASSERT_TRUE(files::ListFolder(folder, 10000, names));
  for (const std::string& name : names) goldens += SourceFile("tests/aiconfig/golden/" + name);
  std::set<std::string> seen;
  for (const char* name : kDoctorCheckNames) {
    EXPECT_TRUE(seen.insert(name).second) << "two checks named " << name;
    EXPECT_NE(goldens.find(std::string("\"name\": \"") + name + "\""), std::string::npos)
        << "no golden case shows doctor's check \"" << name << "\" in its JSON";
  }
  EXPECT_EQ(DoctorChecks().size() + 1, std::size(kDoctorCheckNames));
}

// Each row of check's findings table is its kind's, and each code with each of its severities
// shows in a golden case as check prints it: a finding added to the table needs a case.
TEST(CheckFindings, EveryRowShowsInAGoldenCase) {
  std::string goldens;
  std::vector<std::string> names;
  const std::string folder = std::string(KIT_SOURCE_DIR) + "/tests/aiconfig/golden";
  ASSERT_TRUE(files::ListFolder(folder, 10000, names));
  for (const std::string& name : names) goldens += SourceFile("tests/aiconfig/golden/" + name);
  for (const FindingRow& row : kFindingRows) {
    EXPECT_EQ(&RowOf(row.kind), &row) << row.code;
    const std::string severity = std::string(": ") + SeverityName(row.severity) + ": ";
    const std::string code = std::string("[") + row.code + "]";
    bool shown = false;
    std::istringstream lines(goldens);
    for (std::string line; !shown && std::getline(lines, line);) {
      const std::size_t at = line.find(severity);
      shown = at != std::string::npos && line.find(code, at) != std::string::npos;
    }
    EXPECT_TRUE(shown) << "no golden case shows a " << SeverityName(row.severity) << " " << code;
  }
}

}  // namespace
