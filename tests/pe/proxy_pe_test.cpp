// The 32-bit proxy library as a player gets it: its name and exports as the game looks them up,
// each export nothing but one indirect jump through an address in the library's own data, and
// nothing linked in beyond the kernel and the C runtime.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "forwarded_exports.h"
#include "pe_file.h"
#include "test_files.h"

namespace {

const char kProxyPath[] = KIT_WIN32_DIR "/proxy/Ostrel_Dll.dll";
const std::uint32_t kScnExecute = 0x20000000, kScnWrite = 0x80000000;
#define KIT_COUNT_EXPORT(name, ordinal) +1
const std::size_t kExportCount = 0 KIT_PROXY_EXPORTS(KIT_COUNT_EXPORT);
#undef KIT_COUNT_EXPORT

using test_files::Lower;

// RVAs of the 32-bit absolute addresses that the loader fixes up when it moves the library.
std::set<std::uint32_t> RelocatedRvas(const PeFile& pe) {
  std::set<std::uint32_t> rvas;
  for (const PeFile::Section& section : pe.sections()) {
    if (section.name != ".reloc") continue;
    std::uint32_t block = section.virtual_address;
    const std::uint32_t end = section.virtual_address + section.virtual_size;
    while (block + 8 <= end) {
      const std::uint32_t page = pe.U32AtRva(block), size = pe.U32AtRva(block + 4);
      if (size < 8) break;
      for (std::uint32_t entry = block + 8; entry + 2 <= block + size; entry += 2) {
        const std::uint16_t value = pe.U16AtRva(entry);
        if ((value >> 12) == 3) rvas.insert(page + (value & 0x0FFF));  // 32-bit absolute
      }
      block += size;
    }
  }
  return rvas;
}

class ProxyLibrary : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pe_.valid()) << "build the win32 preset first"; }
  PeFile pe_{kProxyPath};
};

TEST_F(ProxyLibrary, IsA32BitDllNamedAndExportingLikeTheGameModule) {
  EXPECT_EQ(pe_.machine(), PeFile::kMachineI386);
  EXPECT_FALSE(pe_.is_pe32_plus());
  EXPECT_NE(pe_.characteristics() & PeFile::kFileDll, 0);
  EXPECT_EQ(pe_.ExportName(), "Ostrel_Dll.dll");
  EXPECT_EQ(pe_.ExportOrdinalBase(), 1u);

  const std::vector<PeFile::Export> exports = pe_.Exports();
  ASSERT_EQ(exports.size(), kExportCount);
  std::vector<std::pair<std::string, std::uint32_t>> named, expected;
  for (const PeFile::Export& e : exports) named.emplace_back(e.name, e.ordinal);
#define KIT_EXPECTED_EXPORT(name, ordinal) expected.emplace_back(#name, ordinal);
  KIT_PROXY_EXPORTS(KIT_EXPECTED_EXPORT)
#undef KIT_EXPECTED_EXPORT
  std::sort(named.begin(), named.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(named, expected);
}

TEST_F(ProxyLibrary, EachExportIsOneIndirectJumpThroughItsOwnDataSlot) {
  const std::set<std::uint32_t> relocated = RelocatedRvas(pe_);
  std::set<std::uint32_t> slots;
  for (const PeFile::Export& e : pe_.Exports()) {
    SCOPED_TRACE(e.name);
    const PeFile::Section* code = pe_.SectionOf(e.rva);
    ASSERT_NE(code, nullptr);
    EXPECT_NE(code->characteristics & kScnExecute, 0u) << "export not in code";

    // jmp dword ptr [slot]: FF 25 and the slot's absolute address, fixed up on relocation.
    const std::vector<std::uint8_t> bytes = pe_.BytesAtRva(e.rva, 6);
    ASSERT_EQ(bytes.size(), 6u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0x25);
    EXPECT_EQ(relocated.count(e.rva + 2), 1u) << "jump address not relocated";

    const std::uint64_t slot_address = pe_.U32AtRva(e.rva + 2);
    ASSERT_GE(slot_address, pe_.image_base());
    const std::uint32_t slot_rva = static_cast<std::uint32_t>(slot_address - pe_.image_base());
    const PeFile::Section* data = pe_.SectionOf(slot_rva);
    ASSERT_NE(data, nullptr) << "jump slot outside the library";
    EXPECT_NE(data->characteristics & kScnWrite, 0u) << "slot in " << data->name;
    EXPECT_EQ(data->characteristics & kScnExecute, 0u) << "slot in " << data->name;
    slots.insert(slot_rva);
  }
  EXPECT_EQ(slots.size(), kExportCount) << "the exports share a slot";
}

TEST_F(ProxyLibrary, ImportsOnlyTheKernelAndTheCRuntimeAndHasNoResources) {
  std::set<std::string> dlls;
  for (const std::string& dll : pe_.ImportedDlls()) dlls.insert(Lower(dll));
  EXPECT_EQ(dlls, (std::set<std::string>{"kernel32.dll", "msvcrt.dll"}));
  // No resources at all, so in particular no version record.
  EXPECT_TRUE(pe_.Resources().empty());
  for (const PeFile::Section& section : pe_.sections()) EXPECT_NE(section.name, ".rsrc");
}

}  // namespace
