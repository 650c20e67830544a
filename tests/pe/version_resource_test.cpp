// The version records of the 32-bit programs a player gets, read as Explorer and aiconfig doctor
// read them: both programs carry the project's one version and their own names; the proxy
// carries none. Then the version reader against damaged copies of a real record and of the
// resource tree that leads to it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "pe_file.h"
#include "pe_version.h"

namespace {

struct Program {
  const char* path;
  const char* file_name;
};

const Program kPrograms[] = {
    {KIT_WIN32_DIR "/editor/window/aiconfig_editor.exe", "aiconfig_editor.exe"},
    {KIT_WIN32_DIR "/aiconfig/aiconfig.exe", "aiconfig.exe"},
};

std::string Expected(const std::uint16_t (&v)[4]) {
  return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." +
         std::to_string(v[3]);
}

TEST(VersionResource, EachProgramCarriesTheProjectVersionAndItsOwnNames) {
  std::uint16_t project[4];
  ASSERT_TRUE(pe_version::ParseVersionText(KIT_PROJECT_VERSION, project));
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.file_name);
    const PeFile pe(program.path);
    ASSERT_TRUE(pe.valid()) << "build the win32 preset first";
    const PeVersion version = pe_version::Read(pe);
    ASSERT_TRUE(version.found);
    EXPECT_EQ(version.FileVersionText(), Expected(project));
    EXPECT_EQ(std::memcmp(version.product_version, project, sizeof(project)), 0);
    EXPECT_EQ(version.String("FileVersion"), KIT_PROJECT_VERSION);
    EXPECT_EQ(version.String("ProductVersion"), KIT_PROJECT_VERSION);
    EXPECT_EQ(version.String("ProductName"), "AI Control kit");
    EXPECT_EQ(version.String("OriginalFilename"), program.file_name);
    EXPECT_EQ(version.String("InternalName") + ".exe", program.file_name);
    EXPECT_FALSE(version.String("FileDescription").empty());
    EXPECT_NE(version.String("LegalCopyright").find("MIT License"), std::string::npos);

    // The reader's walk of the tree finds the one record that the whole-tree listing holds.
    int records = 0;
    for (const PeFile::Resource& r : pe.Resources()) {
      if (r.type != PeFile::kResourceVersion) continue;
      ++records;
      const PeVersion listed = pe_version::Parse(r.data.data(), r.data.size());
      EXPECT_EQ(listed.FileVersionText(), version.FileVersionText());
      EXPECT_EQ(listed.strings, version.strings);
    }
    EXPECT_EQ(records, 1);
  }
}

TEST(VersionResource, TheProxyCarriesNone) {
  const PeFile pe(KIT_WIN32_DIR "/proxy/Ostrel_Dll.dll");
  ASSERT_TRUE(pe.valid());
  EXPECT_FALSE(pe_version::Read(pe).found);
}

