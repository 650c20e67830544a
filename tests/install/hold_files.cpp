// A stand-in for what holds a player's files for a moment on a Windows desktop: an antivirus scan
// of each new file, an indexer, a backup or sync program. Each named file is opened for reading
// as soon as it exists, held for HOLD milliseconds, let go for 100 ms, and held again, three
// times in all for one file (a scan, then an indexer's reads); a new file at that name (its
// identity changed) is held anew. It ends when STOP exists (or after a minute).
//   hold_files.exe [--no-delete-sharing | --no-sharing] HOLD READY STOP PATH...
// The files are opened sharing reading and writing, and deletion unless --no-delete-sharing (a
// program that does not share deletion keeps a file from being renamed or removed); with
// --no-sharing nothing is shared, so that no other program can even read the file (a backup or
// sync program's hold). READY is made
// once the program runs, so that the program under test starts after it.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Held {
  std::wstring path;
  HANDLE handle = INVALID_HANDLE_VALUE;
  DWORD since = 0;                  // when it was opened, or let go
  unsigned long long identity = 0;  // of the file held last
  int holds = 0;                    // of the file of that identity
};

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The file's number on its disk, asked without any access (which no sharing refuses); 0 when
// nothing is there.
unsigned long long Identity(const std::wstring& path) {
  const HANDLE file =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  BY_HANDLE_FILE_INFORMATION info = {};
  const BOOL ok = GetFileInformationByHandle(file, &info);
  CloseHandle(file);
  if (!ok) return 0;
  return (static_cast<unsigned long long>(info.nFileIndexHigh) << 32 | info.nFileIndexLow) ^
         (static_cast<unsigned long long>(info.dwVolumeSerialNumber) << 48);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int first = 1;
  DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  if (argc > 1 && std::wstring(argv[1]) == L"--no-delete-sharing") {
    sharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
    first = 2;
  } else if (argc > 1 && std::wstring(argv[1]) == L"--no-sharing") {
    sharing = 0;
    first = 2;
  }
  if (argc - first < 4) {
    std::fprintf(
        stderr, "usage: hold_files [--no-delete-sharing | --no-sharing] HOLD READY STOP PATH...\n");
    return 2;
  }
  const DWORD hold = static_cast<DWORD>(_wtoi(argv[first]));
  const std::wstring ready = argv[first + 1];
  const std::wstring stop = argv[first + 2];
  std::vector<Held> files;
  for (int i = first + 3; i < argc; ++i) files.push_back(Held{argv[i]});
  // Let go for 100 ms between two holds: a scanner reads a file once, an indexer again later.
  const DWORD pause = 100;
  const DWORD start = GetTickCount();
  const HANDLE made = CreateFileW(ready.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (made != INVALID_HANDLE_VALUE) CloseHandle(made);
  int holds = 0;
  while (!Exists(stop) && GetTickCount() - start < 60000) {
    const DWORD now = GetTickCount();
    for (Held& file : files) {
      if (file.handle != INVALID_HANDLE_VALUE) {
        if (now - file.since < hold) continue;
        CloseHandle(file.handle);
        file.handle = INVALID_HANDLE_VALUE;
        file.since = now;
      } else if (now - file.since >= pause) {
        const unsigned long long identity = Identity(file.path);
        if (identity == 0) continue;
        if (identity != file.identity) {
          file.identity = identity;
          file.holds = 0;
        }
        if (file.holds >= 3) continue;
        file.handle = CreateFileW(file.path.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file.handle != INVALID_HANDLE_VALUE) {
          file.since = now;
          ++file.holds;
          ++holds;
        }
      }
    }
    Sleep(2);
  }
  for (Held& file : files) {
    if (file.handle != INVALID_HANDLE_VALUE) CloseHandle(file.handle);
  }
  std::printf("hold_files: %d holds\n", holds);
  return 0;
}
