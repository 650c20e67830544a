// A 32-bit stand-in for the game process: it holds the game's text "dark crusade" at 0x00641D04
// inside its own image, as the game does, loads the proxy library (argument 1, default
// "Ostrel_Dll.dll") and calls both exports with each 32-bit calling convention, directly on the
// stand-in "VAVIra.dll" and through the proxy. Prints one PASS or FAIL line per case and exits
// with the number of failed cases.
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "conventions.h"

#define GAME_TEXT_ADDRESS 0x00641D04u
#define IMAGE_BASE 0x00400000u

// The section starts on the page of the address (linker option --section-start, see
// CMakeLists.txt); the bytes after the text's zero are not zero, so an overlong write shows.
struct GameSection {
  char before[GAME_TEXT_ADDRESS & 0xFFFu];
  char text[16];
};
__attribute__((section(".gametxt"), used)) const struct GameSection kGameSection = {
    {0}, {'d', 'a', 'r', 'k', ' ', 'c', 'r', 'u', 's', 'a', 'd', 'e', 0, 'P', 'Q', 'R'}};

static int passes, failures;

static void Report(int ok, const char* name, const char* detail) {
  if (ok) {
    printf("PASS %s\n", name);
    passes++;
  } else {
    printf("FAIL %s: %s\n", name, detail);
    failures++;
  }
  fflush(stdout);
}

// The closing line of the run; the exit status is the number of failed cases.
static int Finish(void) {
  if (passes + failures == 0) Report(0, "no case ran", "nothing was checked");
  printf("%d passed, %d failed, 0 skipped\n", passes, failures);
  fflush(stdout);
  return failures;
}

// CallWith(convention, fn, a, b, c, &esp_delta) calls fn(a, b, c) the way a caller compiled for
// that convention does, with junk in ECX and EDX where they carry no argument, and returns EAX.
// esp_delta is ESP after the call (and the caller's own clean-up for cdecl) minus ESP before:
// 0 unless someone between caller and callee removed the wrong number of bytes.
unsigned CallWith(int convention, void* fn, unsigned a, unsigned b, unsigned c, int* esp_delta);
__asm__(
    ".intel_syntax noprefix\n"
    ".text\n"
    ".globl _CallWith\n"
    "_CallWith:\n"
    "  push ebp\n"
    "  mov ebp, esp\n"
    "  push ebx\n"
    "  push esi\n"
    "  push edi\n"
    "  mov esi, esp\n"
    "  mov eax, [ebp+8]\n"
    "  mov edi, [ebp+12]\n"
    "  mov ecx, 0xC0DEC0DE\n"
    "  mov edx, 0xD00DD00D\n"
    "  cmp eax, 1\n"
    "  je 1f\n"
    "  cmp eax, 2\n"
    "  je 2f\n"
    "  cmp eax, 3\n"
    "  je 3f\n"
    "  push [ebp+24]\n"  // stdcall
    "  push [ebp+20]\n"
    "  push [ebp+16]\n"
    "  call edi\n"
    "  jmp 9f\n"
    "1:\n"  // cdecl
    "  push [ebp+24]\n"
    "  push [ebp+20]\n"
    "  push [ebp+16]\n"
    "  call edi\n"
    "  add esp, 12\n"
    "  jmp 9f\n"
    "2:\n"  // fastcall
    "  push [ebp+24]\n"
    "  mov edx, [ebp+20]\n"
    "  mov ecx, [ebp+16]\n"
    "  call edi\n"
    "  jmp 9f\n"
    "3:\n"  // thiscall
    "  push [ebp+24]\n"
    "  push [ebp+20]\n"
    "  mov ecx, [ebp+16]\n"
    "  call edi\n"
    "9:\n"
    "  mov ebx, esp\n"
    "  sub ebx, esi\n"
    "  mov esp, esi\n"
    "  mov ecx, [ebp+28]\n"
    "  mov [ecx], ebx\n"
    "  pop edi\n"
    "  pop esi\n"
    "  pop ebx\n"
    "  pop ebp\n"
    "  ret\n"
    ".att_syntax prefix\n");

// A call that goes astray must fail its own case, not end the run: a fault inside a call returns
// to the case through the jump buffer, and a call that never returns ends the program after a
// while with its case named.
static void* g_call_jump[5];
static volatile LONG g_in_call;
static volatile DWORD g_fault;
static const char* volatile g_case;
static volatile LONG g_cases_done;

static LONG CALLBACK OnFault(EXCEPTION_POINTERS* e) {
  DWORD code = e->ExceptionRecord->ExceptionCode;
  if (!g_in_call || (code != EXCEPTION_ACCESS_VIOLATION && code != EXCEPTION_ILLEGAL_INSTRUCTION &&
                     code != EXCEPTION_PRIV_INSTRUCTION && code != EXCEPTION_STACK_OVERFLOW)) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  g_in_call = 0;
  g_fault = code;
  __builtin_longjmp(g_call_jump, 1);
  return EXCEPTION_CONTINUE_SEARCH;  // not reached
}

static DWORD WINAPI Watchdog(LPVOID unused) {
  (void)unused;
  LONG before;
  do {
    before = g_cases_done;
    Sleep(30000);
  } while (!g_in_call || g_cases_done != before);
  printf("FAIL %s: no return within 30 s\n", g_case ? g_case : "?");
  fflush(stdout);
  TerminateProcess(GetCurrentProcess(), 99);
  return 0;
}

