// The version record of one of the kit's program files, as install and doctor read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "pe_version.h"

namespace program_version {

// The kit's programs are well under a megabyte; a file past this is not one of them, and no
// more of any file is read.
constexpr std::size_t kMaxRead = 16 * 1024 * 1024;

// Reads the version record of the program file at path into version (found is false when the
// file holds none); false when the file cannot be read.
bool Read(const std::string& path, PeVersion& version);

// "1.1.0" for 1.1.0.0: the build number only when it is set.
std::string Text(const std::uint16_t (&version)[4]);

}  // namespace program_version
