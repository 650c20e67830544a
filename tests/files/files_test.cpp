// The file layer's own promises that the programs' tests reach only by chance: what Inspect
// tells without following links, a fixed temporary that a stopped run left behind, a failure's
// reason, that nothing blocks on a pipe, that a lock keeps a second run out, and on Windows that
// a short hold is waited out but a denied access is not, and that a save keeps the access list.
#include "files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
// windows.h first
#include <sddl.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
// Under Wine, the Unix side's name of a path; empty on Windows itself.
std::string UnixName(const std::string& path) {
  using UnixNameCall = char*(CDECL*)(LPCWSTR);
  const auto call = reinterpret_cast<UnixNameCall>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  char* name = call != nullptr ? call(files::Widen(path).c_str()) : nullptr;
  if (name == nullptr) return std::string();
  const std::string unix_name = name;
  HeapFree(GetProcessHeap(), 0, name);
  return unix_name;
}

// Waits up to 5 s for the folder of path to list its very name (listed) or not, the sign that a
// Unix program has done its part: Wine's start tells neither its status nor always its end.
bool Listed(const std::string& path, bool listed) {
  const std::string name = path.substr(path.find_last_of("/\\") + 1);
  for (int waited = 0; waited < 100; ++waited) {
    std::vector<std::string> names;
    files::ListFolder(files::FolderOf(path), 1000, names);
    if ((std::find(names.begin(), names.end(), name) != names.end()) == listed) return true;
    Sleep(50);
  }
  return false;
}

// Runs a Unix program under Wine (its start /unix) and waits for it to end.
bool RunUnixProgram(const std::string& arguments) {
  std::wstring command = L"start.exe /wait /unix " + files::Widen(arguments);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return false;
  }
  const bool ended = WaitForSingleObject(process.hProcess, 10000) == WAIT_OBJECT_0;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return ended;
}
#endif

// A symbolic link as a player's system makes it: natively symlink(2); under Wine the Unix ln, for
// what Wine shows as a plain file. False where no such link can be made (Windows itself).
bool MakeSymbolicLink(const std::string& target, const std::string& link) {
#ifdef _WIN32
  // The folder's Unix name and the link's own (Wine would find "Lower" as an existing "lower").
  const std::string folder = UnixName(files::FolderOf(link));
  const std::string name = link.substr(link.find_last_of("/\\") + 1);
  if (folder.empty() ||
      !RunUnixProgram("/bin/ln -s \"" + target + "\" \"" + folder + "/" + name + "\"")) {
    return false;
  }
  return Listed(link, true);
#else
  return symlink(target.c_str(), link.c_str()) == 0;
#endif
}

// Removes a scratch folder with whatever links it holds: under Wine by the Unix rm, as a Windows
// program cannot remove a Unix link to a file (std::filesystem's removal spins on one).
void RemoveTree(const fs::path& folder) {
  std::error_code ignored;
#ifdef _WIN32
  const std::string unix_name = UnixName(folder.generic_string());
  if (!unix_name.empty()) {
    // The Unix program may end after its start has returned: only for a folder that is there,
    // and waited for until it is gone.
    if (!fs::exists(fs::symlink_status(folder, ignored))) return;
    RunUnixProgram("/bin/rm -rf \"" + unix_name + "\"");
    for (int waited = 0; waited < 100 && fs::exists(folder, ignored); ++waited) Sleep(50);
    return;
  }
#endif
  fs::remove_all(folder, ignored);
}

// Removes a link itself (under Wine by the Unix rm).
void RemoveLink(const std::string& link) {
#ifdef _WIN32
  const std::string unix_name = UnixName(link);
  if (!unix_name.empty()) {
    RunUnixProgram("/bin/rm -f \"" + unix_name + "\"");
    Listed(link, false);
    return;
  }
#endif
  std::error_code ignored;
  fs::remove(link, ignored);
}

