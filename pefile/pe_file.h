// A small reader of Windows PE files (both PE32 and PE32+), enough for the static checks of the
// built programs: headers, sections, imports, exports and resources. Reads a whole file into
// memory and bounds-checks every access; a malformed file reads as empty results.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

class PeFile {
 public:
  struct Section {
    std::string name;
    std::uint32_t virtual_address = 0, virtual_size = 0, raw_offset = 0, raw_size = 0;
    std::uint32_t characteristics = 0;
  };
  struct Export {
    std::string name;  // empty when exported by ordinal only
    std::uint32_t ordinal = 0;
    std::uint32_t rva = 0;
  };
  struct Import {
    std::string dll;   // as written in the file
    std::string name;  // empty when imported by ordinal only
    std::uint32_t ordinal = 0;
  };
  struct Resource {
    std::uint32_t type = 0;  // numeric ids only; named entries keep 0xFFFFFFFF
    std::uint32_t id = 0;
    std::uint32_t language = 0;
    std::vector<std::uint8_t> data;
  };

  explicit PeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in.tellg();
    if (size > 0) {
      bytes_.resize(static_cast<std::size_t>(size));
      in.seekg(0);
      in.read(reinterpret_cast<char*>(bytes_.data()), size);
      if (!in) bytes_.clear();
    }
    Parse();
  }
  // A file already read into memory (by a caller that opens files its own way).
  explicit PeFile(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) { Parse(); }

  bool valid() const { return valid_; }
  std::uint16_t machine() const { return machine_; }
  std::uint16_t characteristics() const { return characteristics_; }
  std::uint16_t subsystem() const { return subsystem_; }
  std::uint16_t dll_characteristics() const { return dll_characteristics_; }
  bool is_pe32_plus() const { return pe32_plus_; }
  std::uint64_t image_base() const { return image_base_; }
  const std::vector<Section>& sections() const { return sections_; }
  // The lowest Windows version the headers declare (major, minor), e.g. 5.1 for Windows XP.
  std::uint16_t os_version_major() const { return os_version_major_; }
  std::uint16_t os_version_minor() const { return os_version_minor_; }
  std::uint16_t subsystem_version_major() const { return subsystem_version_major_; }
  std::uint16_t subsystem_version_minor() const { return subsystem_version_minor_; }

  // The names of the imported DLLs, as written in the file.
  std::vector<std::string> ImportedDlls() const {
    std::vector<std::string> dlls;
    std::uint32_t rva = DirectoryRva(kImportDirectory);
    if (rva == 0) return dlls;
    for (;; rva += 20) {
      const std::uint32_t name_rva = U32AtRva(rva + 12);
      if (name_rva == 0 || !RvaReadable(rva, 20)) break;
      dlls.push_back(StringAtRva(name_rva));
    }
    return dlls;
  }

  // Every function of the import directory, DLL by DLL, by name or by ordinal. Delay-loaded
  // imports are not included (see has_delay_imports).
  std::vector<Import> ImportedFunctions() const {
    std::vector<Import> imports;
    std::uint32_t rva = DirectoryRva(kImportDirectory);
    if (rva == 0) return imports;
    const std::uint32_t thunk_size = pe32_plus_ ? 8 : 4;
    for (;; rva += 20) {
      const std::uint32_t name_rva = U32AtRva(rva + 12);
      if (name_rva == 0 || !RvaReadable(rva, 20)) break;
      const std::string dll = StringAtRva(name_rva);
      // The lookup table, or the address table when a linker left the lookup table out.
      std::uint32_t thunk = U32AtRva(rva) != 0 ? U32AtRva(rva) : U32AtRva(rva + 16);
      for (std::uint32_t i = 0; i < 65536 && RvaReadable(thunk, thunk_size);
           ++i, thunk += thunk_size) {
        const std::uint32_t low = U32AtRva(thunk);
        const std::uint32_t high = pe32_plus_ ? U32AtRva(thunk + 4) : 0;
        if (low == 0 && high == 0) break;
        Import import;
        import.dll = dll;
        if ((pe32_plus_ ? high : low) & 0x80000000u) {
          import.ordinal = low & 0xFFFFu;
        } else {
          import.ordinal = U16AtRva(low);  // the hint
          import.name = StringAtRva(low + 2);
        }
        imports.push_back(import);
      }
    }
    return imports;
  }
  bool has_delay_imports() const { return DirectoryRva(kDelayImportDirectory) != 0; }

  // The export directory's own name of the library, and its entries.
  std::string ExportName() const {
    const std::uint32_t dir = DirectoryRva(kExportDirectory);
    return dir == 0 ? std::string() : StringAtRva(U32AtRva(dir + 12));
  }
  std::uint32_t ExportOrdinalBase() const {
    const std::uint32_t dir = DirectoryRva(kExportDirectory);
    return dir == 0 ? 0 : U32AtRva(dir + 16);
  }
  std::vector<Export> Exports() const {
    std::vector<Export> exports;
    const std::uint32_t dir = DirectoryRva(kExportDirectory);
    if (dir == 0) return exports;
    const std::uint32_t base = U32AtRva(dir + 16);
    const std::uint32_t functions = U32AtRva(dir + 20), names = U32AtRva(dir + 24);
    const std::uint32_t function_table = U32AtRva(dir + 28), name_table = U32AtRva(dir + 32);
    const std::uint32_t ordinal_table = U32AtRva(dir + 36);
    for (std::uint32_t i = 0; i < functions && i < 65536; ++i) {
      Export e;
      e.ordinal = base + i;
      e.rva = U32AtRva(function_table + 4 * i);
      for (std::uint32_t n = 0; n < names && n < 65536; ++n) {
        if (U16AtRva(ordinal_table + 2 * n) == i)
          e.name = StringAtRva(U32AtRva(name_table + 4 * n));
      }
      if (e.rva != 0) exports.push_back(e);
    }
    return exports;
  }

  // Every resource of the three-level tree (type, id, language) with numeric type and id.
  std::vector<Resource> Resources() const {
    std::vector<Resource> resources;
    const std::uint32_t root = DirectoryRva(kResourceDirectory);
    if (root == 0) return resources;
    for (const auto& type : DirectoryEntries(root, root)) {
      if (!type.is_directory) continue;
      for (const auto& id : DirectoryEntries(root, root + type.offset)) {
        if (!id.is_directory) continue;
        for (const auto& language : DirectoryEntries(root, root + id.offset)) {
          if (language.is_directory) continue;
          const std::uint32_t entry = root + language.offset;
          Resource r;
          r.type = type.id;
          r.id = id.id;
          r.language = language.id;
          r.data = BytesAtRva(U32AtRva(entry), U32AtRva(entry + 4));
          resources.push_back(r);
        }
      }
    }
    return resources;
  }

  // The resource tree's RVA, 0 when the file has none (for readers of single resources).
  std::uint32_t ResourceDirectoryRva() const { return DirectoryRva(kResourceDirectory); }

  // Bytes of the loaded image at an RVA; fewer (or none) when the range is not in the file.
  std::vector<std::uint8_t> BytesAtRva(std::uint32_t rva, std::uint32_t size) const {
    std::vector<std::uint8_t> out;
    for (const Section& s : sections_) {
      if (rva < s.virtual_address || rva - s.virtual_address >= s.raw_size) continue;
      // Within one section the bytes lie together in the file.
      const std::size_t start = s.raw_offset + (rva - s.virtual_address);
      std::size_t end = start + std::min<std::size_t>(size, s.raw_size - (rva - s.virtual_address));
      end = std::min(end, bytes_.size());
      if (start < end) out.assign(bytes_.begin() + start, bytes_.begin() + end);
      break;
    }
    return out;
  }
  std::uint32_t U32AtRva(std::uint32_t rva) const {
    const auto b = BytesAtRva(rva, 4);
    return b.size() < 4 ? 0
                        : b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  }
  std::uint16_t U16AtRva(std::uint32_t rva) const {
    const auto b = BytesAtRva(rva, 2);
    return b.size() < 2 ? 0 : static_cast<std::uint16_t>(b[0] | b[1] << 8);
  }
  std::string StringAtRva(std::uint32_t rva) const {
    std::string s;
    for (;; ++rva) {
      const long long offset = FileOffset(rva);
      if (offset < 0 || bytes_[static_cast<std::size_t>(offset)] == 0 || s.size() > 4096) break;
      s += static_cast<char>(bytes_[static_cast<std::size_t>(offset)]);
    }
    return s;
  }
  // The section that holds an RVA, or null.
  const Section* SectionOf(std::uint32_t rva) const {
    for (const Section& s : sections_) {
      const std::uint32_t size = s.virtual_size != 0 ? s.virtual_size : s.raw_size;
      if (rva >= s.virtual_address && rva < s.virtual_address + size) return &s;
    }
    return nullptr;
  }

  static constexpr std::uint16_t kMachineI386 = 0x014c;
  static constexpr std::uint16_t kMachineAmd64 = 0x8664;
  static constexpr std::uint16_t kSubsystemGui = 2;
  static constexpr std::uint16_t kSubsystemConsole = 3;
  static constexpr std::uint16_t kFileDll = 0x2000;
  static constexpr std::uint32_t kResourceDialog = 5;
  static constexpr std::uint32_t kResourceVersion = 16;
  static constexpr std::uint32_t kResourceManifest = 24;

 private:
  static constexpr int kExportDirectory = 0, kImportDirectory = 1, kResourceDirectory = 2;
  static constexpr int kDelayImportDirectory = 13;

  struct DirectoryEntry {
    std::uint32_t id;
    bool is_directory;
    std::uint32_t offset;
  };

  std::uint32_t U32At(std::size_t offset) const {
    if (offset + 4 > bytes_.size()) return 0;
    return bytes_[offset] | bytes_[offset + 1] << 8 | bytes_[offset + 2] << 16 |
           static_cast<std::uint32_t>(bytes_[offset + 3]) << 24;
  }
  std::uint16_t U16At(std::size_t offset) const {
    if (offset + 2 > bytes_.size()) return 0;
    return static_cast<std::uint16_t>(bytes_[offset] | bytes_[offset + 1] << 8);
  }

  void Parse() {
    if (bytes_.size() < 0x40 || bytes_[0] != 'M' || bytes_[1] != 'Z') return;
    const std::size_t pe = U32At(0x3c);
    if (pe + 24 > bytes_.size() || std::memcmp(&bytes_[pe], "PE\0\0", 4) != 0) return;
    machine_ = U16At(pe + 4);
    const std::uint16_t section_count = U16At(pe + 6);
    const std::uint16_t optional_size = U16At(pe + 20);
    characteristics_ = U16At(pe + 22);
    const std::size_t opt = pe + 24;
    pe32_plus_ = U16At(opt) == 0x20b;
    image_base_ = pe32_plus_ ? (static_cast<std::uint64_t>(U32At(opt + 28)) << 32) | U32At(opt + 24)
                             : U32At(opt + 28);
    os_version_major_ = U16At(opt + 40);
    os_version_minor_ = U16At(opt + 42);
    subsystem_version_major_ = U16At(opt + 48);
    subsystem_version_minor_ = U16At(opt + 50);
    subsystem_ = U16At(opt + 68);
    dll_characteristics_ = U16At(opt + 70);
    directories_ = opt + (pe32_plus_ ? 112 : 96);
    directory_count_ = U32At(opt + (pe32_plus_ ? 108 : 92));
    const std::size_t table = opt + optional_size;
    for (std::uint16_t i = 0; i < section_count; ++i) {
      const std::size_t h = table + 40u * i;
      if (h + 40 > bytes_.size()) return;
      Section s;
      s.name.assign(reinterpret_cast<const char*>(&bytes_[h]),
                    strnlen(reinterpret_cast<const char*>(&bytes_[h]), 8));
      s.virtual_size = U32At(h + 8);
      s.virtual_address = U32At(h + 12);
      s.raw_size = U32At(h + 16);
      s.raw_offset = U32At(h + 20);
      s.characteristics = U32At(h + 36);
      sections_.push_back(s);
    }
    valid_ = true;
  }

  std::uint32_t DirectoryRva(int index) const {
    if (!valid_ || static_cast<std::uint32_t>(index) >= directory_count_) return 0;
    return U32At(directories_ + 8u * static_cast<std::uint32_t>(index));
  }

  long long FileOffset(std::uint32_t rva) const {
    for (const Section& s : sections_) {
      if (rva >= s.virtual_address && rva - s.virtual_address < s.raw_size) {
        const std::size_t offset = s.raw_offset + (rva - s.virtual_address);
        return offset < bytes_.size() ? static_cast<long long>(offset) : -1;
      }
    }
    return -1;
  }

  bool RvaReadable(std::uint32_t rva, std::uint32_t size) const {
    return FileOffset(rva) >= 0 && FileOffset(rva + size - 1) >= 0;
  }

  std::vector<DirectoryEntry> DirectoryEntries(std::uint32_t root, std::uint32_t dir) const {
    std::vector<DirectoryEntry> entries;
    const std::uint32_t count = U16AtRva(dir + 12) + U16AtRva(dir + 14);
    for (std::uint32_t i = 0; i < count && i < 4096; ++i) {
      const std::uint32_t name = U32AtRva(dir + 16 + 8 * i);
      const std::uint32_t target = U32AtRva(dir + 20 + 8 * i);
      DirectoryEntry e;
      e.id = (name & 0x80000000u) != 0 ? 0xFFFFFFFFu : name;
      e.is_directory = (target & 0x80000000u) != 0;
      e.offset = target & 0x7FFFFFFFu;
      entries.push_back(e);
    }
    (void)root;
    return entries;
  }

  std::vector<std::uint8_t> bytes_;
  bool valid_ = false;
  bool pe32_plus_ = false;
  std::uint16_t machine_ = 0, characteristics_ = 0, subsystem_ = 0, dll_characteristics_ = 0;
  std::uint16_t os_version_major_ = 0, os_version_minor_ = 0;
  std::uint16_t subsystem_version_major_ = 0, subsystem_version_minor_ = 0;
  std::uint64_t image_base_ = 0;
  std::size_t directories_ = 0;
  std::uint32_t directory_count_ = 0;
  std::vector<Section> sections_;
};
