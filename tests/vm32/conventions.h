// Shared by the stand-in "VAVIra.dll" of the calling-convention cases and their host: the value
// each stand-in function returns. It changes with every argument, their order, the export that
// was called and the convention it was called with, so a call that loses, swaps or misplaces an
// argument (register or stack) cannot return it by chance.
#pragma once

#include "call_checksum.h"

enum Convention { kStdcall, kCdecl, kFastcall, kThiscall, kConventionCount };
enum Export { kGetDllVersion, kGetDllInterface };

static inline unsigned Checksum(unsigned tag, unsigned a, unsigned b, unsigned c) {
  const uint32_t arguments[] = {a, b, c};
  return CallChecksum(tag, arguments, 3);
}

static inline unsigned Tag(enum Export e, enum Convention c) {
  return (unsigned)e * 16u + (unsigned)c;
}
