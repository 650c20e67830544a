// What a save asks of the system, watched and made to fail by hooks on the system calls: the
// new text reaches the disk before it takes the old file's place, a failed flush or replace is a
// failed save that keeps the old file, and the player's attributes stay on the file. Natively
// the test program's own fsync and rename stand in front of the C library's; on Windows the
// program's import slots of FlushFileBuffers and MoveFileExW are pointed at hooks.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "settings_test_support.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// What the hooks saw, and what they are told to do.
struct Hooks {
  bool recording = false;
  std::vector<std::string> calls;
  bool fail_flush = false;
#ifdef _WIN32
  DWORD move_error = ERROR_SUCCESS;  // MoveFileExW fails with this; ERROR_SUCCESS: it does not
  int move_failures = 0;             // how many times; -1 for every time
#endif
};
Hooks g_hooks;

void Record(const std::string& call) {
  if (g_hooks.recording) g_hooks.calls.push_back(call);
}

#ifdef _WIN32
using FlushFunction = BOOL(WINAPI*)(HANDLE);
using MoveFunction = BOOL(WINAPI*)(LPCWSTR, LPCWSTR, DWORD);
FlushFunction g_real_flush = nullptr;
MoveFunction g_real_move = nullptr;

BOOL WINAPI FlushHook(HANDLE file) {
  Record("flush");
  if (g_hooks.fail_flush) {
    SetLastError(ERROR_IO_DEVICE);
    return FALSE;
  }
  return g_real_flush(file);
}

BOOL WINAPI MoveHook(LPCWSTR from, LPCWSTR to, DWORD flags) {
  char narrow[4 * MAX_PATH] = "";
  WideCharToMultiByte(CP_UTF8, 0, to, -1, narrow, sizeof narrow, nullptr, nullptr);
  Record(std::string("move ") + narrow);
  if (g_hooks.move_error != ERROR_SUCCESS && g_hooks.move_failures != 0) {
    if (g_hooks.move_failures > 0) --g_hooks.move_failures;
    SetLastError(g_hooks.move_error);
    return FALSE;
  }
  return g_real_move(from, to, flags);
}

// Points the program's import slot of a KERNEL32 function at a hook; returns the function.
void* HookImport(const char* name, void* hook) {
  auto* base = reinterpret_cast<unsigned char*>(GetModuleHandleA(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* module = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       module->Name != 0; ++module) {
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(
        base + (module->OriginalFirstThunk != 0 ? module->OriginalFirstThunk : module->FirstThunk));
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* by_name =
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::string(reinterpret_cast<const char*>(by_name->Name)) != name) continue;
      DWORD protection = 0;
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection);
      void* const original = reinterpret_cast<void*>(slots->u1.Function);
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(hook);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
      return original;
    }
  }
  return nullptr;
}

bool InstallHooks() {
  if (g_real_flush == nullptr) {
    g_real_flush = reinterpret_cast<FlushFunction>(
        HookImport("FlushFileBuffers", reinterpret_cast<void*>(&FlushHook)));
    g_real_move = reinterpret_cast<MoveFunction>(
        HookImport("MoveFileExW", reinterpret_cast<void*>(&MoveHook)));
  }
  return g_real_flush != nullptr && g_real_move != nullptr;
}
#else
bool InstallHooks() { return true; }

std::string NameOf(int descriptor) {
  char name[4096];
  const ssize_t length =
      readlink(("/proc/self/fd/" + std::to_string(descriptor)).c_str(), name, sizeof name - 1);
  return length > 0 ? std::string(name, static_cast<std::size_t>(length)) : "?";
}
#endif

}  // namespace

#ifndef _WIN32
// In front of the C library's own, for the whole test program; they only watch and pass the
// call on unless a test asks them to fail.
extern "C" int fsync(int descriptor) {
  static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
  struct stat status;
  const bool is_folder = fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode);
  Record((is_folder ? "fsync folder " : "fsync ") + NameOf(descriptor));
  if (g_hooks.fail_flush && !is_folder) {
    errno = EIO;
    return -1;
  }
  return real(descriptor);
}

extern "C" int rename(const char* from, const char* to) noexcept {
  static auto real =
      reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
  Record("rename " + fs::absolute(from).lexically_normal().string());
  return real(from, to);
}
#endif

namespace {

class SaveTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    ASSERT_TRUE(InstallHooks()) << "the program imports no FlushFileBuffers or MoveFileExW";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    core_ = ScratchFolder() / name / "Core";
    fs::remove_all(core_.parent_path());
    fs::create_directories(core_);
    path_ = (core_ / "AIConfig.ai").string();
    record_ = new AISettings("Easy");
    record_->iDancing = 2;
    g_hooks = Hooks();
  }
  void TearDown() override {
    g_hooks = Hooks();
    delete record_;
    SettingsTest::TearDown();
  }

  static std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }
  std::string NewText() const {
    std::ostringstream text;
    record_->WriteSection(text);
    return OnDisk(text.str());
  }
  // Everything in the folder but the settings file.
  std::vector<std::string> Strays() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(core_)) {
      if (entry.path().filename() != "AIConfig.ai") names.push_back(entry.path().string());
    }
    return names;
  }

  fs::path core_;
  std::string path_;
  AISettings* record_ = nullptr;
  const std::string old_text_ = "the player's old settings\n";
};

