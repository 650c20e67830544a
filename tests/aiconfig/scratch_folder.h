// A folder of the unit test program's own below the system's temporary folder, emptied for each
// test that asks for it and removed when the program ends.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

inline std::filesystem::path FreshScratchFolder() {
  struct Folder {
    std::filesystem::path path;
    Folder() {
#ifdef _WIN32
      const unsigned long id = GetCurrentProcessId();
#else
      const unsigned long id = static_cast<unsigned long>(getpid());
#endif
      path = std::filesystem::temp_directory_path() / ("aiconfig-unit-tests-" + std::to_string(id));
    }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static const Folder folder;
  std::error_code ignored;
  std::filesystem::remove_all(folder.path, ignored);
  std::filesystem::create_directories(folder.path);
  return folder.path;
}
