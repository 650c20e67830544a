// Feeds arbitrary bytes to the PE reader as doctor uses it on a game folder's DLLs: every input
// must end without a memory or undefined-behaviour fault, within the reader's caps.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "pe_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  const PeFile pe(in, size);
  if (!pe.valid()) return 0;
  if (pe.sections().size() > PeFile::kMaxSections) std::abort();
  for (const PeFile::Export& e : pe.Exports()) {
    if (e.names.size() > PeFile::kMaxExportEntries) std::abort();
    if (!e.names.empty() && e.name != e.names.front()) std::abort();
  }
  pe.ExportName();
  pe.ImportedFunctions();
  pe.Resources();
  return 0;
}
