// The library's start-up work: while the game process loads it, load the game's own module,
// take the addresses the exports forward to, and change the game's "dark crusade" text to
// "winter assault", logging each step. The exports themselves are in export_jumps.S.
#include <windows.h>

// The C headers rather than <cstdio> and kin: those would switch formatted output from the C
// runtime's own to a statically linked replacement, whatever the build asks for.
#include <fcntl.h>
#include <io.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "forwarding.h"
#include "log_lines.h"

#define KIT_DEFINE_FORWARD(name, ordinal) FARPROC forward_##name;
extern "C" {
KIT_PROXY_EXPORTS(KIT_DEFINE_FORWARD)
}
#undef KIT_DEFINE_FORWARD

namespace {

// The log, in the working folder. Binary mode keeps the "\r\n" of the formats as they are on
// disk (text mode would add a second carriage return) and does not depend on the host's default
// file mode.
const wchar_t kLogName[] = L"" KIT_PROXY_LOG_NAME;
const char kLogMode[] = "wb";
const char kGameModule[] = KIT_GAME_MODULE;

// The game holds its text at this absolute address; nothing relocates it.
const uintptr_t kTextAddress = 0x00641D04;
const SIZE_T kProtectedBytes = 16;
const char kExpectedText[] = KIT_GAME_TEXT;
const char kNewText[] = KIT_NEW_TEXT;
static_assert(sizeof kExpectedText == 13, "the compare covers the text and its zero");
static_assert(sizeof kNewText == 15, "the copy covers the text and its zero");
static_assert(sizeof kNewText <= kProtectedBytes, "the copy stays within the bytes made writable");

unsigned LastError() { return static_cast<unsigned>(GetLastError()); }

// Handles and addresses are logged as "%lu"; on the 32-bit library the value is exact, on a
// 64-bit build it is cut to its low 32 bits so that the line stays well-formed.
unsigned long AsLogNumber(const void* address) {
  return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(address));
}
unsigned long AsLogNumber(FARPROC function) {
  return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(function));
}

// One line, flushed at once so the log is complete up to the last step reached. Without a log
// (it could not be opened) every step still runs and nothing is written.
__attribute__((format(ms_printf, 2, 3))) void WriteLogLine(FILE* log, const char* format, ...) {
  if (log == nullptr) return;
  va_list arguments;
  va_start(arguments, format);
  vfprintf(log, format, arguments);
  va_end(arguments);
  fflush(log);
}

bool AllowsRead(DWORD protect) {
  if ((protect & (PAGE_GUARD | PAGE_NOACCESS)) != 0) return false;
  return (protect & (PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                     PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY)) != 0;
}

bool AllowsWrite(DWORD protect) {
  if ((protect & PAGE_GUARD) != 0) return false;
  return (protect &
          (PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY)) != 0;
}

// Runs work and then puts the thread's last-error code back as it was, so that the code each log
// line reports is the one its own step left.
template <typename Work>
void KeepingLastError(Work work) {
  const DWORD error = GetLastError();
  work();
  SetLastError(error);
}

// GetFinalPathNameByHandleW came with Vista; it is looked up so that the library loads on XP,
// where without it the reparse and name-count checks stand alone.
typedef DWORD(WINAPI* FinalPathFunction)(HANDLE, LPWSTR, DWORD, DWORD);

FinalPathFunction FinalPathByHandle() {
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (kernel == nullptr) return nullptr;
  return reinterpret_cast<FinalPathFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(kernel, "GetFinalPathNameByHandleW")));
}

// Room for the longest path the system gives; static, as the loader's thread may have a small
// stack.
const DWORD kPathRoom = 32768;
wchar_t g_folder_path[kPathRoom];
wchar_t g_log_path[kPathRoom];

bool SameLetterIgnoringCase(wchar_t a, wchar_t b) {
  if (a >= L'a' && a <= L'z') a = static_cast<wchar_t>(a - L'a' + L'A');
  if (b >= L'a' && b <= L'z') b = static_cast<wchar_t>(b - L'a' + L'A');
  return a == b;
}

