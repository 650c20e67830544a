// A stand-in "VAVIra.dll" whose exports (the proxy's list) take three arguments in whichever 32-bit
// calling convention SelectConvention chose last:
//   stdcall   a, b, c on the stack, the callee removes 12 bytes
//   cdecl     a, b, c on the stack, the caller removes them
//   fastcall  a in ECX, b in EDX, c on the stack, the callee removes 4 bytes
//   thiscall  a (the object) in ECX, b, c on the stack, the callee removes 8 bytes
// The exports jump to the selected function, so that function sees the caller's registers and
// stack exactly as a function of the game's module would.
#include <windows.h>

#include "conventions.h"

// Each export's four functions, and the one its jump goes to (g_target_NAME).
#define STANDIN_FUNCTIONS(name, ordinal)                                                         \
  static unsigned __attribute__((stdcall)) name##Stdcall(unsigned a, unsigned b, unsigned c) {   \
    return Checksum(Tag(kExport_##name, kStdcall), a, b, c);                                     \
  }                                                                                              \
  static unsigned __attribute__((cdecl)) name##Cdecl(unsigned a, unsigned b, unsigned c) {       \
    return Checksum(Tag(kExport_##name, kCdecl), a, b, c);                                       \
  }                                                                                              \
  static unsigned __attribute__((fastcall)) name##Fastcall(unsigned a, unsigned b, unsigned c) { \
    return Checksum(Tag(kExport_##name, kFastcall), a, b, c);                                    \
  }                                                                                              \
  static unsigned __attribute__((thiscall)) name##Thiscall(unsigned a, unsigned b, unsigned c) { \
    return Checksum(Tag(kExport_##name, kThiscall), a, b, c);                                    \
  }                                                                                              \
  static void* const name##Functions[kConventionCount] = {                                       \
      (void*)name##Stdcall, (void*)name##Cdecl, (void*)name##Fastcall, (void*)name##Thiscall};   \
  void* g_target_##name = (void*)name##Stdcall;
KIT_PROXY_EXPORTS(STANDIN_FUNCTIONS)

#define STANDIN_SELECT(name, ordinal) g_target_##name = name##Functions[convention];
__declspec(dllexport) void SelectConvention(int convention){KIT_PROXY_EXPORTS(STANDIN_SELECT)}

// The exports themselves, each under its name of the proxy's list: a jump through its target,
// exported by the directive that __declspec(dllexport) would give a function.
#define STANDIN_EXPORT(name, ordinal) \
  __asm__(                            \
      ".text\n"                       \
      ".globl _" #name                \
      "\n"                            \
      "_" #name                       \
      ":\n"                           \
      "  jmp *_g_target_" #name       \
      "\n"                            \
      ".section .drectve\n"           \
      ".ascii \" -export:" #name      \
      "\"\n"                          \
      ".text\n");
KIT_PROXY_EXPORTS(STANDIN_EXPORT)
