/* The two exports: one indirect jump each through the address that the attach stored.
   Nothing else runs, so the caller's arguments, registers, stack and return address reach the
   game module's function exactly as the caller left them, whatever its calling convention. */

        .text

#if defined(__i386__)

        .globl  _GetDllInterface
        .p2align 4
_GetDllInterface:
        jmp     *_forward_get_dll_interface

        .globl  _GetDllVersion
        .p2align 4
_GetDllVersion:
        jmp     *_forward_get_dll_version

#elif defined(__x86_64__)

        .globl  GetDllInterface
        .p2align 4
GetDllInterface:
        jmp     *forward_get_dll_interface(%rip)

        .globl  GetDllVersion
        .p2align 4
GetDllVersion:
        jmp     *forward_get_dll_version(%rip)

#else
#error "export jumps are written for i386 and x86_64 only"
#endif
