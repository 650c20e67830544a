// Where Windows keeps a per-user copy of Core\AIConfig.ai: the path for each kind of game folder
// (everywhere), and whether a copy laid out under a scratch LOCALAPPDATA is found (Windows).
#include "platform/virtual_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Handed to CopyPath as an argument, so the path cases need no environment and give the same
// result on every platform. The first entry is a textual prefix of the second, which makes the
// cases tell a match on whole folder names from a match on leading characters.
const std::vector<std::wstring> kProtected = {L"C:\\Program Files", L"C:\\Program Files (x86)",
                                              L"C:\\Windows"};
const std::wstring kLocal = L"C:\\Users\\Player\\AppData\\Local";
// Built from kLocal during start-up, so it has to stay below it: namespace-scope objects in one
// source file are initialised in the order they are written.
const std::wstring kStore = kLocal + L"\\VirtualStore\\";

TEST(VirtualStoreCopyPath, FollowsTheGameFolderBelowProtectedFoldersOnly) {
  struct Case {
    const wchar_t* game_folder;
    std::wstring expected;  // empty: Windows keeps no copy
  };
  const std::wstring file = L"\\Core\\AIConfig.ai";
  // An expected path is the store, the game folder without its drive, then the fixed tail:
  // "C:\Program Files\Studio\Game" gives kStore + "Program Files\Studio\Game\Core\AIConfig.ai".
  // The folder keeps the caller's letter case, not that of the kProtected entry, as the "PROGRAM
  // FILES (X86)" case shows.
  const Case cases[] = {
      {L"C:\\Program Files (x86)\\Game", kStore + L"Program Files (x86)\\Game" + file},
      {L"C:\\Program Files\\Studio\\Game", kStore + L"Program Files\\Studio\\Game" + file},
      {L"C:\\Windows\\Game", kStore + L"Windows\\Game" + file},
      {L"C:\\Program Files", kStore + L"Program Files" + file},
      // Spelling of the same folder: case, "/", a trailing "\", the long-path prefix.
      {L"c:\\PROGRAM FILES (X86)\\Game\\", kStore + L"PROGRAM FILES (X86)\\Game" + file},
      {L"C:/Program Files (x86)/Game", kStore + L"Program Files (x86)\\Game" + file},
      {L"\\\\?\\C:\\Program Files (x86)\\Game", kStore + L"Program Files (x86)\\Game" + file},
      {L"C:\\Program Files (x86)\\\x0418\x0433\x0440\x0430",
       kStore + L"Program Files (x86)\\\x0418\x0433\x0440\x0430" + file},
      // Not below a protected folder.
      {L"C:\\Program Files Extra\\Game", L""},
      {L"C:\\Games\\Game", L""},
      {L"D:\\Program Files\\Game", L""},
      {L"C:\\", L""},
      {L"\\\\server\\share\\Program Files\\Game", L""},
      {L"\\\\?\\UNC\\server\\share\\Game", L""},
      {L"Program Files\\Game", L""},
      {L"", L""},
  };
  for (const Case& c : cases) {
    // PrintToString turns the wide text into narrow, escaped text that the message stream can
    // take, the Cyrillic name included.
    EXPECT_EQ(virtual_store::CopyPath(c.game_folder, kLocal, kProtected), c.expected)
        << "game folder \"" << testing::PrintToString(std::wstring(c.game_folder)) << "\"";
  }
}

TEST(VirtualStoreCopyPath, NoneWithoutLocalAppDataOrProtectedFolders) {
  EXPECT_EQ(virtual_store::CopyPath(L"C:\\Program Files\\Game", L"", kProtected), L"")
      << "Windows XP has no LOCALAPPDATA and keeps no copies";
  EXPECT_EQ(virtual_store::CopyPath(L"C:\\Program Files\\Game", kLocal, {}), L"");
  // A drive's root is never taken for a protected folder.
  EXPECT_EQ(virtual_store::CopyPath(L"C:\\Game", kLocal, {L"C:\\"}), L"");
  // A backslash at the end of the local folder must not be doubled in the result.
  EXPECT_EQ(virtual_store::CopyPath(L"C:\\Program Files\\Game", kLocal + L"\\", kProtected),
            kStore + L"Program Files\\Game\\Core\\AIConfig.ai");
}

