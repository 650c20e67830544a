// Prints what the kit's PE reader reads of each file named on the command line, in the form that
// pe_oracle.py prints from an independent reader: machine, sections, then every exported function
// with its ordinal, address and names. A file that is no PE file prints "invalid".
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "pe_file.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary | std::ios::ate);
    const std::streamoff size = in.tellg();
    std::printf("file %s\n", argv[i]);
    if (!in || size <= 0) {
      std::printf("invalid\n");
      continue;
    }
    const PeFile pe(in, static_cast<std::uint64_t>(size));
    if (!pe.valid()) {
      std::printf("invalid\n");
      continue;
    }
    std::printf("machine %04x\n", pe.machine());
    for (const PeFile::Section& s : pe.sections()) {
      std::printf("section %s %08x %08x %08x %08x\n", s.name.c_str(), s.virtual_address,
                  s.virtual_size, s.raw_offset, s.raw_size);
    }
    for (const PeFile::Export& e : pe.Exports()) {
      std::vector<std::string> names = e.names;
      std::sort(names.begin(), names.end());
      std::printf("export %u %08x", e.ordinal, e.rva);
      for (const std::string& name : names) std::printf(" %s", name.c_str());
      std::printf("\n");
    }
  }
  return 0;
}
