// Shared by the stand-in "VAVIra.dll" of the calling-convention cases and their host: the value
// each stand-in function returns. It changes with every argument, their order, the export that
// was called and the convention it was called with, so a call that loses, swaps or misplaces an
// argument (register or stack) cannot return it by chance.
#pragma once

#include "call_checksum.h"
#include "forwarded_exports.h"

enum Convention { kStdcall, kCdecl, kFastcall, kThiscall, kConventionCount };
// The proxy's exports, in the order of its list: kExport_NAME.
#define CONVENTIONS_EXPORT_ENUM(name, ordinal) kExport_##name,
enum Export { KIT_PROXY_EXPORTS(CONVENTIONS_EXPORT_ENUM) kExportCount };
#undef CONVENTIONS_EXPORT_ENUM

static inline unsigned Checksum(unsigned tag, unsigned a, unsigned b, unsigned c) {
  const uint32_t arguments[] = {a, b, c};
  return CallChecksum(tag, arguments, 3);
}

static inline unsigned Tag(enum Export e, enum Convention c) {
  return (unsigned)e * 16u + (unsigned)c;
}
