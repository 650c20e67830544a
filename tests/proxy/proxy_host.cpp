// A host that loads the proxy as the game does and reports what happened, one "key value" line
// each: the load result, the game module as the proxy left it, the 16 bytes at 0x00641D04, the
// log, calls through both exports by name and by ordinal (each compared with a direct call of the
// game module's function), and what thread and process detach did to the log.
//
// Four builds, all linked at 0x00400000 and never moved. proxy_host holds a large data area
// across 0x00641D04 in its own image, as the game does. The other two hold a one-page area in a
// section placed by the linker (HOST_AREA_PAGE): proxy_host_edge at 0x00641000, so that the text
// lies in the last page of the image with nothing mapped after it; proxy_host_bare at
// 0x00640000, so that the image ends before 0x00641D04 and no allocation can ever start in the
// rest of that 64 KiB block: the address stays unmapped. proxy_host_code holds a page of code
// at 0x00641000 (HOST_CODE_PAGE), read-only and executable, with a function at its start and the
// text at 0x00641D04 within it, as a build of the game or another program might: after the load
// it reports the page's protection and calls that function.
//
//   --slot HEX          bytes written at 0x00641D04 before the load
//   --fill HEX2         fill the area from 0x00641D04 to its end with this byte first
//   --hold-log          hold the log file open without sharing while the proxy loads
//   --convention NAME   (32-bit) cdecl, stdcall, fastcall or thiscall: how the stand-in is called
//   --measure           time loads and calls instead of the report
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "call_probe.h"
#include "forwarded_exports.h"
#include "test_files.h"

namespace {

const uintptr_t kSlotAddress = 0x00641D04;
const size_t kSlotBytes = 16;
const char kLogName[] = "VAVIra_Ostrel_log.txt";

#if defined(HOST_CODE_PAGE)
#define HOST_TEXT(x) #x
#define HOST_EXPANDED_TEXT(x) HOST_TEXT(x)
#define HOST_SYMBOL(name) HOST_EXPANDED_TEXT(__USER_LABEL_PREFIX__) #name
// The linker puts the section at 0x00641000. The function returns 0x600DC0DE; the rest of the
// page is filled with breakpoint bytes, the slot's among them until the host writes it.
asm(".section .gamecode,\"xr\"\n"
    ".globl " HOST_SYMBOL(g_area) "\n" HOST_SYMBOL(g_area) ":\n"
    ".globl " HOST_SYMBOL(CodeOnTextPage) "\n" HOST_SYMBOL(CodeOnTextPage) ":\n"
    "  movl $0x600DC0DE, %eax\n"
    "  ret\n"
    "  .fill 0x1000 - 6, 1, 0xCC\n"
    ".text\n");
extern "C" char g_area[0x1000];
extern "C" uint32_t CodeOnTextPage();
#elif defined(HOST_AREA_PAGE)
__attribute__((section(".area"))) char g_area[0x1000];
#else
// Large enough to cover 0x00641D04 wherever the linker places it after the code; zero-filled,
// like the game's data around its text.
char g_area[0x400000];
#endif

bool AreaHoldsSlot() {
  const char* const slot = reinterpret_cast<const char*>(kSlotAddress);
  return slot >= g_area && slot + kSlotBytes <= g_area + sizeof g_area;
}

unsigned long AsNumber(const void* address) {
  return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(address));
}

std::string Hex(const void* data, size_t size) {
  std::string text;
  char digits[3];
  for (size_t i = 0; i < size; ++i) {
    snprintf(digits, sizeof digits, "%02x", static_cast<const unsigned char*>(data)[i]);
    text += digits;
  }
  return text;
}

// The log as one line of text, its line ends and other control bytes spelt out.
std::string Escaped(const std::string& bytes) {
  std::string text;
  char escape[8];
  for (unsigned char byte : bytes) {
    if (byte == '\r') {
      text += "\\r";
    } else if (byte == '\n') {
      text += "\\n";
    } else if (byte < 0x20 || byte >= 0x7F || byte == '\\') {
      snprintf(escape, sizeof escape, "\\x%02x", byte);
      text += escape;
    } else {
      text += static_cast<char>(byte);
    }
  }
  return text;
}