// Whether the handle's final path is the working folder's final path and the log's name, that is
// whether the name was no link to a file elsewhere (Wine shows a Unix link to a file as a plain
// file; only the final path tells). Both paths come from the same call, so the folder's part
// compares exactly and only the name's letters may differ in case.
bool FinalPathIsOwnName(FinalPathFunction final_path, HANDLE log) {
  const HANDLE folder = CreateFileW(L".", FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return false;
  const DWORD folder_length = final_path(folder, g_folder_path, kPathRoom, 0);
  CloseHandle(folder);
  const DWORD log_length = final_path(log, g_log_path, kPathRoom, 0);
  if (folder_length == 0 || folder_length >= kPathRoom || log_length == 0 ||
      log_length >= kPathRoom || log_length <= folder_length) {
    return false;
  }
  if (memcmp(g_log_path, g_folder_path, folder_length * sizeof(wchar_t)) != 0) return false;
  DWORD at = folder_length;
  // A drive's root folder ends in its backslash already.
  if (g_folder_path[folder_length - 1] != L'\\') {
    if (g_log_path[at] != L'\\') return false;
    ++at;
  }
  const DWORD name_length = sizeof kLogName / sizeof kLogName[0] - 1;
  if (log_length - at != name_length) return false;
  for (DWORD i = 0; i < name_length; ++i) {
    if (!SameLetterIgnoringCase(g_log_path[at + i], kLogName[i])) return false;
  }
  return true;
}

// Whether an existing file opened by the log's name is a plain file of that one name in the
// working folder: no reparse point (a link on Windows, opened as itself), no second name (a hard
// link to another file), and no final path elsewhere.
bool IsOwnPlainFile(HANDLE log) {
  if (GetFileType(log) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(log, &information)) return false;
  if ((information.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) !=
      0) {
    return false;
  }
  if (information.nNumberOfLinks != 1) return false;
  const FinalPathFunction final_path = FinalPathByHandle();
  return final_path == nullptr || FinalPathIsOwnName(final_path, log);
}

// Opens the log for writing, emptied, and only when it is the proxy's own: a new file, or an
// existing plain file of one name in the working folder. A name that is a link (also a dangling
// one) or a name of a file that has others is neither followed nor emptied: then, as in a
// read-only folder, there is no log. *open_error is the last-error code the log's first line
// reports, as a create-or-empty open leaves it: ERROR_ALREADY_EXISTS when an earlier log was
// emptied, the creation's own code for a new one.
FILE* OpenOwnLog(unsigned* open_error) {
  const DWORD access = GENERIC_WRITE | FILE_READ_ATTRIBUTES;
  const DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
  HANDLE log = CreateFileW(kLogName, access, sharing, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (log != INVALID_HANDLE_VALUE) {
    *open_error = ERROR_ALREADY_EXISTS;
    bool own = false;
    KeepingLastError([&] {
      own = IsOwnPlainFile(log) && SetFilePointer(log, 0, nullptr, FILE_BEGIN) == 0 &&
            SetEndOfFile(log);
    });
    if (!own) {
      KeepingLastError([&] { CloseHandle(log); });
      return nullptr;
    }
  } else {
    if (GetLastError() != ERROR_FILE_NOT_FOUND) {
      *open_error = LastError();
      return nullptr;
    }
    // A new file only: CREATE_NEW neither follows nor replaces a name that is there, a
    // dangling link among them.
    log = CreateFileW(kLogName, access, sharing, nullptr, CREATE_NEW, FILE_FLAG_OPEN_REPARSE_POINT,
                      nullptr);
    *open_error = LastError();
    if (log == INVALID_HANDLE_VALUE) return nullptr;
  }
  FILE* stream = nullptr;
  KeepingLastError([&] {
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(log), _O_WRONLY | _O_BINARY);
    if (descriptor == -1) {
      CloseHandle(log);
      return;
    }
    stream = _fdopen(descriptor, kLogMode);
    if (stream == nullptr) _close(descriptor);
  });
  return stream;
}

bool IsExecutable(DWORD protect) {
  return (protect & (PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE |
                     PAGE_EXECUTE_WRITECOPY)) != 0;
}

// The protection asked for at the game's text: PAGE_READWRITE, or PAGE_EXECUTE_READWRITE where
// the page holds code.
DWORD WritableProtection(const void* address) {
  DWORD wanted = PAGE_READWRITE;
  KeepingLastError([&] {
    MEMORY_BASIC_INFORMATION region;
    if (VirtualQuery(address, &region, sizeof region) != 0 && region.State == MEM_COMMIT &&
        IsExecutable(region.Protect)) {
      wanted = PAGE_EXECUTE_READWRITE;
    }
  });
  return wanted;
}

// How many of the `wanted` bytes from `address` on lie in committed memory that allows the
// access. The game's text is checked this way before it is read or written, because a failed
// protection change can mean that nothing usable is there.
SIZE_T AccessibleBytes(const char* address, SIZE_T wanted, bool (*allows)(DWORD)) {
  SIZE_T span = 0;
  while (span < wanted) {
    MEMORY_BASIC_INFORMATION region;
    if (VirtualQuery(address + span, &region, sizeof region) == 0) break;
    if (region.State != MEM_COMMIT || !allows(region.Protect)) break;
    span = static_cast<SIZE_T>(static_cast<const char*>(region.BaseAddress) + region.RegionSize -
                               address);
  }
  return span < wanted ? span : wanted;
}

// Length of the text at `address` up to its zero byte, or up to the end of readable memory when
// no zero byte comes first, so that logging an unterminated text never reads past it.
SIZE_T ReadableTextLength(const char* address) {
  SIZE_T length = 0;
  for (;;) {
    const char* at = address + length;
    MEMORY_BASIC_INFORMATION region;
    if (VirtualQuery(at, &region, sizeof region) == 0 || region.State != MEM_COMMIT ||
        !AllowsRead(region.Protect)) {
      return length;
    }
    const SIZE_T chunk =
        static_cast<SIZE_T>(static_cast<const char*>(region.BaseAddress) + region.RegionSize - at);
    const void* zero = memchr(at, 0, chunk);
    if (zero != nullptr) return length + static_cast<SIZE_T>(static_cast<const char*>(zero) - at);
    length += chunk;
  }
}

// The last step before the log closes: compare the game's text and replace it when it is the
// expected one, logging one of the four lines on the text (log_lines.h). True when it was
// replaced.
bool ReplaceGameText(FILE* log) {
  char* const text = reinterpret_cast<char*>(kTextAddress);
  if (AccessibleBytes(text, sizeof kExpectedText, AllowsRead) < sizeof kExpectedText) {
    WriteLogLine(log, KIT_LOG_NOT_READABLE, LastError());
    return false;
  }
  if (memcmp(text, kExpectedText, sizeof kExpectedText) != 0) {
    const SIZE_T found_length = ReadableTextLength(text);
    const int printed_length =
        found_length < 0x7FFFFFFF ? static_cast<int>(found_length) : 0x7FFFFFFF;
    WriteLogLine(log, KIT_LOG_NOT_REPLACED, printed_length, text, LastError());
    return false;
  }
  if (AccessibleBytes(text, sizeof kNewText, AllowsWrite) < sizeof kNewText) {
    WriteLogLine(log, KIT_LOG_NOT_WRITABLE, LastError());
    return false;
  }
  WriteLogLine(log, KIT_LOG_REPLACING, LastError());
  memcpy(text, kNewText, sizeof kNewText);
  return true;
}

// The whole process-attach work; false refuses the load.
bool AttachToGame() {
  unsigned open_error = 0;
  FILE* const log = OpenOwnLog(&open_error);
  WriteLogLine(log, KIT_LOG_OPENED, open_error);

  const HMODULE game_module = LoadLibraryA(kGameModule);
  const unsigned load_error = LastError();
  WriteLogLine(log, KIT_LOG_LOAD_LIBRARY, AsLogNumber(game_module), load_error);
  if (game_module == nullptr) {
    WriteLogLine(log, KIT_LOG_CLOSING_NO_LIBRARY, LastError());
    if (log != nullptr) fclose(log);
    return false;
  }

  // Each export's function in the list's order, then the refusal when any is missing.
#define KIT_FIND_FORWARD(name, ordinal)                                                    \
  {                                                                                        \
    forward_##name = GetProcAddress(game_module, #name);                                   \
    const unsigned error = LastError();                                                    \
    WriteLogLine(log, KIT_LOG_GET_PROC_ADDRESS(name), AsLogNumber(forward_##name), error); \
  }
  KIT_PROXY_EXPORTS(KIT_FIND_FORWARD)
#undef KIT_FIND_FORWARD
#define KIT_OR_MISSING(name, ordinal) || forward_##name == nullptr
  const bool missing = false KIT_PROXY_EXPORTS(KIT_OR_MISSING);
#undef KIT_OR_MISSING
  if (missing) {
    WriteLogLine(log, KIT_LOG_CLOSING_NO_FUNCTIONS, LastError());
    if (log != nullptr) fclose(log);
    FreeLibrary(game_module);
    return false;
  }

  // Writable, and executable still where the page holds code: the same page may hold functions
  // of the program (another build of the game, or another program that loads the library), and
  // taking their execute right would crash it at its next call there.
  void* const text = reinterpret_cast<void*>(kTextAddress);
  DWORD previous_protection = 0;
  const BOOL protected_ok =
      VirtualProtect(text, kProtectedBytes, WritableProtection(text), &previous_protection);
  const unsigned protect_error = LastError();
  WriteLogLine(log, KIT_LOG_VIRTUAL_PROTECT, protected_ok ? "true" : "false", protect_error);

  // Where the text is not replaced, the page gets its protection back; where it is, it stays
  // writable for the rest of the run.
  if (!ReplaceGameText(log) && protected_ok) {
    KeepingLastError([&] {
      DWORD unused = 0;
      VirtualProtect(text, kProtectedBytes, previous_protection, &unused);
    });
  }

  WriteLogLine(log, KIT_LOG_CLOSING, LastError());
  if (log != nullptr) fclose(log);
  return true;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  return AttachToGame() ? TRUE : FALSE;
}
