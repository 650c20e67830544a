// The 32-bit programs of this build are true 32-bit Windows programs that need no runtime DLLs
// of their own beside them. The settings unit test program is built in every configuration, so
// it shows what the toolchain gives every program.
#include <gtest/gtest.h>

#include <string>

#include "pe_file.h"
#include "test_files.h"

namespace {

using test_files::Lower;

TEST(Win32Toolchain, ProgramsAreI386AndImportOnlySystemDlls) {
  PeFile pe(KIT_WIN32_DIR "/tests/settings_tests.exe");
  ASSERT_TRUE(pe.valid()) << "build the win32 preset first";
  EXPECT_EQ(pe.machine(), PeFile::kMachineI386);
  EXPECT_FALSE(pe.is_pe32_plus());
  for (const std::string& dll : pe.ImportedDlls()) {
    const std::string name = Lower(dll);
    EXPECT_TRUE(name == "kernel32.dll" || name == "msvcrt.dll" || name == "user32.dll" ||
                name == "advapi32.dll")
        << "unexpected import " << dll;
  }
}

}  // namespace