bool ParseHex(const char* text, std::string* bytes) {
  bytes->clear();
  const size_t length = strlen(text);
  if (length % 2 != 0) return false;
  for (size_t i = 0; i < length; i += 2) {
    unsigned value = 0;
    if (sscanf(text + i, "%2x", &value) != 1) return false;
    bytes->push_back(static_cast<char>(value));
  }
  return true;
}

bool Readable(uintptr_t address, size_t size) {
  MEMORY_BASIC_INFORMATION region;
  if (VirtualQuery(reinterpret_cast<void*>(address), &region, sizeof region) == 0) return false;
  const uintptr_t end = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
  return region.State == MEM_COMMIT && (region.Protect & (PAGE_NOACCESS | PAGE_GUARD)) == 0 &&
         address + size <= end;
}

// Puts the requested bytes at the slot, or, without an area there, makes sure that nothing is.
bool PrepareSlot(const std::string& slot_bytes, bool fill, unsigned char fill_byte) {
  if (!AreaHoldsSlot()) {
    MEMORY_BASIC_INFORMATION region;
    return VirtualQuery(reinterpret_cast<void*>(kSlotAddress), &region, sizeof region) != 0 &&
           region.State == MEM_FREE;
  }
  char* const slot = reinterpret_cast<char*>(kSlotAddress);
  const size_t room = static_cast<size_t>(g_area + sizeof g_area - slot);
#if defined(HOST_CODE_PAGE)
  DWORD code_protection = 0;
  if (!VirtualProtect(g_area, sizeof g_area, PAGE_EXECUTE_READWRITE, &code_protection))
    return false;
#endif
  if (fill) memset(slot, fill_byte, room);
  memcpy(slot, slot_bytes.data(), std::min(slot_bytes.size(), room));
#if defined(HOST_CODE_PAGE)
  if (!VirtualProtect(g_area, sizeof g_area, code_protection, &code_protection)) return false;
#endif
  return true;
}

// GetProcAddress gives a generic function address; the caller knows the real signature.
template <typename Function>
Function As(FARPROC address) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(address));
}

// The proxy's exports, each with the ordinal it is exported at.
struct Export {
  const char* name;
  WORD ordinal;
};
#define KIT_HOST_EXPORT(name, ordinal) {#name, ordinal},
const Export kExports[] = {KIT_PROXY_EXPORTS(KIT_HOST_EXPORT)};
#undef KIT_HOST_EXPORT

template <typename Function>
__attribute__((noinline)) uint32_t CallProbed(Function function, CallProbe* probe) {
  return function(probe, 0x1234567u, 2.75, 0x89ABCDEFu, 0x0F1E2D3Cu, 0x4B5A6978u, 0x8796A5B4u,
                  0xC3D2E1F0u);
}

// A call through the proxy must reach the game module's function exactly as a direct call from
// the same place does: same result, same return address, same stack.
template <typename Function>
std::string CompareCalls(FARPROC through_proxy, FARPROC direct) {
  CallProbe proxied = {nullptr, nullptr}, straight = {nullptr, nullptr};
  const uint32_t proxied_result = CallProbed(As<Function>(through_proxy), &proxied);
  const uint32_t direct_result = CallProbed(As<Function>(direct), &straight);
  char text[256];
  if (proxied_result != direct_result) {
    snprintf(text, sizeof text, "FAIL result %08x, direct %08x", proxied_result, direct_result);
  } else if (proxied.return_address != straight.return_address) {
    snprintf(text, sizeof text, "FAIL return address %p, direct %p", proxied.return_address,
             straight.return_address);
  } else if (proxied.last_argument != straight.last_argument) {
    snprintf(text, sizeof text, "FAIL stack argument at %p, direct %p", proxied.last_argument,
             straight.last_argument);
  } else {
    snprintf(text, sizeof text, "ok %08x", proxied_result);
  }
  return text;
}

