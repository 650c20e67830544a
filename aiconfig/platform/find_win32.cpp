#include <windows.h>

#include <vector>

#include "files.h"
#include "platform/find_platform.h"

namespace find {

namespace {

std::string TypeName(DWORD type) {
  switch (type) {
    case REG_NONE:
      return "REG_NONE";
    case REG_SZ:
      return "REG_SZ";
    case REG_EXPAND_SZ:
      return "REG_EXPAND_SZ";
    case REG_BINARY:
      return "REG_BINARY";
    case REG_DWORD:
      return "REG_DWORD";
    case REG_DWORD_BIG_ENDIAN:
      return "REG_DWORD_BIG_ENDIAN";
    case REG_LINK:
      return "REG_LINK";
    case REG_MULTI_SZ:
      return "REG_MULTI_SZ";
    case REG_RESOURCE_LIST:
      return "REG_RESOURCE_LIST";
    case REG_FULL_RESOURCE_DESCRIPTOR:
      return "REG_FULL_RESOURCE_DESCRIPTOR";
    case REG_RESOURCE_REQUIREMENTS_LIST:
      return "REG_RESOURCE_REQUIREMENTS_LIST";
    case REG_QWORD:
      return "REG_QWORD";
  }
  return "of type " + std::to_string(type);
}

const char* const kLeftOut = "; the search leaves it out";

std::string TooLong(DWORD type, const char* what) {
  return "is a " + TypeName(type) + " " + what + " more than " + std::to_string(kMaxValueChars) +
         " characters, longer than any folder's path" + kLeftOut;
}

// A text value of an open key, into value; a value that is not there leaves it empty, one that
// cannot be taken says why in problem.
void TextValue(HKEY key, const wchar_t* name, std::string& value, std::string& problem) {
  // The type and size first: a value of another type or too long is never read.
  DWORD type = 0, size = 0;
  LONG status = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
  if (status == ERROR_FILE_NOT_FOUND) return;
  if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) {
    problem = "cannot be read: " + files::ErrorText(static_cast<unsigned long>(status)) + kLeftOut;
    return;
  }
  if (type != REG_SZ && type != REG_EXPAND_SZ) {
    problem = "is " + TypeName(type) + ", not a text (REG_SZ or REG_EXPAND_SZ)" + kLeftOut;
    return;
  }
  // The stored text need not end with a zero; room for one more character is left.
  std::vector<wchar_t> text(kMaxValueChars + 2, L'\0');
  DWORD bytes = (kMaxValueChars + 1) * sizeof(wchar_t);
  status =
      RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &bytes);
  if (status == ERROR_MORE_DATA) {
    problem = TooLong(type, "of");
    return;
  }
  if (status != ERROR_SUCCESS) {
    problem = "cannot be read: " + files::ErrorText(static_cast<unsigned long>(status)) + kLeftOut;
    return;
  }
  if (type != REG_SZ && type != REG_EXPAND_SZ) {  // changed in between
    problem = "is " + TypeName(type) + ", not a text (REG_SZ or REG_EXPAND_SZ)" + kLeftOut;
    return;
  }
  std::size_t length = bytes / sizeof(wchar_t);
  while (length > 0 && text[length - 1] == L'\0') --length;
  if (length > kMaxValueChars) {
    problem = TooLong(type, "of");
    return;
  }
  text[length] = L'\0';
  if (type == REG_SZ) {
    value = files::Narrow(std::wstring(text.data(), length));
    return;
  }
  // %NAME% parts as this process's environment has them, as the system itself reads the value.
  std::vector<wchar_t> expanded(kMaxValueChars + 1, L'\0');
  const DWORD needed =
      ExpandEnvironmentStringsW(text.data(), expanded.data(), static_cast<DWORD>(expanded.size()));
  if (needed == 0) {
    problem = "cannot be expanded: " + files::ErrorText(GetLastError()) + kLeftOut;
  } else if (needed > expanded.size()) {
    problem = TooLong(type, "that expands to");
  } else {
    value = files::Narrow(std::wstring(expanded.data(), needed - 1));
  }
}

Named ReadValue(HKEY root, const wchar_t* subkey, const wchar_t* name, const char* where) {
  Named named;
  named.where = where;
  HKEY key;
  const LONG status = RegOpenKeyExW(root, subkey, 0, KEY_QUERY_VALUE, &key);
  if (status == ERROR_SUCCESS) {
    TextValue(key, name, named.path, named.problem);
    RegCloseKey(key);
  } else if (status != ERROR_FILE_NOT_FOUND) {
    named.problem =
        "its key cannot be opened: " + files::ErrorText(static_cast<unsigned long>(status)) +
        kLeftOut;
  }
  return named;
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
    // An empty path without a problem: no such value, said in the search.
    roots.push_back(ReadValue(entry.root, entry.subkey, entry.name, entry.where));
  }
  return roots;
}

std::vector<Named> OtherStoreFolders() {
  std::vector<Named> folders;
  // The store writes its entries in the 32-bit part of the registry: WOW6432Node on a 64-bit
  // system (a 32-bit program reaches it by either name), the key itself on a 32-bit one.
  const char* const names[] = {"SOFTWARE\\WOW6432Node\\GOG.com\\Games", "SOFTWARE\\GOG.com\\Games"};
  HKEY key = nullptr;
  std::string where;
  for (const char* name : names) {
    where = std::string("HKLM\\") + name;
    const LONG status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, files::Widen(name).c_str(), 0,
                                      KEY_ENUMERATE_SUB_KEYS, &key);
    if (status == ERROR_SUCCESS) break;
    key = nullptr;
    if (status != ERROR_FILE_NOT_FOUND) {
      folders.push_back(
          {"", where,
           "cannot be opened: " + files::ErrorText(static_cast<unsigned long>(status)) +
               "; the search leaves its entries out"});
      return folders;
    }
  }
  if (key == nullptr) return folders;
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];  // the longest name a key may have, and its zero
    DWORD length = 256;
    const LONG status =
        RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS) {
      folders.push_back({"", where,
                         "cannot be listed past entry " + std::to_string(index) + ": " +
                             files::ErrorText(static_cast<unsigned long>(status)) +
                             "; the search leaves the rest out"});
      break;
    }
    if (index == kMaxStoreEntries) {
      folders.push_back({"", where,
                         "holds more than " + std::to_string(kMaxStoreEntries) +
                             " entries; the search leaves those after the first " +
                             std::to_string(kMaxStoreEntries) + " out"});
      break;
    }
    Named folder;
    folder.where = where + "\\" + files::Narrow(std::wstring(name, length)) + " path";
    HKEY game;
    const LONG opened = RegOpenKeyExW(key, name, 0, KEY_QUERY_VALUE, &game);
    if (opened == ERROR_SUCCESS) {
      TextValue(game, L"path", folder.path, folder.problem);
      RegCloseKey(game);
    } else {
      folder.problem =
          "its key cannot be opened: " + files::ErrorText(static_cast<unsigned long>(opened)) +
          kLeftOut;
    }
    if (!folder.path.empty() || !folder.problem.empty()) folders.push_back(folder);
  }
  RegCloseKey(key);
  return folders;
}

HomeFolders LauncherHomes() { return HomeFolders(); }

std::uint32_t Milliseconds() { return GetTickCount(); }

}  // namespace find
