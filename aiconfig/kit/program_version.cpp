/*
 * Reads a program file's version record from the start of the file and writes its four numbers as
 * text.
 */
#include "kit/program_version.h"

#include <vector>

#include "files.h"
#include "pe_file.h"

namespace program_version {

bool Read(const std::string& path, PeVersion& version) {
  std::string bytes;
  // On this path version keeps what the caller had in it.
  if (!files::ReadStart(path, kMaxRead, bytes)) return false;
  version = pe_version::Read(PeFile(std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
  return true;
}

std::string Text(const std::uint16_t (&version)[4]) {
  std::string text = std::to_string(version[0]) + "." + std::to_string(version[1]) + "." +
                     std::to_string(version[2]);
  if (version[3] != 0) text += "." + std::to_string(version[3]);
  return text;
}

}  // namespace program_version