std::string CompareCalls(const std::string& convention, FARPROC through_proxy, FARPROC direct) {
#if defined(__i386__)
  typedef uint32_t(__cdecl * Cdecl) PROBED_PARAMETERS;
  typedef uint32_t(__stdcall * Stdcall) PROBED_PARAMETERS;
  typedef uint32_t(__fastcall * Fastcall) PROBED_PARAMETERS;
  typedef uint32_t(__thiscall * Thiscall) PROBED_PARAMETERS;
  if (convention == "stdcall") return CompareCalls<Stdcall>(through_proxy, direct);
  if (convention == "fastcall") return CompareCalls<Fastcall>(through_proxy, direct);
  if (convention == "thiscall") return CompareCalls<Thiscall>(through_proxy, direct);
  if (convention == "cdecl") return CompareCalls<Cdecl>(through_proxy, direct);
  return "FAIL unknown convention";
#else
  if (convention != "cdecl") return "FAIL convention only on 32-bit";
  return CompareCalls<ProbedFunction>(through_proxy, direct);
#endif
}

void ReportCalls(HMODULE proxy, HMODULE game, const std::string& convention) {
  for (const Export& e : kExports) {
    const FARPROC direct = GetProcAddress(game, e.name);
    const FARPROC by_name = GetProcAddress(proxy, e.name);
    const FARPROC by_ordinal = GetProcAddress(proxy, MAKEINTRESOURCEA(e.ordinal));
    const FARPROC through[] = {by_name, by_ordinal};
    const char* const how[] = {"name", "ordinal"};
    for (int j = 0; j < 2; ++j) {
      std::string outcome;
      if (direct == nullptr || through[j] == nullptr) {
        outcome = "FAIL not found";
      } else if (by_name != by_ordinal) {
        outcome = "FAIL name and ordinal differ";
      } else {
        outcome = CompareCalls(convention, through[j], direct);
      }
      printf("call %s %s %s\n", e.name, how[j], outcome.c_str());
    }
  }
}

DWORD WINAPI DoNothing(LPVOID) { return 0; }

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

template <typename Function>
__attribute__((noinline)) double TimeCalls(volatile Function* function, int count) {
  LARGE_INTEGER from, to;
  uint32_t sink = 0;
  QueryPerformanceCounter(&from);
  for (int i = 0; i < count; ++i) sink += CallProbed(*function, nullptr);
  QueryPerformanceCounter(&to);
  if (sink == 0x5A5A5A5A) printf("#");  // keeps the calls
  return Seconds(from, to) / count * 1e9;
}