bool MakeHardLink(const std::string& existing, const std::string& link) {
#ifdef _WIN32
  return CreateHardLinkW(files::Widen(link).c_str(), files::Widen(existing).c_str(), nullptr) != 0;
#else
  return ::link(existing.c_str(), link.c_str()) == 0;
#endif
}

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("kit-files-tests-" + std::to_string(files::ProcessId()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    RemoveTree(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { RemoveTree(folder_); }
  std::string Path(const std::string& name) const { return (folder_ / name).generic_string(); }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& path) {
    std::string bytes;
    return files::ReadAll(path, bytes) ? bytes : "<unreadable>";
  }

  fs::path folder_;
};

TEST_F(FilesTest, InspectTellsTheKindAndSizeWithoutFollowingLinks) {
  Write(Path("file"), "12345");
  fs::create_directory(Path("folder"));
  struct Case {
    const char* name;
    files::Kind kind;
    std::uint64_t size;
    // What InspectFollowing must tell for the same name; it differs from kind only for links.
    files::Kind followed;
  };
  std::vector<Case> cases = {
      {"missing", files::Kind::kMissing, 0, files::Kind::kMissing},
      {"file", files::Kind::kFile, 5, files::Kind::kFile},
      {"folder", files::Kind::kFolder, 0, files::Kind::kFolder},
  };
#ifndef _WIN32
  // A relative target is resolved from the link's own folder, so this leads to the "file" written
  // above.
  fs::create_symlink("file", Path("link-to-file"));
  fs::create_symlink("folder", Path("link-to-folder"));
  fs::create_symlink("nowhere", Path("link-to-nowhere"));
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  cases.push_back({"link-to-file", files::Kind::kLink, 0, files::Kind::kFile});
  cases.push_back({"link-to-folder", files::Kind::kLink, 0, files::Kind::kFolder});
  cases.push_back({"link-to-nowhere", files::Kind::kLink, 0, files::Kind::kMissing});
  cases.push_back({"pipe", files::Kind::kOther, 0, files::Kind::kOther});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const files::Entry entry = files::Inspect(Path(c.name));
    EXPECT_EQ(entry.kind, c.kind);
    EXPECT_EQ(entry.size, c.size);
    EXPECT_EQ(entry.exists(), c.kind != files::Kind::kMissing);
    const files::Entry followed = files::InspectFollowing(Path(c.name));
    EXPECT_EQ(followed.kind, c.followed);
    // Every case that ends at a file ends at the five bytes of "file": link-to-file has size 0 by
    // Inspect and 5 here.
    EXPECT_EQ(followed.size, c.followed == files::Kind::kFile ? 5u : 0u);
  }
}

// The links a player's folder can hold, each beside a plain file, a file of two names and a
// folder: links to a file of the same name in another folder (a mod manager's staging folder), to
// another name in the same folder, to a name that differs in letter case only, and a plain file
// reached through a link to its folder (the game's Core elsewhere), which is the file itself.
TEST_F(FilesTest, IsTheFileItselfTellsAPlainFileFromLinksHardLinksAndFolders) {
  fs::create_directories(Path("staging"));
  Write(Path("staging/editor.exe"), "12345");
  Write(Path("plain"), "12345");
  Write(Path("lower"), "12345");
  Write(Path("first-name"), "12345");
  ASSERT_TRUE(MakeHardLink(Path("first-name"), Path("second-name")));
  fs::create_directories(Path("folder"));
  struct Case {
    const char* name;
    files::Itself itself;
    files::Kind kind;  // Inspect's, links not followed
  };
  std::vector<Case> cases = {
      {"plain", files::Itself::kYes, files::Kind::kFile},
      {"PLAIN", files::Itself::kYes, files::Kind::kFile},  // another letter case: the file itself
      {"second-name", files::Itself::kSeveralNames, files::Kind::kFile},
      {"folder", files::Itself::kOther, files::Kind::kFolder},
      {"missing", files::Itself::kMissing, files::Kind::kMissing},
  };
#ifndef _WIN32
  cases.erase(cases.begin() + 1);  // one name in one letter case natively
#endif
  const bool links = MakeSymbolicLink("staging/editor.exe", Path("editor.exe")) &&
                     MakeSymbolicLink("plain", Path("other-name")) &&
                     MakeSymbolicLink("lower", Path("Lower")) &&
                     MakeSymbolicLink("staging", Path("folder-link"));
  if (links) {
    cases.push_back({"editor.exe", files::Itself::kLink, files::Kind::kLink});
    cases.push_back({"other-name", files::Itself::kLink, files::Kind::kLink});
    cases.push_back({"Lower", files::Itself::kLink, files::Kind::kLink});
    cases.push_back({"folder-link", files::Itself::kLink, files::Kind::kLink});
    cases.push_back({"folder-link/editor.exe", files::Itself::kYes, files::Kind::kFile});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(files::IsTheFileItself(Path(c.name)), c.itself);
    const files::Entry entry = files::Inspect(Path(c.name));
    EXPECT_EQ(entry.kind, c.kind);
    EXPECT_EQ(entry.size, c.kind == files::Kind::kFile ? 5u : 0u);
  }
  if (!links) GTEST_SKIP() << "no symbolic link can be made here";
}

