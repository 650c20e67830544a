// Small helpers that the tests of every configuration share: whole files as bytes, line ends
// and lower case. Header-only; builds natively and for Windows.
#ifndef TESTS_SUPPORT_TEST_FILES_H_
#define TESTS_SUPPORT_TEST_FILES_H_

#include <cctype>
#include <cstdio>
#include <string>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace test_files {

// How a Windows program's file names are written: in the ANSI code page (as the single-byte calls
// and argv give them), or in UTF-8 (names that no single-byte code page holds). Natively both are
// passed on as they are.
enum class Names { kAnsi, kUtf8 };

// Opens a file with the C runtime in binary MODE ("rb", "wb"). On Windows through the wide call,
// which takes names past MAX_PATH characters.
inline std::FILE* Open(const std::string& path, const char* mode, Names names = Names::kAnsi) {
#ifdef _WIN32
  const UINT code_page = names == Names::kUtf8 ? CP_UTF8 : CP_ACP;
  const int length = MultiByteToWideChar(code_page, 0, path.c_str(), -1, nullptr, 0);
  if (length <= 0) return nullptr;
  std::wstring wide_path(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(code_page, 0, path.c_str(), -1, &wide_path[0], length);
  const std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
  return _wfopen(wide_path.c_str(), wide_mode.c_str());
#else
  static_cast<void>(names);
  return std::fopen(path.c_str(), mode);
#endif
}

// Reads the whole file into *bytes; false (and *bytes empty) when it cannot be opened or read.
inline bool ReadBytes(const std::string& path, std::string* bytes, Names names = Names::kAnsi) {
  bytes->clear();
  std::FILE* file = Open(path, "rb", names);
  if (file == nullptr) return false;
  char buffer[4096];
  std::size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes->append(buffer, count);
  const bool read = std::ferror(file) == 0;
  std::fclose(file);
  return read;
}

// The file's bytes, or "<missing>" when it cannot be read: for messages and comparisons.
inline std::string BytesOrMissing(const std::string& path, Names names = Names::kAnsi) {
  std::string bytes;
  return ReadBytes(path, &bytes, names) ? bytes : "<missing>";
}

// Writes the file anew with exactly these bytes; false when any step fails.
inline bool WriteBytes(const std::string& path, const std::string& bytes,
                       Names names = Names::kAnsi) {
  std::FILE* file = Open(path, "wb", names);
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

// The text with each "\n" turned into LINE_END (for example "\r\n", as text mode writes it on
// Windows).
inline std::string WithLineEnds(const std::string& text, const char* line_end) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += line_end;
    } else {
      out += c;
    }
  }
  return out;
}

// ASCII lower case, for names that Windows compares without case (module names).
inline std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A case's name for a test framework made of what it checks: letters and digits kept, every
// other run of characters one "_", after the case's number (which keeps the names unique):
// CaseName(3, "values: -2, +3") is "03_values_2_3".
inline std::string CaseName(std::size_t index, const std::string& what) {
  std::string name = std::to_string(index);
  if (name.size() < 2) name = "0" + name;
  bool gap = true;
  for (char c : what) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      if (gap) name += '_';
      name += c;
      gap = false;
    } else {
      gap = true;
    }
  }
  return name;
}

}  // namespace test_files

#endif  // TESTS_SUPPORT_TEST_FILES_H_
