/*
 * Hands out strings fixed at build time; the version and archive name fall back to defaults where
 * their macros are undefined.
 */
#include "kit/kit_build.h"

#include "proxy_hash.h"

#ifndef AICONFIG_VERSION
#define AICONFIG_VERSION "0.0.0"
#endif

#ifndef AICONFIG_ARCHIVE
#define AICONFIG_ARCHIVE "ai-control-kit-" AICONFIG_VERSION
#endif

namespace kit_build {

const char* Version() { return AICONFIG_VERSION; }
const char* ArchiveName() { return AICONFIG_ARCHIVE; }
const char* ProxySha256() { return KIT_PROXY_SHA256; }

}  // namespace kit_build