// A link to a file elsewhere: no change by its name reaches the file it leads to. Natively the
// link itself is removed or moved; under Wine, where a Windows program cannot act on the link
// itself, the change is refused with its own reason. The lock's row leads to an empty file, which
// holds no other program's text.
TEST_F(FilesTest, NoChangeByALinksNameReachesTheFileItLeadsTo) {
  fs::create_directories(Path("outside"));
  const std::string outside = Path("outside/key");
  const std::string link = Path("link");
  files::Lock lock;
  std::string other;
  const struct {
    const char* name;
    std::function<bool()> change;
    const char* content;
    bool natively_done;
  } changes[] = {
      {"remove", [&] { return files::RemoveFile(link); }, "key", true},
      {"move", [&] { return files::Move(link, Path("moved")); }, "key", true},
      {"move to a new name", [&] { return files::MoveNew(link, Path("moved")); }, "key", true},
      {"move aside", [&] { return files::MoveAside(link, Path("aside")); }, "key", false},
      {"copy", [&] { return files::Copy(link, Path("copied")); }, "key", false},
      {"clear the read-only mark", [&] { return files::MakeWritable(link); }, "key", true},
      {"replace's temporary",
       [&] { return files::Replace(Path("record"), "new", link) == files::ReplaceStep::kDone; },
       "key", true},
      {"lock", [&] { return lock.Take(link, "aiconfig test", other) == files::Lock::kTaken; }, "",
       false},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    RemoveLink(link);
    Write(outside, c.content);
#ifdef _WIN32
    // Marked read-only for the mark's row alone: a removal or a rename would stop at the mark.
    const bool read_only = std::string(c.name) == "clear the read-only mark";
    SetFileAttributesW(files::Widen(outside).c_str(),
                       read_only ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL);
#endif
    if (!MakeSymbolicLink("outside/key", link)) GTEST_SKIP() << "no symbolic link can be made here";
    const bool done = c.change();
    lock.Release();
    EXPECT_EQ(Read(outside), c.content);
    EXPECT_EQ(files::IsTheFileItself(outside), files::Itself::kYes);
#ifdef _WIN32
    EXPECT_EQ(files::IsMarkedReadOnly(outside), read_only);
    SetFileAttributesW(files::Widen(outside).c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_FALSE(done);
    EXPECT_EQ(files::IsTheFileItself(link), files::Itself::kLink);  // left as it was
    if (c.content[0] != '\0') {
      EXPECT_EQ(files::LastErrorNumber(), files::kLeadsToAnotherFile);
      EXPECT_NE(files::LastError().find("link"), std::string::npos);
    } else {
      EXPECT_EQ(other, "is a link");
    }
#else
    EXPECT_EQ(done, c.natively_done);
#endif
    fs::remove(Path("moved"));
    fs::remove(Path("copied"));
  }
}

TEST_F(FilesTest, ReplaceWithAFixedTemporaryRemovesWhatAStoppedRunLeftThere) {
  const std::string record = Path("record");
  const std::string temporary = record + ".tmp";
  Write(record, "old");
  Write(temporary, "half written by a run that was killed");
  ASSERT_EQ(files::Replace(record, "new", temporary), files::ReplaceStep::kDone);
  EXPECT_EQ(Read(record), "new");
  EXPECT_FALSE(files::Inspect(temporary).exists());
#ifndef _WIN32
  // A link left at the temporary's name goes itself: what it leads to is not written.
  Write(Path("outside"), "the player's");
  // Were the temporary opened through this link, "newer" would land in "outside".
  fs::create_symlink("outside", temporary);
  ASSERT_EQ(files::Replace(record, "newer", temporary), files::ReplaceStep::kDone);
  EXPECT_EQ(Read(record), "newer");
  EXPECT_EQ(Read(Path("outside")), "the player's");
  // Were the link itself renamed onto the record, the record would now be a link, which Inspect
  // tells apart from a file.
  EXPECT_TRUE(files::Inspect(record).is_file());
#endif
}

TEST_F(FilesTest, FailuresKeepTheSystemsReason) {
#ifdef _WIN32
  const unsigned long missing_file = ERROR_FILE_NOT_FOUND, missing_folder = ERROR_PATH_NOT_FOUND;
  const unsigned long already_there = ERROR_FILE_EXISTS, not_a_folder = ERROR_DIRECTORY;
#else
  const unsigned long missing_file = ENOENT, missing_folder = ENOENT;
  const unsigned long already_there = EEXIST, not_a_folder = ENOTDIR;
#endif
  EXPECT_FALSE(files::RemoveFile(Path("missing")));
  EXPECT_EQ(files::LastErrorNumber(), missing_file);
  EXPECT_EQ(files::LastError(), files::ErrorText(missing_file));
  EXPECT_NE(files::LastError().find_first_not_of(' '), std::string::npos);

  EXPECT_EQ(files::Replace(Path("no-folder/file"), "x"), files::ReplaceStep::kTemporaryFile);
  EXPECT_EQ(files::LastErrorNumber(), missing_folder);
  EXPECT_FALSE(files::Inspect(Path("no-folder")).exists());

  // A copy whose target cannot be made names why: there already (the copy's target must not
  // exist), or its folder missing; each case follows one with another reason, so that a reason
  // left from before shows.
  Write(Path("there"), "x");
  EXPECT_FALSE(files::Copy(Path("there"), Path("there")));
  EXPECT_EQ(files::LastErrorNumber(), already_there);
  EXPECT_EQ(Read(Path("there")), "x");
  EXPECT_FALSE(files::Copy(Path("there"), Path("no-folder/copy")));
  EXPECT_EQ(files::LastErrorNumber(), missing_folder);

  // A plain file where a folder is expected: said so, not that it is denied.
  EXPECT_FALSE(files::IsWritableFolder(Path("there")));
  EXPECT_EQ(files::LastErrorNumber(), not_a_folder);
  EXPECT_EQ(files::LastError(), files::ErrorText(not_a_folder));
}

#ifndef _WIN32
TEST_F(FilesTest, NothingWaitsForAPipesWriter) {
  const std::string pipe = Path("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(files::ReadState(pipe), files::FileState::kNotAFile);
  files::InputFile in;
  EXPECT_EQ(in.Open(pipe, true), files::FileState::kNotAFile);
  std::string bytes;
  EXPECT_FALSE(files::ReadAll(pipe, bytes));
  EXPECT_FALSE(files::Copy(pipe, Path("copy")));
  EXPECT_EQ(files::LastErrorNumber(), static_cast<unsigned long>(EINVAL));
  EXPECT_FALSE(files::Inspect(Path("copy")).exists());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}
#endif

TEST_F(FilesTest, ListingsStopAtTheirLimitAndFailOnAMissingFolder) {
  for (const char* name : {"a", "b", "c"}) Write(Path(name), "x");
  std::vector<std::string> names;
  // Three files and a limit of 2: reaching the limit counts as success, not as a failure. Which
  // two come back depends on the folder's order, so any of the three names will do.
  ASSERT_TRUE(files::ListFolder(folder_.generic_string(), 2, names));
  EXPECT_EQ(names.size(), 2u);  // neither "." nor ".." among them
  for (const std::string& name : names) EXPECT_TRUE(name == "a" || name == "b" || name == "c");
  int visited = 0;
  EXPECT_TRUE(files::ForEachName(folder_.generic_string(), [&](const std::string&) {
    // The first call makes visited 1, and 1 < 1 is false, which ends the walk; ForEachName still
    // returns true, as stopping early is no error.
    return ++visited < 1;  // stops after the first
  }));
  EXPECT_EQ(visited, 1);
  EXPECT_FALSE(files::ForEachName(Path("missing"), [](const std::string&) { return true; }));
#ifdef _WIN32
  EXPECT_EQ(files::LastErrorNumber(), static_cast<unsigned long>(ERROR_PATH_NOT_FOUND));
#else
  EXPECT_EQ(files::LastErrorNumber(), static_cast<unsigned long>(ENOENT));
#endif
}

TEST_F(FilesTest, ALockKeepsASecondTakerOutAndNamesTheHolder) {
  const std::string path = Path("lock");
  files::Lock first, second;
  std::string other;
  ASSERT_EQ(first.Take(path, "run 1", other), files::Lock::kTaken);
  EXPECT_EQ(second.Take(path, "run 2", other), files::Lock::kHeldByAnother);
  EXPECT_EQ(other, "run 1");
  first.Release();
  EXPECT_EQ(second.Take(path, "run 2", other), files::Lock::kTaken);
  second.Release();
  EXPECT_FALSE(files::Inspect(path).exists());
}

#ifdef _WIN32
DWORD WINAPI CloseAfterASecond(void* handle) {
  Sleep(1000);
  CloseHandle(static_cast<HANDLE>(handle));
  return 0;
}

// A hold of about a second (a scanner's) is waited out; a refusal for want of rights is the
// answer at once, not after the wait for a hold (a player's read-only file is no running program).
TEST_F(FilesTest, AShortHoldIsWaitedOutAndADeniedAccessIsAnsweredAtOnce) {
  using Clock = std::chrono::steady_clock;
  const std::string held = Path("held");
  Write(held, "x");
  const HANDLE hold = CreateFileW(files::Widen(held).c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(hold, INVALID_HANDLE_VALUE);
  const HANDLE let_go = CreateThread(nullptr, 0, CloseAfterASecond, hold, 0, nullptr);
  ASSERT_NE(let_go, nullptr);
  const auto start = Clock::now();
  EXPECT_FALSE(files::HeldOpen(held));
  const auto waited = Clock::now() - start;
  WaitForSingleObject(let_go, INFINITE);
  CloseHandle(let_go);
  EXPECT_GE(waited, std::chrono::milliseconds(900));

  // A file marked read-only, and a folder where a file is expected (which no program holds: the
  // system denies writing to it as such).
  const std::string read_only = Path("read-only"), folder = Path("folder");
  Write(read_only, "x");
  ASSERT_TRUE(SetFileAttributesW(files::Widen(read_only).c_str(), FILE_ATTRIBUTE_READONLY));
  fs::create_directory(folder);
  for (const std::string& denied : {read_only, folder}) {
    SCOPED_TRACE(denied);
    const auto asked = Clock::now();
    EXPECT_FALSE(files::HeldOpen(denied));
    EXPECT_FALSE(files::IsWritableFile(denied));
    EXPECT_EQ(files::LastErrorNumber(), static_cast<unsigned long>(ERROR_ACCESS_DENIED));
    EXPECT_LT(Clock::now() - asked, std::chrono::milliseconds(files::kBusyWaitMilliseconds / 3));
  }
  SetFileAttributesW(files::Widen(read_only).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The access list a player (or an administrator) gave the settings stays with them through a
// save: a file only its owner could read does not become everyone's. Wine shows the list as the
// file's Unix mode allows; where a new file's list is no different, the test is skipped.
TEST_F(FilesTest, ASaveKeepsTheFilesAccessList) {
  const auto access_list = [](const std::string& path) {
    const std::wstring wide = files::Widen(path);
    DWORD size = 0;
    GetFileSecurityW(wide.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &size);
    std::vector<char> descriptor(size + 1);
    LPWSTR text = nullptr;
    if (size == 0 ||
        !GetFileSecurityW(wide.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), size,
                          &size) ||
        !ConvertSecurityDescriptorToStringSecurityDescriptorW(
            descriptor.data(), SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
      return std::string();
    }
    const std::string kept = files::Narrow(text);
    LocalFree(text);
    return kept;
  };
  const std::string record = Path("record");
  Write(record, "old");
  Write(Path("fresh"), "new");
  PSECURITY_DESCRIPTOR owner_only = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
      L"D:P(A;;FA;;;SY)(A;;FA;;;OW)", SDDL_REVISION_1, &owner_only, nullptr));
  const bool set =
      SetFileSecurityW(files::Widen(record).c_str(), DACL_SECURITY_INFORMATION, owner_only) != 0;
  LocalFree(owner_only);
  const std::string before = access_list(record);
  if (!set || before.empty() || before == access_list(Path("fresh"))) {
    GTEST_SKIP() << "this disk shows no access list of its own for a file";
  }
  ASSERT_EQ(files::Replace(record, "new"), files::ReplaceStep::kDone);
  EXPECT_EQ(Read(record), "new");
  EXPECT_EQ(access_list(record), before);
}
#endif

}  // namespace
