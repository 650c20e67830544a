// SHA-256 (FIPS 180-4), fed in pieces so that a file of any size is hashed in bounded memory.
// Used to recognise the kit's own files and to tell whether a player changed one since an
// install.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class Sha256 {
 public:
  Sha256();
  void Add(const void* data, std::size_t size);
  // The digest as 64 lower-case hex digits; the object is spent afterwards.
  std::string HexDigest();

 private:
  void Block(const std::uint8_t* block);

  std::uint32_t state_[8];
  std::uint8_t buffer_[64];
  std::size_t buffered_ = 0;
  std::uint64_t length_ = 0;
};

// The digest of a text held in memory.
std::string Sha256Hex(const std::string& bytes);
// What hashing a file came to: hashed, or why not.
enum class FileHashOutcome { kHashed, kUnreadable, kTooLarge };

// The SHA-256 of a file into hex (lower case), read in pieces, refused without reading when it is
// larger than limit bytes (and given up when it grows past it while read).
FileHashOutcome HashFile(const std::string& path, unsigned long long limit, std::string& hex);

// The same digest; empty when it cannot be read or is larger than limit bytes.
std::string FileSha256(const std::string& path, unsigned long long limit);
