// A small reader of Windows PE files (both PE32 and PE32+): headers, sections, imports, exports
// and resources, for the static checks of the built programs and for aiconfig doctor, which reads
// whatever a game folder holds.
//
// Any file may be broken or made to break a reader, so:
//   - it reads the headers and the tables it is asked for, never the whole file: small reads at
//     offsets, through a window of a few kilobytes;
//   - every file offset is computed in 64 bits and checked against the file's size, so nothing
//     wraps, on the 32-bit build either; a range not in the file reads as nothing;
//   - counts are capped: sections at 96 (the system loader's own limit; further ones are not
//     read), export functions and names at 65,536 each (ordinals are 16 bits), imported DLLs at
//     4,096 with 65,536 functions each, resource entries at 65,536 in all, texts at 4,096 bytes;
//   - the exports are one pass over the directory's tables: each function once, with all of its
//     names (a function may have several, as an alias in a .def file gives it).
// A malformed file reads as not valid() or as empty results; nothing throws on the file's bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <istream>
#include <memory>
#include <sstream>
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
    std::string name;                // the first of names, or empty when exported by ordinal only
    std::vector<std::string> names;  // every name of the function, in the name table's order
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

  static constexpr std::uint32_t kMaxSections = 96;
  static constexpr std::uint32_t kMaxExportEntries = 65536;
  static constexpr std::uint32_t kMaxImportedDlls = 4096;
  static constexpr std::uint32_t kMaxImportsPerDll = 65536;
  static constexpr std::uint32_t kMaxResourceEntries = 65536;
  static constexpr std::size_t kMaxText = 4096;

  // A file by its name (the build's own outputs; callers that meet unknown files open them their
  // own way and pass the stream).
  explicit PeFile(const std::string& path) {
    std::unique_ptr<std::ifstream> file(new std::ifstream(path, std::ios::binary | std::ios::ate));
    const std::streamoff size = file->tellg();
    if (*file && size > 0) {
      size_ = static_cast<std::uint64_t>(size);
      owned_ = std::move(file);
      in_ = owned_.get();
    }
    Parse();
  }
  // Bytes already in memory.
  explicit PeFile(const std::vector<std::uint8_t>& bytes)
      : owned_(new std::istringstream(std::string(bytes.begin(), bytes.end()))),
        in_(owned_.get()),
        size_(bytes.size()) {
    Parse();
  }
  // A seekable stream of size bytes, opened by the caller, that outlives this object.
  PeFile(std::istream& in, std::uint64_t size) : in_(&in), size_(size) { Parse(); }

  PeFile(const PeFile&) = delete;
  PeFile& operator=(const PeFile&) = delete;

  bool valid() const { return valid_; }
  std::uint16_t machine() const { return machine_; }
  std::uint16_t characteristics() const { return characteristics_; }
  std::uint16_t subsystem() const { return subsystem_; }
  std::uint16_t dll_characteristics() const { return dll_characteristics_; }
  bool is_pe32_plus() const { return pe32_plus_; }
  std::uint64_t image_base() const { return image_base_; }
  // The first kMaxSections sections; declared_section_count() says how many the header claims.
  const std::vector<Section>& sections() const { return sections_; }
  std::uint32_t declared_section_count() const { return declared_sections_; }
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
    for (std::uint32_t n = 0; n < kMaxImportedDlls && RvaReadable(rva, 20); ++n, rva += 20) {
      const std::uint32_t name_rva = U32AtRva(rva + 12);
      if (name_rva == 0) break;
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
    for (std::uint32_t n = 0; n < kMaxImportedDlls && RvaReadable(rva, 20); ++n, rva += 20) {
      const std::uint32_t name_rva = U32AtRva(rva + 12);
      if (name_rva == 0) break;
      const std::string dll = StringAtRva(name_rva);
      // The lookup table, or the address table when a linker left the lookup table out.
      std::uint32_t thunk = U32AtRva(rva) != 0 ? U32AtRva(rva) : U32AtRva(rva + 16);
      for (std::uint32_t i = 0; i < kMaxImportsPerDll && RvaReadable(thunk, thunk_size);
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
  // Each exported function once (address not 0), in ordinal order, with all its names.
  std::vector<Export> Exports() const {
    std::vector<Export> exports;
    const std::uint32_t dir = DirectoryRva(kExportDirectory);
    if (dir == 0 || !RvaReadable(dir, 40)) return exports;
    const std::uint32_t base = U32AtRva(dir + 16);
    const std::uint32_t functions = std::min(U32AtRva(dir + 20), kMaxExportEntries);
    const std::uint32_t names = std::min(U32AtRva(dir + 24), kMaxExportEntries);
    // The three tables in one read each: as far as the file holds them.
    const std::vector<std::uint32_t> addresses = U32Table(U32AtRva(dir + 28), functions);
    const std::vector<std::uint32_t> name_rvas = U32Table(U32AtRva(dir + 32), names);
    const std::vector<std::uint8_t> ordinal_bytes = BytesAtRva(U32AtRva(dir + 36), 2 * names);
    std::vector<std::vector<std::uint32_t>> names_of(addresses.size());
    const std::size_t named = std::min(name_rvas.size(), ordinal_bytes.size() / 2);
    for (std::size_t n = 0; n < named; ++n) {
      const std::uint32_t index = ordinal_bytes[2 * n] | ordinal_bytes[2 * n + 1] << 8;
      if (index < names_of.size()) names_of[index].push_back(name_rvas[n]);
    }
    for (std::size_t i = 0; i < addresses.size(); ++i) {
      if (addresses[i] == 0) continue;
      Export e;
      e.ordinal = base + static_cast<std::uint32_t>(i);
      e.rva = addresses[i];
      for (std::uint32_t name_rva : names_of[i]) e.names.push_back(StringAtRva(name_rva));
      if (!e.names.empty()) e.name = e.names.front();
      exports.push_back(std::move(e));
    }
    return exports;
  }

  // Every resource of the three-level tree (type, id, language) with numeric type and id.
  std::vector<Resource> Resources() const {
    std::vector<Resource> resources;
    const std::uint32_t root = DirectoryRva(kResourceDirectory);
    if (root == 0) return resources;
    std::uint32_t budget = kMaxResourceEntries;
    for (const auto& type : DirectoryEntries(root, budget)) {
      if (!type.is_directory) continue;
      for (const auto& id : DirectoryEntries(root + type.offset, budget)) {
        if (!id.is_directory) continue;
        for (const auto& language : DirectoryEntries(root + id.offset, budget)) {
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
    std::uint64_t offset = 0, available = 0;
    if (!FileRange(rva, offset, available)) return out;
    out.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size, available)));
    if (!out.empty() && !Read(offset, out.data(), out.size())) out.clear();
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
  // The zero-terminated text at an RVA, at most kMaxText bytes, within its section's bytes.
  std::string StringAtRva(std::uint32_t rva) const {
    std::string text;
    std::uint64_t offset = 0, available = 0;
    if (!FileRange(rva, offset, available)) return text;
    available = std::min<std::uint64_t>(available, kMaxText);
    // Short pieces: most texts are names of a few dozen bytes, next to each other in the file.
    char piece[64];
    for (std::uint64_t done = 0; done < available;) {
      const std::size_t length =
          static_cast<std::size_t>(std::min<std::uint64_t>(sizeof(piece), available - done));
      if (!Read(offset + done, piece, length)) break;
      const char* end = static_cast<const char*>(std::memchr(piece, 0, length));
      text.append(piece, end != nullptr ? static_cast<std::size_t>(end - piece) : length);
      if (end != nullptr) break;
      done += length;
    }
    return text;
  }
  // The section that holds an RVA, or null.
  const Section* SectionOf(std::uint32_t rva) const {
    for (const Section& s : sections_) {
      const std::uint64_t size = s.virtual_size != 0 ? s.virtual_size : s.raw_size;
      if (rva >= s.virtual_address && rva - s.virtual_address < size) return &s;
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
  static constexpr std::size_t kWindowSize = 4096;

  struct DirectoryEntry {
    std::uint32_t id;
    bool is_directory;
    std::uint32_t offset;
  };

  // count bytes at a file offset; false (nothing read) unless all of them are in the file. Small
  // reads come from a window of the file kept from the last read.
  bool Read(std::uint64_t offset, void* out, std::size_t count) const {
    if (in_ == nullptr || offset > size_ || count > size_ - offset) return false;
    if (count == 0) return true;
    if (count > kWindowSize) return ReadFromStream(offset, out, count);
    if (window_.empty() || offset < window_offset_ ||
        offset - window_offset_ + count > window_.size()) {
      const std::uint64_t length = std::min<std::uint64_t>(kWindowSize, size_ - offset);
      window_.resize(static_cast<std::size_t>(length));
      if (!ReadFromStream(offset, window_.data(), window_.size())) {
        window_.clear();
        return false;
      }
      window_offset_ = offset;
    }
    std::memcpy(out, window_.data() + (offset - window_offset_), count);
    return true;
  }
  bool ReadFromStream(std::uint64_t offset, void* out, std::size_t count) const {
    in_->clear();
    in_->seekg(static_cast<std::streamoff>(offset));
    in_->read(static_cast<char*>(out), static_cast<std::streamsize>(count));
    return in_->gcount() == static_cast<std::streamsize>(count);
  }

  std::uint32_t U32At(std::uint64_t offset) const {
    std::uint8_t b[4];
    if (!Read(offset, b, 4)) return 0;
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  }
  std::uint16_t U16At(std::uint64_t offset) const {
    std::uint8_t b[2];
    if (!Read(offset, b, 2)) return 0;
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
  }

  // count 32-bit entries at an RVA, as many as the file holds.
  std::vector<std::uint32_t> U32Table(std::uint32_t rva, std::uint32_t count) const {
    const std::vector<std::uint8_t> bytes = BytesAtRva(rva, 4 * count);
    std::vector<std::uint32_t> table(bytes.size() / 4);
    for (std::size_t i = 0; i < table.size(); ++i) {
      table[i] = bytes[4 * i] | bytes[4 * i + 1] << 8 | bytes[4 * i + 2] << 16 |
                 static_cast<std::uint32_t>(bytes[4 * i + 3]) << 24;
    }
    return table;
  }

  void Parse() {
    std::uint8_t mz[2];
    if (size_ < 0x40 || !Read(0, mz, 2) || mz[0] != 'M' || mz[1] != 'Z') return;
    const std::uint64_t pe = U32At(0x3c);
    char signature[4];
    if (!Read(pe, signature, 4) || std::memcmp(signature, "PE\0\0", 4) != 0 || pe + 24 > size_) {
      return;
    }
    machine_ = U16At(pe + 4);
    declared_sections_ = U16At(pe + 6);
    const std::uint16_t optional_size = U16At(pe + 20);
    characteristics_ = U16At(pe + 22);
    const std::uint64_t opt = pe + 24;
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
    directory_count_ = std::min<std::uint32_t>(directory_count_, 16);  // the format has 16
    const std::uint64_t table = opt + optional_size;
    const std::uint32_t count = std::min<std::uint32_t>(declared_sections_, kMaxSections);
    std::uint8_t h[40];
    for (std::uint32_t i = 0; i < count; ++i) {
      if (!Read(table + 40u * i, h, sizeof(h))) return;
      Section s;
      s.name.assign(reinterpret_cast<const char*>(h), strnlen(reinterpret_cast<const char*>(h), 8));
      s.virtual_size = Le32(h + 8);
      s.virtual_address = Le32(h + 12);
      s.raw_size = Le32(h + 16);
      s.raw_offset = Le32(h + 20);
      s.characteristics = Le32(h + 36);
      sections_.push_back(s);
    }
    valid_ = true;
  }
  static std::uint32_t Le32(const std::uint8_t* b) {
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  }

  std::uint32_t DirectoryRva(int index) const {
    if (!valid_ || static_cast<std::uint32_t>(index) >= directory_count_) return 0;
    return U32At(directories_ + 8u * static_cast<std::uint32_t>(index));
  }

  // Where an RVA's bytes lie in the file and how many follow it there within its section.
  bool FileRange(std::uint32_t rva, std::uint64_t& offset, std::uint64_t& available) const {
    for (const Section& s : sections_) {
      if (rva < s.virtual_address || rva - s.virtual_address >= s.raw_size) continue;
      const std::uint64_t into = rva - s.virtual_address;
      offset = static_cast<std::uint64_t>(s.raw_offset) + into;
      if (offset >= size_) return false;
      available = std::min<std::uint64_t>(s.raw_size - into, size_ - offset);
      return true;
    }
    return false;
  }

  bool RvaReadable(std::uint32_t rva, std::uint32_t size) const {
    std::uint64_t offset = 0, available = 0;
    return FileRange(rva, offset, available) && available >= size;
  }

  // The entries of one resource directory, taken from the budget of entries left.
  std::vector<DirectoryEntry> DirectoryEntries(std::uint32_t dir, std::uint32_t& budget) const {
    std::vector<DirectoryEntry> entries;
    const std::uint32_t count =
        std::min<std::uint32_t>(U16AtRva(dir + 12) + U16AtRva(dir + 14), budget);
    budget -= count;
    const std::vector<std::uint32_t> table = U32Table(dir + 16, 2 * count);
    for (std::size_t i = 0; i + 1 < table.size(); i += 2) {
      DirectoryEntry e;
      e.id = (table[i] & 0x80000000u) != 0 ? 0xFFFFFFFFu : table[i];
      e.is_directory = (table[i + 1] & 0x80000000u) != 0;
      e.offset = table[i + 1] & 0x7FFFFFFFu;
      entries.push_back(e);
    }
    return entries;
  }

  std::unique_ptr<std::istream> owned_;
  std::istream* in_ = nullptr;
  std::uint64_t size_ = 0;
  mutable std::vector<std::uint8_t> window_;
  mutable std::uint64_t window_offset_ = 0;
  bool valid_ = false;
  bool pe32_plus_ = false;
  std::uint16_t machine_ = 0, characteristics_ = 0, subsystem_ = 0, dll_characteristics_ = 0;
  std::uint16_t os_version_major_ = 0, os_version_minor_ = 0;
  std::uint16_t subsystem_version_major_ = 0, subsystem_version_minor_ = 0;
  std::uint16_t declared_sections_ = 0;
  std::uint64_t image_base_ = 0;
  std::uint64_t directories_ = 0;
  std::uint32_t directory_count_ = 0;
  std::vector<Section> sections_;
};
