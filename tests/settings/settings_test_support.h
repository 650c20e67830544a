// Shared fixture of the settings tests: an empty registry and a record of every error message.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai_settings.h"
#include "settings_platform.h"
#include "test_files.h"

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SettingsRegistry::ClearForTesting();
    Messages().clear();
    previous_reporter_ = SetErrorReporter(&Record);
  }
  void TearDown() override {
    SetErrorReporter(previous_reporter_);
    SettingsRegistry::ClearForTesting();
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
