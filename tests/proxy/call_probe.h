// What the host and the stand-in game module agree on: the signature of the functions the proxy
// forwards, and the record in which the module reports how it was called.
#ifndef TESTS_PROXY_CALL_PROBE_H_
#define TESTS_PROXY_CALL_PROBE_H_

#include <stdint.h>

#include "call_checksum.h"

// The calling convention of the stand-in's functions. The 64-bit build has one; 32-bit
// builds make a stand-in per convention (STAND_IN_CONVENTION_*), each checked by the host.
#if defined(__i386__) && defined(STAND_IN_CONVENTION_STDCALL)
#define STAND_IN_CALL __stdcall
#elif defined(__i386__) && defined(STAND_IN_CONVENTION_FASTCALL)
#define STAND_IN_CALL __fastcall
#elif defined(__i386__) && defined(STAND_IN_CONVENTION_THISCALL)
#define STAND_IN_CALL __thiscall
#elif defined(__i386__)
#define STAND_IN_CALL __cdecl
#else
#define STAND_IN_CALL
#endif

struct CallProbe {
  const void* return_address;  // where the function returns to
  const void* last_argument;   // address of its last argument, on the caller's stack
};

// Arguments in every kind of place: on x86_64 the first four in integer and vector registers and
// the rest on the stack; on i386 on the stack, or the first ones in ECX and EDX for __fastcall
// and __thiscall. The result is a checksum of all of them that tells the two functions apart.
#define PROBED_PARAMETERS                                                                   \
  (CallProbe * probe, uint32_t a, double b, uint32_t c, uint32_t d, uint32_t e, uint32_t f, \
   uint32_t g)
typedef uint32_t(STAND_IN_CALL* ProbedFunction) PROBED_PARAMETERS;

// The checksum that the stand-in's functions return, seeded differently for each function.
inline uint32_t ProbeChecksum(uint32_t seed, uint32_t a, double b, uint32_t c, uint32_t d,
                              uint32_t e, uint32_t f, uint32_t g) {
  const uint32_t arguments[] = {a, static_cast<uint32_t>(b * 1000.0), c, d, e, f, g};
  return CallChecksum(seed, arguments, 7);
}

// The seed of the export at this ordinal: each export's differs, so that swapped forwarding shows.
inline uint32_t ExportSeed(unsigned ordinal) { return 0x56455253u + 0x01000193u * ordinal; }

#endif  // TESTS_PROXY_CALL_PROBE_H_
