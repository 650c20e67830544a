// What this aiconfig knows of the kit it was built with.
#pragma once

#include <string>

namespace kit_build {

// The kit's version, "1.2.0".
const char* Version();
// The name of the release archive of this system that holds this aiconfig,
// "ai-control-kit-1.2.0-win32.zip" on Windows.
const char* ArchiveName();
// The SHA-256 of the proxy library built with this aiconfig (lower-case hex), empty when the
// build had none (native builds other than the release's).
const char* ProxySha256();

}  // namespace kit_build