// Load times of the stand-in on its own and of the proxy (which loads it), each the median of
// several loads, and the cost of a call through each export against a direct call.
int Measure(const std::string& slot_bytes) {
  const int kLoads = 25;
  std::vector<double> direct_loads, proxy_loads;
  LARGE_INTEGER from, to;
  for (int i = 0; i < kLoads; ++i) {
    QueryPerformanceCounter(&from);
    HMODULE game = LoadLibraryA("VAVIra.dll");
    QueryPerformanceCounter(&to);
    if (game == nullptr) return 2;
    direct_loads.push_back(Seconds(from, to) * 1e6);
    FreeLibrary(game);

    if (!PrepareSlot(slot_bytes, false, 0)) return 3;
    QueryPerformanceCounter(&from);
    HMODULE proxy = LoadLibraryA("Ostrel_Dll.dll");
    QueryPerformanceCounter(&to);
    if (proxy == nullptr) return 4;
    proxy_loads.push_back(Seconds(from, to) * 1e6);
    FreeLibrary(proxy);
    FreeLibrary(GetModuleHandleA("VAVIra.dll"));  // the proxy never releases it
  }
  printf("measure load-direct-us %.1f\n", Median(direct_loads));
  printf("measure load-proxy-us %.1f\n", Median(proxy_loads));

  HMODULE proxy = LoadLibraryA("Ostrel_Dll.dll");
  HMODULE game = GetModuleHandleA("VAVIra.dll");
  if (proxy == nullptr || game == nullptr) return 5;
  const int kCalls = 5000000;
  for (const Export& e : kExports) {
    const char* const name = e.name;
    volatile ProbedFunction direct = As<ProbedFunction>(GetProcAddress(game, name));
    volatile ProbedFunction proxied = As<ProbedFunction>(GetProcAddress(proxy, name));
    std::vector<double> direct_ns, proxied_ns;
    for (int round = 0; round < 5; ++round) {
      direct_ns.push_back(TimeCalls(&direct, kCalls));
      proxied_ns.push_back(TimeCalls(&proxied, kCalls));
    }
    printf("measure call-%s-direct-ns %.2f\n", name, Median(direct_ns));
    printf("measure call-%s-proxy-ns %.2f\n", name, Median(proxied_ns));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IONBF, 0);
  std::string slot_bytes, convention = "cdecl";
  bool fill = false, hold_log = false, measure = false;
  unsigned char fill_byte = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    const bool has_value = i + 1 < argc;
    std::string value_bytes;
    if (option == "--slot" && has_value && ParseHex(argv[i + 1], &slot_bytes)) {
      ++i;
    } else if (option == "--fill" && has_value && ParseHex(argv[i + 1], &value_bytes) &&
               value_bytes.size() == 1) {
      fill = true;
      fill_byte = static_cast<unsigned char>(value_bytes[0]);
      ++i;
    } else if (option == "--convention" && has_value) {
      convention = argv[++i];
    } else if (option == "--hold-log") {
      hold_log = true;
    } else if (option == "--measure") {
      measure = true;
    } else {
      printf("usage-error %s\n", option.c_str());
      return 2;
    }
  }

  // Like the game: work in the program's own folder, where the libraries lie too.
  char folder[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 2;
  *strrchr(folder, '\\') = '\0';
  SetCurrentDirectoryA(folder);

  if (measure) return Measure(slot_bytes);

  if (!PrepareSlot(slot_bytes, fill, fill_byte)) {
    MEMORY_BASIC_INFORMATION region = {};
    VirtualQuery(reinterpret_cast<void*>(kSlotAddress), &region, sizeof region);
    printf("precondition-failed slot: state %lx, type %lx, allocation at %p\n", region.State,
           region.Type, region.AllocationBase);
    return 3;
  }
  HANDLE held_log = INVALID_HANDLE_VALUE;
  if (hold_log) {
    held_log = CreateFileA(kLogName, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (held_log == INVALID_HANDLE_VALUE) {
      printf("precondition-failed hold-log\n");
      return 3;
    }
  }

  const HMODULE proxy = LoadLibraryA("Ostrel_Dll.dll");
  const DWORD load_error = GetLastError();
  printf("load %d %lu\n", proxy != nullptr ? 1 : 0, load_error);
  printf("game-module-after-load %lu\n", AsNumber(GetModuleHandleA("VAVIra.dll")));
  if (held_log != INVALID_HANDLE_VALUE) CloseHandle(held_log);

  if (Readable(kSlotAddress, kSlotBytes)) {
    printf("slot %s\n", Hex(reinterpret_cast<const void*>(kSlotAddress), kSlotBytes).c_str());
  } else {
    printf("slot unreadable\n");
  }

#if defined(HOST_CODE_PAGE)
  // The code on the text's page still runs after the load.
  MEMORY_BASIC_INFORMATION code_page = {};
  VirtualQuery(g_area, &code_page, sizeof code_page);
  printf("code-page-protect %lx\n", static_cast<unsigned long>(code_page.Protect));
  printf("code-call %08x\n", static_cast<unsigned>(CodeOnTextPage()));
#endif

  printf("log %s\n", Escaped(test_files::BytesOrMissing(kLogName)).c_str());

  // The addresses the proxy should have logged; after a refused load the host loads the module
  // itself to learn them.
  HMODULE game = GetModuleHandleA("VAVIra.dll");
  if (game == nullptr) game = LoadLibraryA("VAVIra.dll");
  printf("game-module %lu\n", AsNumber(game));
  for (const Export& e : kExports) {
    printf("game-export-%s %lu\n", e.name,
           AsNumber(reinterpret_cast<void*>(game ? GetProcAddress(game, e.name) : nullptr)));
  }

  if (proxy != nullptr) {
    ReportCalls(proxy, game, convention);

    // Thread attach and detach, then process detach: none of them may touch the log or release
    // the game module.
    const std::string log_after_attach = test_files::BytesOrMissing(kLogName);
    HANDLE thread = CreateThread(nullptr, 0, DoNothing, nullptr, 0, nullptr);
    if (thread != nullptr) {
      WaitForSingleObject(thread, INFINITE);
      CloseHandle(thread);
    }
    FreeLibrary(proxy);
    printf("log-after-detach %s\n",
           test_files::BytesOrMissing(kLogName) == log_after_attach ? "unchanged" : "changed");
    printf("game-module-after-free %lu\n", AsNumber(GetModuleHandleA("VAVIra.dll")));
  }
  printf("done\n");
  return 0;
}
