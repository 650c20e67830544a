/*
 * Tells a link from a plain file on Windows by comparing final paths. Read looks at the attributes
 * first: a reparse point counts as a link whether or not its final path is known. For anything
 * else it resolves the file and its folder separately, and a difference between the two means a
 * link.
 */
#include <windows.h>

#include "files.h"
#include "platform/link_target.h"

namespace link_target {

namespace {

// GetFinalPathNameByHandleW came with Vista; on XP no final path is known.
using FinalPathFunction = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);

FinalPathFunction FinalPathByHandle() {
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (kernel == nullptr) return nullptr;
  return reinterpret_cast<FinalPathFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(kernel, "GetFinalPathNameByHandleW")));
}

// The final path of what path leads to, without its "\\?\" prefix; empty when unknown.
std::wstring FinalPath(const std::wstring& path) {
  const FinalPathFunction final_path = FinalPathByHandle();
  if (final_path == nullptr) return std::wstring();
  // Backup semantics let CreateFileW open a folder, which Read needs for the parent; links are
  // followed because FILE_FLAG_OPEN_REPARSE_POINT is not given.
  const HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::wstring();
  std::wstring text(32768, L'\0');
  const DWORD length = final_path(file, &text[0], static_cast<DWORD>(text.size()), 0);
  CloseHandle(file);
  // The call returns 0 on failure and the size it needs when the buffer is too small; neither
  // leaves a usable path.
  if (length == 0 || length >= text.size()) return std::wstring();
  text.resize(length);
  // From "\\?\UNC\server\share" the cut at 7 keeps "\server\share", and the added backslash makes
  // it "\\server\share".
  if (text.compare(0, 8, L"\\\\?\\UNC\\") == 0) return L"\\" + text.substr(7);
  if (text.compare(0, 4, L"\\\\?\\") == 0) return text.substr(4);
  return text;
}

bool SameIgnoringCase(const std::wstring& a, const std::wstring& b) {
  return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), static_cast<int>(a.size()),
                        b.c_str(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

}  // namespace

Link Read(const std::string& path, std::string& target) {
  target.clear();
  const std::wstring wide = files::Widen(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  const std::wstring leads_to = FinalPath(wide);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    target = files::Narrow(leads_to);
    return leads_to.empty() ? Link::kDangling : Link::kLeads;
  }
  if (leads_to.empty()) return Link::kNone;
  // The file under another final path than its own folder's with its name: a link to it.
  const std::size_t slash = wide.find_last_of(L"\\/");
  // The slash stays on the folder: "C:\file" must give "C:\", the root, since "C:" alone means
  // that drive's current folder.
  const std::wstring folder = slash == std::wstring::npos ? L"." : wide.substr(0, slash + 1);
  const std::wstring name = slash == std::wstring::npos ? wide : wide.substr(slash + 1);
  std::wstring folder_path = FinalPath(folder);
  if (folder_path.empty()) return Link::kNone;
  if (folder_path.back() != L'\\') folder_path += L'\\';
  if (SameIgnoringCase(folder_path + name, leads_to)) return Link::kNone;
  target = files::Narrow(leads_to);
  return Link::kLeads;
}

}  // namespace link_target