// CallWith inside the guard: returns 0 and the fault code when the call faulted.
static __attribute__((noinline)) int GuardedCall(const char* name, int convention, void* fn,
                                                 unsigned a, unsigned b, unsigned c,
                                                 unsigned* result, int* esp_delta) {
  g_case = name;
  g_fault = 0;
  if (__builtin_setjmp(g_call_jump) == 0) {
    g_in_call = 1;
    *result = CallWith(convention, fn, a, b, c, esp_delta);
    g_in_call = 0;
  }
  g_cases_done++;
  return g_fault == 0;
}

static int Protection(const volatile void* address, MEMORY_BASIC_INFORMATION* info) {
  return VirtualQuery((const void*)address, info, sizeof *info) == sizeof *info;
}

static void CheckTextInImage(const volatile char* text) {
  char detail[200];
  MEMORY_BASIC_INFORMATION info;
  HMODULE self = GetModuleHandleA(NULL);
  int queried = Protection(text, &info);
  snprintf(detail, sizeof detail,
           "text at %p, image at %p, region of %p type %lx protection %lx, bytes \"%.15s\"",
           (void*)kGameSection.text, (void*)self, queried ? info.AllocationBase : NULL,
           queried ? info.Type : 0, queried ? info.Protect : 0, (const char*)text);
  Report((unsigned)kGameSection.text == GAME_TEXT_ADDRESS && (unsigned)self == IMAGE_BASE &&
             queried && info.AllocationBase == (void*)self && info.Type == MEM_IMAGE &&
             info.Protect == PAGE_READONLY &&
             memcmp((const char*)text, "dark crusade\0PQR", 16) == 0,
         "game text read-only in the image at 0x00641D04 before the load", detail);
}

static void CheckTextReplaced(const volatile char* text) {
  char detail[200];
  MEMORY_BASIC_INFORMATION info;
  int queried = Protection(text, &info);
  snprintf(detail, sizeof detail, "protection %lx, bytes \"%.15s\", byte 15 %02x",
           queried ? info.Protect : 0, (const char*)text, (unsigned char)text[15]);
  // An image page made writable reads as copy-on-write under some loaders, read-write under others.
  Report(queried && (info.Protect == PAGE_READWRITE || info.Protect == PAGE_WRITECOPY) &&
             memcmp((const char*)text, "winter assault\0R", 16) == 0,
         "game text replaced in the image, 15 bytes, page writable", detail);
}

// The proxy's exports by name, in the order of its list.
#define HOST_EXPORT_NAME(name, ordinal) #name,
static const char* const kExports[kExportCount] = {KIT_PROXY_EXPORTS(HOST_EXPORT_NAME)};
#undef HOST_EXPORT_NAME

int main(int argc, char** argv) {
  const char* proxy_name = argc > 1 ? argv[1] : "Ostrel_Dll.dll";
  const volatile char* text = (const volatile char*)GAME_TEXT_ADDRESS;
  CheckTextInImage(text);
  AddVectoredExceptionHandler(1, OnFault);
  CreateThread(NULL, 0, Watchdog, NULL, 0, NULL);

  HMODULE proxy = LoadLibraryA(proxy_name);
  const DWORD load_error = GetLastError();
  HMODULE standin = GetModuleHandleA("VAVIra.dll");
  char detail[400];
  snprintf(detail, sizeof detail, "proxy %p, VAVIra.dll %p, error %lu", (void*)proxy,
           (void*)standin, load_error);
  if (!proxy) {
    // A stand-in without an export of the proxy's list refuses the load: name what it lacks.
    HMODULE own = LoadLibraryA("VAVIra.dll");
    for (int e = 0; own && e < kExportCount; e++) {
      if (GetProcAddress(own, kExports[e]) != NULL) continue;
      const size_t used = strlen(detail);
      snprintf(detail + used, sizeof detail - used, "; VAVIra.dll does not export %s", kExports[e]);
    }
  }
  Report(proxy && standin, "proxy loaded and loaded the stand-in", detail);
  if (!proxy || !standin) return Finish();
  CheckTextReplaced(text);

  void (*select)(int) = (void (*)(int))(void*)GetProcAddress(standin, "SelectConvention");
  static const char* const kConventions[] = {"stdcall", "cdecl", "fastcall", "thiscall"};
  for (int e = 0; e < kExportCount; e++) {
    void* targets[2] = {(void*)GetProcAddress(standin, kExports[e]),
                        (void*)GetProcAddress(proxy, kExports[e])};
    if (!targets[0] || !targets[1]) {
      snprintf(detail, sizeof detail, "%s exports no %s", targets[0] ? proxy_name : "VAVIra.dll",
               kExports[e]);
      Report(0, kExports[e], detail);
      continue;
    }
    for (int c = kStdcall; c < kConventionCount; c++) {
      for (int through_proxy = 0; through_proxy < 2; through_proxy++) {
        unsigned a = 0x01234567u + 0x10u * e + c, b = 0x89ABCDEFu ^ (unsigned)c,
                 arg_c = 0x0F1E2D3Cu + (unsigned)through_proxy;
        unsigned want = Checksum(Tag(e, c), a, b, arg_c), got = 0;
        int esp_delta = 0x7FFFFFFF;
        char name[100];
        snprintf(name, sizeof name, "%s %s %s", kExports[e], kConventions[c],
                 through_proxy ? "through the proxy" : "direct to the stand-in");
        int returned = 0;
        if (select && targets[through_proxy]) {
          select(c);
          returned = GuardedCall(name, c, targets[through_proxy], a, b, arg_c, &got, &esp_delta);
        }
        if (returned) {
          snprintf(detail, sizeof detail, "checksum %08x (want %08x), ESP moved by %d", got, want,
                   esp_delta);
        } else {
          snprintf(detail, sizeof detail, "the call faulted (exception %08lx)", g_fault);
        }
        Report(returned && got == want && esp_delta == 0, name, detail);
      }
    }
  }
  return Finish();
}