TEST(VersionText, ReadsOneToFourNumbersAndRefusesTheRest) {
  const struct {
    const char* text;
    bool ok;
    std::uint16_t v[4];
  } cases[] = {
      {"1.1.0", true, {1, 1, 0, 0}},
      {"2", true, {2, 0, 0, 0}},
      {"1.2.3.4", true, {1, 2, 3, 4}},
      {"65535.0.0.1", true, {65535, 0, 0, 1}},
      {"1.2.3.4.5", false, {}},
      {"65536", false, {}},
      {"1..2", false, {}},
      {"1.2.", false, {}},
      {"", false, {}},
      {"v1.0", false, {}},
      {"99999999999999999999", false, {}},
  };
  for (const auto& c : cases) {
    std::uint16_t v[4] = {9, 9, 9, 9};
    EXPECT_EQ(pe_version::ParseVersionText(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(std::memcmp(v, c.v, sizeof(v)), 0) << c.text;
    }
  }
}

std::vector<std::uint8_t> RealRecord() {
  const PeFile pe(kPrograms[1].path);
  for (const PeFile::Resource& r : pe.Resources()) {
    if (r.type == PeFile::kResourceVersion) return r.data;
  }
  return {};
}

void Put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Damaged records: each reads without a fault, as far as it holds together.
TEST(VersionParser, DamagedRecordsReadAsFarAsTheyHoldTogether) {
  const std::vector<std::uint8_t> good = RealRecord();
  ASSERT_GT(good.size(), 100u);
  const PeVersion whole = pe_version::Parse(good.data(), good.size());
  ASSERT_TRUE(whole.found);
  ASSERT_GE(whole.strings.size(), 7u);

  // Every copy shorter than the root's own length.
  const std::size_t root_length = good[0] | good[1] << 8;
  ASSERT_LE(root_length, good.size());
  for (std::size_t size = 0; size < root_length; ++size) {
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
    const PeVersion v = pe_version::Parse(cut.data(), cut.size());
    EXPECT_FALSE(v.found) << size << " bytes: the root's own length is past the end";
  }

  struct Damage {
    const char* what;
    void (*apply)(std::vector<std::uint8_t>&);
    bool found;
  };
  const Damage damages[] = {
      {"root longer than the data", [](std::vector<std::uint8_t>& b) { Put16(b, 0, 0xFFFF); },
       false},
      {"root shorter than its header", [](std::vector<std::uint8_t>& b) { Put16(b, 0, 4); }, false},
      {"wrong signature", [](std::vector<std::uint8_t>& b) { b[40] ^= 0xFF; }, false},
      {"key never ends",
       [](std::vector<std::uint8_t>& b) {
         for (std::size_t i = 6; i < b.size(); i += 2) Put16(b, i, 'A');
       },
       false},
      {"first child of length 0", [](std::vector<std::uint8_t>& b) { Put16(b, 92, 0); }, true},
      {"first child longer than the root",
       [](std::vector<std::uint8_t>& b) { Put16(b, 92, 0xFFF0); }, true},
      {"value length beyond the root", [](std::vector<std::uint8_t>& b) { Put16(b, 2, 0xFFFF); },
       true},
  };
  for (const Damage& d : damages) {
    std::vector<std::uint8_t> bytes = good;
    d.apply(bytes);
    const PeVersion v = pe_version::Parse(bytes.data(), bytes.size());
    EXPECT_EQ(v.found, d.found) << d.what;
    EXPECT_LE(v.strings.size(), whole.strings.size()) << d.what;
  }

  // Random damage, many times over (under the sanitizers natively): no read outside the data.
  std::mt19937 random(18);
  for (int round = 0; round < 20000; ++round) {
    std::vector<std::uint8_t> bytes = good;
    const int changes = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < changes; ++i)
      bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
    bytes.resize(random() % (bytes.size() + 1));
    const PeVersion v = pe_version::Parse(bytes.data(), bytes.size());
    ASSERT_LE(v.strings.size(), pe_version::kMaxStrings);
  }
}

// The resource tree leading to the record, damaged in the file: counts at their largest,
// offsets that would wrap past 4 GB, a record's size of 4 GB. Each reads as no record or as the
// record, within a bounded time.
TEST(VersionReader, DamagedResourceTreesEndTheSearchSafely) {
  std::vector<std::uint8_t> bytes;
  {
    std::FILE* file = std::fopen(kPrograms[1].path, "rb");
    ASSERT_NE(file, nullptr);
    std::uint8_t buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
      bytes.insert(bytes.end(), buffer, buffer + got);
    }
    std::fclose(file);
  }
  const PeFile pe(bytes);
  const std::uint32_t root = pe.ResourceDirectoryRva();
  ASSERT_NE(root, 0u);
  const PeFile::Section* section = pe.SectionOf(root);
  ASSERT_NE(section, nullptr);
  const std::size_t root_at = section->raw_offset + (root - section->virtual_address);
  // The root's entries: the version type's is found by its id.
  const std::size_t named = bytes[root_at + 12] | bytes[root_at + 13] << 8;
  const std::size_t numbered = bytes[root_at + 14] | bytes[root_at + 15] << 8;
  std::size_t version_entry = 0;
  for (std::size_t i = 0; i < named + numbered; ++i) {
    const std::size_t entry = root_at + 16 + 8 * i;
    if (bytes[entry] == 16 && bytes[entry + 1] == 0 && bytes[entry + 2] == 0 &&
        bytes[entry + 3] == 0) {
      version_entry = entry;
    }
  }
  ASSERT_NE(version_entry, 0u);

  struct Damage {
    const char* what;
    std::size_t at;
    std::vector<std::uint8_t> value;
  };
  const Damage damages[] = {
      {"root counts 65535 + 65535", root_at + 12, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"type's directory at the largest offset", version_entry + 4, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"type's target a record, not a directory", version_entry + 4, {0x00, 0x00, 0x00, 0x00}},
      {"type's directory just below 2 GB", version_entry + 4, {0xF0, 0xFF, 0xFF, 0xFF}},
  };
  for (const Damage& d : damages) {
    std::vector<std::uint8_t> broken = bytes;
    std::copy(d.value.begin(), d.value.end(), broken.begin() + static_cast<std::ptrdiff_t>(d.at));
    const PeVersion v = pe_version::Read(PeFile(broken));
    EXPECT_LE(v.strings.size(), pe_version::kMaxStrings) << d.what;
  }
  EXPECT_TRUE(pe_version::Read(pe).found) << "the undamaged file";
}

}  // namespace
