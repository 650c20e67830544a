// Shared fixture of the settings tests: an empty registry and a record of every error message.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "ai_settings.h"
#include "error_report.h"
#include "test_files.h"

#ifndef _WIN32
#include <unistd.h>
#endif

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SettingsRegistry::Clear();
    Messages().clear();
    previous_reporter_ = SetErrorReporter(&Record);
  }
  void TearDown() override {
    SetErrorReporter(previous_reporter_);
    SettingsRegistry::Clear();
  }

  static std::vector<std::string>& Messages() {
    static std::vector<std::string> messages;
    return messages;
  }

 private:
  static void Record(const char* text) { Messages().push_back(text); }
  ErrorReporter previous_reporter_ = nullptr;
};

// The line end of settings files on disk, on every platform: text mode adds the CR on Windows,
// the save itself elsewhere.
inline const char* kDiskLineEnd = "\r\n";

// Turns "\n" into the line end on disk.
inline std::string OnDisk(const std::string& text) {
  return test_files::WithLineEnds(text, kDiskLineEnd);
}

// A folder of this test program's own below the system's temporary folder, made on first use
// and removed with all it holds when the program ends: cases write there and never into the
// folder the program was started from, which may be a checkout.
inline const std::filesystem::path& ScratchFolder() {
  struct Folder {
    std::filesystem::path path;
    Folder() {
#ifdef _WIN32
      const unsigned long id = GetCurrentProcessId();
#else
      const unsigned long id = static_cast<unsigned long>(getpid());
#endif
      path = std::filesystem::temp_directory_path() / ("ai-settings-tests-" + std::to_string(id));
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);  // a crashed run's folder of the same number
      std::filesystem::create_directories(path);
    }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static const Folder folder;
  return folder.path;
}