#ifdef _WIN32
// A scratch folder for LOCALAPPDATA, with the variable pointed at it for the test's duration.
class VirtualStoreCopyOnDisk : public ::testing::Test {
 protected:
  // The old LOCALAPPDATA is read before it is replaced, since TearDown restores it from
  // saved_local_. A failed ASSERT here skips the test body, but TearDown still runs.
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
    // GetTempPathW's result ends in a backslash, so none is added. The process id keeps parallel
    // runs apart.
    local_ = std::wstring(temp) + L"virtual-store-" + std::to_wstring(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(local_.c_str(), nullptr)) << GetLastError();
    // 32768 characters is the most a variable can hold, its terminator included. The call returns
    // the length without the terminator, so the second resize trims the buffer to the text, or to
    // nothing when the variable is unset.
    saved_local_.resize(32768);
    saved_local_.resize(GetEnvironmentVariableW(L"LOCALAPPDATA", &saved_local_[0], 32768));
    ASSERT_TRUE(SetEnvironmentVariableW(L"LOCALAPPDATA", local_.c_str()));
    const std::vector<std::wstring> folders = virtual_store::ProtectedFoldersFromEnvironment();
    ASSERT_FALSE(folders.empty()) << "ProgramFiles and SystemRoot are not set";
    program_files_ = folders.front();
  }
  void TearDown() override {
    // A null value deletes the variable, so one that was unset before the test is unset again and
    // not left empty.
    SetEnvironmentVariableW(L"LOCALAPPDATA", saved_local_.empty() ? nullptr : saved_local_.c_str());
    RemoveTree(local_);
  }

  // Lays out LOCALAPPDATA\VirtualStore\<RELATIVE>, folder by folder; a last part that ends in
  // ".ai" becomes a file unless AS_FOLDER.
  void LayOut(const std::wstring& relative, bool as_folder = false) {
    std::wstring path = local_ + L"\\VirtualStore";
    // CreateDirectoryW makes one level at a time. Its result is ignored here and for the folders
    // in between because an earlier LayOut in the same test may have made them.
    CreateDirectoryW(path.c_str(), nullptr);
    std::size_t start = 0;
    for (;;) {
      const std::size_t end = relative.find(L'\\', start);
      // For the last part end is npos, and substr cuts the oversized count down to the rest of the
      // text.
      path += L"\\" + relative.substr(start, end - start);
      if (end == std::wstring::npos) break;
      CreateDirectoryW(path.c_str(), nullptr);
      start = end + 1;
    }
    // The length test comes first because size() - 3 would wrap around on a shorter path.
    if (as_folder || path.size() < 3 || path.compare(path.size() - 3, 3, L".ai") != 0) {
      ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr)) << GetLastError();
    } else {
      const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
      CloseHandle(file);
    }
  }

  // PROGRAM_FILES without its drive, then NAME.
  std::wstring BelowProgramFiles(const std::wstring& name) const {
    // Drops the three characters of the drive: "C:\Program Files" and "Game" give "Program
    // Files\Game".
    return program_files_.substr(3) + L"\\" + name;
  }

  // Works depth first, because RemoveDirectoryW only removes an empty folder.
  static void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = found.cFileName;
        // Following these two entries would recurse into the same folder without end, or climb out
        // to its parent.
        if (name == L"." || name == L"..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveTree(folder + L"\\" + name);
        } else {
          DeleteFileW((folder + L"\\" + name).c_str());
        }
      } while (FindNextFileW(find, &found));
      // The search handle keeps the folder in use, so it is closed before the folder is removed.
      FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
  }

  std::wstring local_, saved_local_, program_files_;
};

TEST_F(VirtualStoreCopyOnDisk, FoundWhenTheCopyIsThere) {
  LayOut(BelowProgramFiles(L"Game\\Core\\AIConfig.ai"));
  // Only the copy exists on disk; the test creates nothing in the real game folder.
  const virtual_store::Copy copy = virtual_store::FindCopy(program_files_ + L"\\Game");
  EXPECT_EQ(copy.path,
            local_ + L"\\VirtualStore\\" + BelowProgramFiles(L"Game\\Core\\AIConfig.ai"));
  EXPECT_TRUE(copy.exists) << "expected the laid-out copy to be found";
}

TEST_F(VirtualStoreCopyOnDisk, NotFoundForAnotherFolderAFolderOrAMissingFile) {
  LayOut(BelowProgramFiles(L"Game\\Core\\AIConfig.ai"));
  LayOut(BelowProgramFiles(L"Empty\\Core"));
  LayOut(BelowProgramFiles(L"Odd\\Core\\AIConfig.ai"), true);
  struct Case {
    std::wstring game_folder;
    bool has_path;
  };
  // has_path separates two kinds of "not found": below a protected folder the path is still
  // reported with exists false, elsewhere it is empty.
  const Case cases[] = {
      {program_files_ + L"\\Other", true},  // no copy of this game
      {program_files_ + L"\\Empty", true},  // Core but no file
      {program_files_ + L"\\Odd", true},    // a folder by the file's name
      {program_files_ + L"\\Gam", true},    // a shorter name than the copied game's
      {local_ + L"\\Game", false},          // not a protected folder
  };
  for (const Case& c : cases) {
    const virtual_store::Copy copy = virtual_store::FindCopy(c.game_folder);
    EXPECT_FALSE(copy.exists) << testing::PrintToString(c.game_folder);
    EXPECT_EQ(!copy.path.empty(), c.has_path) << testing::PrintToString(c.game_folder);
  }
}

TEST_F(VirtualStoreCopyOnDisk, NoneWithoutLocalAppData) {
  LayOut(BelowProgramFiles(L"Game\\Core\\AIConfig.ai"));
  // Unset only after the copy is laid out, so the missing variable alone explains the empty
  // result. TearDown still finds the scratch folder through local_.
  ASSERT_TRUE(SetEnvironmentVariableW(L"LOCALAPPDATA", nullptr));
  const virtual_store::Copy copy = virtual_store::FindCopy(program_files_ + L"\\Game");
  EXPECT_EQ(copy.path, L"");
  EXPECT_FALSE(copy.exists);
}
#endif

}  // namespace
