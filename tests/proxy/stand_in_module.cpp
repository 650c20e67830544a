// A stand-in for the game's module: the functions the proxy forwards to
// (proxy/forwarded_exports.h), or all but one of them, to refuse the proxy's load. Each reports its
// return address and where its arguments lay, so a host can tell a call that came straight through
// from one that passed a wrapper.
#include "call_probe.h"
#include "forwarded_exports.h"

namespace {
__attribute__((noinline)) uint32_t Probe(uint32_t seed, CallProbe* probe, uint32_t a, double b,
                                         uint32_t c, uint32_t d, uint32_t e, uint32_t f,
                                         const uint32_t* last, const void* return_address) {
  if (probe != nullptr) {
    probe->return_address = return_address;
    probe->last_argument = last;
  }
  return ProbeChecksum(seed, a, b, c, d, e, f, *last);
}
}  // namespace

// Every export of the proxy's list under its own name, each with a checksum seed of its own so
// that swapped forwarding shows. A stand-in built with NAME defined as another word lacks the
// export NAME: the function is made under that other name instead.
#define STAND_IN_EXPORT(name, ordinal)                                                           \
  __declspec(dllexport) uint32_t STAND_IN_CALL name(CallProbe* probe, uint32_t a, double b,      \
                                                    uint32_t c, uint32_t d, uint32_t e,          \
                                                    uint32_t f, uint32_t g) {                    \
    return Probe(ExportSeed(ordinal), probe, a, b, c, d, e, f, &g, __builtin_return_address(0)); \
  }

extern "C" {
KIT_PROXY_EXPORTS(STAND_IN_EXPORT)
}  // extern "C"
