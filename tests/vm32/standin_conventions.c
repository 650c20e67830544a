// A stand-in "VAVIra.dll" whose two exports take three arguments in whichever 32-bit calling
// convention SelectConvention chose last:
//   stdcall   a, b, c on the stack, the callee removes 12 bytes
//   cdecl     a, b, c on the stack, the caller removes them
//   fastcall  a in ECX, b in EDX, c on the stack, the callee removes 4 bytes
//   thiscall  a (the object) in ECX, b, c on the stack, the callee removes 8 bytes
// The exports jump to the selected function, so that function sees the caller's registers and
// stack exactly as a function of the game's module would.
#include <windows.h>

#include "conventions.h"

#define STANDIN_FUNCTIONS(name, export)                                                          \
  static unsigned __attribute__((stdcall)) name##Stdcall(unsigned a, unsigned b, unsigned c) {   \
    return Checksum(Tag(export, kStdcall), a, b, c);                                             \
  }                                                                                              \
  static unsigned __attribute__((cdecl)) name##Cdecl(unsigned a, unsigned b, unsigned c) {       \
    return Checksum(Tag(export, kCdecl), a, b, c);                                               \
  }                                                                                              \
  static unsigned __attribute__((fastcall)) name##Fastcall(unsigned a, unsigned b, unsigned c) { \
    return Checksum(Tag(export, kFastcall), a, b, c);                                            \
  }                                                                                              \
  static unsigned __attribute__((thiscall)) name##Thiscall(unsigned a, unsigned b, unsigned c) { \
    return Checksum(Tag(export, kThiscall), a, b, c);                                            \
  }                                                                                              \
  static void* const name##Functions[kConventionCount] = {                                       \
      (void*)name##Stdcall, (void*)name##Cdecl, (void*)name##Fastcall, (void*)name##Thiscall};

STANDIN_FUNCTIONS(Version, kGetDllVersion)
STANDIN_FUNCTIONS(Interface, kGetDllInterface)

void* g_version_target = (void*)VersionStdcall;
void* g_interface_target = (void*)InterfaceStdcall;

__declspec(dllexport) void SelectConvention(int convention) {
  g_version_target = VersionFunctions[convention];
  g_interface_target = InterfaceFunctions[convention];
}

// The exports themselves (named in standin_conventions.def).
__asm__(
    ".text\n"
    ".globl _GetDllVersion\n"
    "_GetDllVersion:\n"
    "  jmp *_g_version_target\n"
    ".globl _GetDllInterface\n"
    "_GetDllInterface:\n"
    "  jmp *_g_interface_target\n");
