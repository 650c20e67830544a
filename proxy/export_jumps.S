/* The exports: one indirect jump each through the address that the attach stored.
   Nothing else runs, so the caller's arguments, registers, stack and return address reach the
   game module's function exactly as the caller left them, whatever its calling convention.
   Each jump lies in the text's subsection of its ordinal, so that the code is laid out in
   ordinal order whatever the list's order. */

#include "forwarded_exports.h"

#if defined(__i386__)

#define KIT_EXPORT_JUMP(name, ordinal) \
        .text ordinal;                 \
        .globl  _##name;               \
        .p2align 4;                    \
_##name:                               \
        jmp     *_forward_##name;

#elif defined(__x86_64__)

#define KIT_EXPORT_JUMP(name, ordinal) \
        .text ordinal;                 \
        .globl  name;                  \
        .p2align 4;                    \
name:                                  \
        jmp     *forward_##name(%rip);

#else
#error "export jumps are written for i386 and x86_64 only"
#endif

KIT_PROXY_EXPORTS(KIT_EXPORT_JUMP)
