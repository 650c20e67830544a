// A stand-in for the game's module: the two functions the proxy forwards to, or only one of them
// (STAND_IN_WITHOUT_VERSION, STAND_IN_WITHOUT_INTERFACE) to refuse the proxy's load. Each
// reports its return address and where its arguments lay, so a host can tell a call that came
// straight through from one that passed a wrapper.
#include "call_probe.h"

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

extern "C" {

#if !defined(STAND_IN_WITHOUT_VERSION)
__declspec(dllexport) uint32_t STAND_IN_CALL
    GetDllVersion(CallProbe* probe, uint32_t a, double b, uint32_t c, uint32_t d, uint32_t e,
                  uint32_t f, uint32_t g) {
  return Probe(kVersionSeed, probe, a, b, c, d, e, f, &g, __builtin_return_address(0));
}
#endif

#if !defined(STAND_IN_WITHOUT_INTERFACE)
__declspec(dllexport) uint32_t STAND_IN_CALL
    GetDllInterface(CallProbe* probe, uint32_t a, double b, uint32_t c, uint32_t d, uint32_t e,
                    uint32_t f, uint32_t g) {
  return Probe(kInterfaceSeed, probe, a, b, c, d, e, f, &g, __builtin_return_address(0));
}
#endif

}  // extern "C"
