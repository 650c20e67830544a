#include <windows.h>

#include "files.h"
#include "platform/find_platform.h"

namespace find {

namespace {

// Longest registry text taken, in characters: longer values are no folder anyone has.
constexpr DWORD kMaxValueChars = 4096;
constexpr DWORD kMaxSubkeys = 1000;

// A text value of an open key; empty when missing, of another type or too long.
std::string TextValue(HKEY key, const wchar_t* name) {
  wchar_t buffer[kMaxValueChars + 1];
  DWORD type = 0, size = sizeof(buffer) - sizeof(wchar_t);
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
          ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ)) {
    return std::string();
  }
  // The stored text need not end with a zero.
  std::size_t length = size / sizeof(wchar_t);
  buffer[length] = L'\0';
  while (length > 0 && buffer[length - 1] == L'\0') --length;
  return files::Narrow(std::wstring(buffer, length));
}

std::string ReadValue(HKEY root, const wchar_t* subkey, const wchar_t* name) {
  HKEY key;
  if (RegOpenKeyExW(root, subkey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return std::string();
  const std::string value = TextValue(key, name);
  RegCloseKey(key);
  return value;
}

}  // namespace

std::vector<Named> StoreRoots() {
  struct Entry {
    HKEY root;
    const wchar_t* subkey;
    const wchar_t* name;
    const char* where;
  };
  // The registry keys are named as the store writes them; a 32-bit program reading the second
  // on a 64-bit system reaches the same key, and both are compared by path afterwards.
  const Entry entries[] = {
      {HKEY_CURRENT_USER, L"Software\\Valve\\Steam", L"SteamPath",
       "HKCU\\Software\\Valve\\Steam SteamPath"},
      {HKEY_LOCAL_MACHINE, L"SOFTWARE\\WOW6432Node\\Valve\\Steam", L"InstallPath",
       "HKLM\\SOFTWARE\\WOW6432Node\\Valve\\Steam InstallPath"},
      {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Valve\\Steam", L"InstallPath",
       "HKLM\\SOFTWARE\\Valve\\Steam InstallPath"},
  };
  std::vector<Named> roots;
  for (const Entry& entry : entries) {
    const std::string path = ReadValue(entry.root, entry.subkey, entry.name);
    roots.push_back({path, entry.where});  // an empty path: no such value, said in the search
  }
  return roots;
}

std::vector<Named> OtherStoreFolders() {
  std::vector<Named> folders;
  const wchar_t* const games = L"SOFTWARE\\WOW6432Node\\GOG.com\\Games";
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, games, 0, KEY_ENUMERATE_SUB_KEYS, &key) != ERROR_SUCCESS) {
    return folders;
  }
  for (DWORD index = 0; index < kMaxSubkeys; ++index) {
    wchar_t name[256];
    DWORD length = 256;
    if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      break;
    }
    HKEY game;
    if (RegOpenKeyExW(key, name, 0, KEY_QUERY_VALUE, &game) != ERROR_SUCCESS) continue;
    const std::string path = TextValue(game, L"path");
    RegCloseKey(game);
    const std::string subkey = files::Narrow(std::wstring(name, length));
    if (!path.empty()) {
      folders.push_back({path, "HKLM\\SOFTWARE\\WOW6432Node\\GOG.com\\Games\\" + subkey + " path"});
    }
  }
  RegCloseKey(key);
  return folders;
}

}  // namespace find