// Index of the first recorded call that starts with `prefix`, or -1.
int CallAt(const std::string& prefix) {
  for (std::size_t i = 0; i < g_hooks.calls.size(); ++i) {
    if (g_hooks.calls[i].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
  }
  return -1;
}

std::string Calls() {
  std::string text;
  for (const std::string& call : g_hooks.calls) text += "\n  " + call;
  return text;
}

TEST_F(SaveTest, NewTextReachesTheDiskBeforeItTakesTheFilesPlace) {
  for (bool file_exists : {true, false}) {
    SCOPED_TRACE(file_exists ? "replacing a file" : "making the file");
    fs::remove(path_);
    if (file_exists) WriteBytes(path_, old_text_);
    g_hooks.calls.clear();
    g_hooks.recording = true;
    ASSERT_TRUE(SaveSettingsFile(path_.c_str()));
    g_hooks.recording = false;
    EXPECT_EQ(ReadBytes(path_), NewText());
#ifdef _WIN32
    const int flush = CallAt("flush");
    const int replace = CallAt("move " + path_);
#else
    const int replace = CallAt("rename ");
    // The file flushed is the one renamed into place, and the folder's entries follow it.
    const int flush = replace < 0 ? -1 : CallAt("fsync " + g_hooks.calls[replace].substr(7));
    EXPECT_GT(CallAt("fsync folder " + fs::canonical(core_).string()), replace) << Calls();
#endif
    EXPECT_GE(flush, 0) << "the new file was never flushed:" << Calls();
    EXPECT_GE(replace, 0) << Calls();
    EXPECT_LT(flush, replace) << Calls();
  }
  EXPECT_TRUE(Strays().empty());
  EXPECT_TRUE(Messages().empty());
}

TEST_F(SaveTest, FailedFlushIsAFailedSave) {
  WriteBytes(path_, old_text_);
  g_hooks.fail_flush = true;
  EXPECT_FALSE(SaveSettingsFile(path_.c_str()));
  EXPECT_EQ(Messages(), std::vector<std::string>{kSaveError});
  EXPECT_EQ(LastSaveFailure().step, SaveStep::kFlush);
#ifdef _WIN32
  EXPECT_EQ(LastSaveFailure().system_error, static_cast<unsigned long>(ERROR_IO_DEVICE));
#else
  EXPECT_EQ(LastSaveFailure().system_error, static_cast<unsigned long>(EIO));
#endif
  EXPECT_EQ(ReadBytes(path_), old_text_);
  EXPECT_TRUE(Strays().empty());
}

#ifdef _WIN32
// A replace that fails leaves the old file in place and nothing beside it; failures that
// another program causes for a moment (it holds the file open, or replaces it itself) are tried
// again.
struct ReplaceFailure {
  const char* what;
  DWORD error;
  int times;  // -1: every time
  bool saved;
};

class ReplaceFailures : public SaveTest, public ::testing::WithParamInterface<ReplaceFailure> {};

TEST_P(ReplaceFailures, KeepTheOldFileOrSave) {
  const ReplaceFailure& c = GetParam();
  WriteBytes(path_, old_text_);
  g_hooks.move_error = c.error;
  g_hooks.move_failures = c.times;
  EXPECT_EQ(SaveSettingsFile(path_.c_str()), c.saved);
  g_hooks.move_error = ERROR_SUCCESS;
  EXPECT_EQ(ReadBytes(path_), c.saved ? NewText() : old_text_);
  EXPECT_EQ(Messages(),
            c.saved ? std::vector<std::string>{} : std::vector<std::string>{kSaveError});
  EXPECT_EQ(Strays(), std::vector<std::string>{});
  if (!c.saved) {
    EXPECT_EQ(LastSaveFailure().step, SaveStep::kReplace);
    EXPECT_EQ(LastSaveFailure().system_error, static_cast<unsigned long>(c.error));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceFailures,
    ::testing::Values(ReplaceFailure{"held open by another program all along",
                                     ERROR_SHARING_VIOLATION, -1, false},
                      ReplaceFailure{"not allowed all along", ERROR_ACCESS_DENIED, -1, false},
                      ReplaceFailure{"a failure that does not pass", ERROR_WRITE_FAULT, -1, false},
                      ReplaceFailure{"held open by another program for a moment",
                                     ERROR_SHARING_VIOLATION, 3, true},
                      ReplaceFailure{"another program replacing it at the same moment",
                                     ERROR_ACCESS_DENIED, 1, true}),
    [](const ::testing::TestParamInfo<ReplaceFailure>& info) {
      return "Case" + std::to_string(info.index);
    });

TEST_F(SaveTest, ReplaceKeepsTheFilesAttributes) {
  WriteBytes(path_, old_text_);
  const DWORD set = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
  ASSERT_TRUE(SetFileAttributesA(path_.c_str(), set));
  // Wine keeps the hidden attribute in an extended attribute of the Unix file; a file system
  // without them (the emulated machine's shared folder) keeps none to carry over.
  if ((GetFileAttributesA(path_.c_str()) & FILE_ATTRIBUTE_HIDDEN) == 0)
    GTEST_SKIP() << "this file system keeps no hidden attribute";
  ASSERT_TRUE(SaveSettingsFile(path_.c_str()));
  const DWORD after = GetFileAttributesA(path_.c_str());
  SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(after & (set | FILE_ATTRIBUTE_READONLY), set);
  EXPECT_EQ(ReadBytes(path_), NewText());
  EXPECT_TRUE(Strays().empty());
}
#else
TEST_F(SaveTest, ReplaceKeepsTheFilesPermissions) {
  WriteBytes(path_, old_text_);
  const fs::perms set = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(path_, set);
  ASSERT_TRUE(SaveSettingsFile(path_.c_str()));
  EXPECT_EQ(fs::status(path_).permissions(), set);
  EXPECT_EQ(ReadBytes(path_), NewText());
  EXPECT_TRUE(Strays().empty());
}
#endif

}  // namespace
