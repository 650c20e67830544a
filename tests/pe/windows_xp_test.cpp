// The files a player copies start on Windows XP SP3: their headers ask for no newer Windows,
// they import only from the system libraries XP has, and none of the functions that came after
// it (post_xp_functions.h). A manifest that names an execution level would also turn off the
// per-user copies of files under Program Files that the game and the editor see, so none has one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "pe_file.h"
#include "post_xp_functions.h"

namespace {

// The deliverables, as the win32 build leaves them. One line each.
const char* const kDeliverables[] = {
    "editor/window/aiconfig_editor.exe",
    "proxy/Ostrel_Dll.dll",
    "aiconfig/aiconfig.exe",
};

// XP SP3's own libraries that the deliverables may use (COMCTL32 in its unthemed version 5).
const char* const kAllowedDlls[] = {"kernel32.dll", "user32.dll",   "comctl32.dll",
                                    "shell32.dll",  "advapi32.dll", "msvcrt.dll"};

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// A pattern of post_xp_functions.h: a name, or a name with "*" at its start and/or end.
bool Matches(const std::string& pattern, const std::string& name) {
  const bool any_start = !pattern.empty() && pattern.front() == '*';
  const bool any_end = pattern.size() > 1 && pattern.back() == '*';
  const std::string core =
      pattern.substr(any_start ? 1 : 0, pattern.size() - any_start - (any_end ? 1 : 0));
  if (any_start && any_end) return name.find(core) != std::string::npos;
  if (any_start) return name.size() >= core.size() && name.rfind(core) == name.size() - core.size();
  if (any_end) return name.compare(0, core.size(), core) == 0;
  return name == core;
}

// The entry of the list that an import falls under, or null.
const PostXpFunction* PostXpEntry(const PeFile::Import& import) {
  for (const PostXpFunction& f : kPostXpFunctions) {
    if (Lower(import.dll) == f.dll && Matches(f.pattern, import.name)) return &f;
  }
  return nullptr;
}

TEST(PostXpList, MatchesWhatItNamesAndNothingElse) {
  struct Case {
    const char* dll;
    const char* name;
    bool listed;
  };
  const Case cases[] = {
      {"KERNEL32.dll", "GetTickCount64", true},
      {"KERNEL32.dll", "GetTickCount", false},
      {"kernel32.dll", "SleepConditionVariableCS", true},
      {"KERNEL32.dll", "AcquireSRWLockExclusive", true},
      {"KERNEL32.dll", "InitOnceExecuteOnce", true},
      {"KERNEL32.dll", "FlsAlloc", true},
      {"KERNEL32.dll", "CreateEventExW", true},
      {"KERNEL32.dll", "CreateEventW", false},
      {"KERNEL32.dll", "CreateSemaphoreExW", true},
      {"KERNEL32.dll", "InitializeCriticalSection", false},
      {"ADVAPI32.dll", "RegGetValueW", true},
      {"ADVAPI32.dll", "RegQueryValueExW", false},
      {"USER32.dll", "ChangeWindowMessageFilterEx", true},
      {"comctl32.dll", "TaskDialogIndirect", true},
      {"msvcrt.dll", "strcpy_s", true},
      {"msvcrt.dll", "_wfopen_s", true},
      {"msvcrt.dll", "_set_invalid_parameter_handler", true},
      {"msvcrt.dll", "strcpy", false},
      {"msvcrt.dll", "_errno", false},
      {"KERNEL32.dll", "lstrcpy_s", false},  // "_s" is a rule of msvcrt.dll only
  };
  for (const Case& c : cases) {
    PeFile::Import import;
    import.dll = c.dll;
    import.name = c.name;
    EXPECT_EQ(PostXpEntry(import) != nullptr, c.listed)
        << c.dll << "!" << c.name << ": expected " << (c.listed ? "listed" : "not listed");
  }
}

class Deliverable : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    path_ = std::string(KIT_WIN32_DIR) + "/" + GetParam();
    pe_ = std::make_unique<PeFile>(path_);
    ASSERT_TRUE(pe_->valid()) << "build the win32 preset first: " << path_;
  }
  std::string path_;
  std::unique_ptr<PeFile> pe_;
};

TEST_P(Deliverable, AsksForNoWindowsNewerThanXp) {
  const auto version = [](unsigned major, unsigned minor) { return major * 100 + minor; };
  EXPECT_LE(version(pe_->os_version_major(), pe_->os_version_minor()), version(5, 1))
      << path_ << ": expected an operating system version of at most 5.1, got "
      << pe_->os_version_major() << "." << pe_->os_version_minor();
  EXPECT_LE(version(pe_->subsystem_version_major(), pe_->subsystem_version_minor()), version(5, 1))
      << path_ << ": expected a subsystem version of at most 5.1, got "
      << pe_->subsystem_version_major() << "." << pe_->subsystem_version_minor();
}

TEST_P(Deliverable, ImportsOnlyFromXpSystemLibraries) {
  const std::vector<std::string> dlls = pe_->ImportedDlls();
  EXPECT_FALSE(dlls.empty()) << path_ << ": no import directory read";
  for (const std::string& dll : dlls) {
    EXPECT_TRUE(std::any_of(std::begin(kAllowedDlls), std::end(kAllowedDlls),
                            [&](const char* allowed) { return Lower(dll) == allowed; }))
        << path_ << ": expected only XP's system libraries, got an import from " << dll;
  }
  EXPECT_FALSE(pe_->has_delay_imports()) << path_ << ": expected no delay-loaded imports";
}

TEST_P(Deliverable, ImportsNoFunctionNewerThanXp) {
  const std::vector<PeFile::Import> imports = pe_->ImportedFunctions();
  // Every deliverable needs KERNEL32 by name; an empty list would mean nothing was checked.
  ASSERT_TRUE(std::any_of(
      imports.begin(), imports.end(),
      [](const PeFile::Import& i) { return Lower(i.dll) == "kernel32.dll" && !i.name.empty(); }))
      << path_ << ": no function imported from KERNEL32 by name was read";
  for (const PeFile::Import& import : imports) {
    EXPECT_FALSE(import.name.empty()) << path_ << ": expected imports by name, got " << import.dll
                                      << " ordinal " << import.ordinal;
    if (const PostXpFunction* entry = PostXpEntry(import)) {
      ADD_FAILURE() << path_ << ": expected no function newer than Windows XP, got " << import.dll
                    << "!" << import.name << " (" << entry->since << ")";
    }
  }
}

TEST_P(Deliverable, CarriesNoManifestThatNamesAnExecutionLevel) {
  for (const PeFile::Resource& r : pe_->Resources()) {
    if (r.type != PeFile::kResourceManifest) continue;
    const std::string text(r.data.begin(), r.data.end());
    EXPECT_EQ(text.find("requestedExecutionLevel"), std::string::npos)
        << path_ << ": manifest " << r.id
        << " names an execution level, which turns off the per-user copies of files under "
           "Program Files that the game and the editor read";
  }
}

std::string FileName(const ::testing::TestParamInfo<const char*>& info) {
  std::string name = info.param;
  name = name.substr(name.find_last_of('/') + 1);
  std::replace_if(
      name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Win32, Deliverable, ::testing::ValuesIn(kDeliverables), FileName);

}  // namespace
