// The few file operations of the console companion. Paths are UTF-8 text throughout the program;
// on Windows they are opened by their wide names, so a folder named in any script works.
#pragma once

#include <fstream>
#include <string>

#include "ai_settings.h"

namespace files {

// Opens a file for reading, in text mode (CR LF read as one line feed where the platform's text
// mode does so) or in binary mode. The stream is failed when the file cannot be opened.
void OpenForReading(const std::string& path, bool binary, std::ifstream& in);

// The whole file's bytes; false when it cannot be opened or read.
bool ReadAll(const std::string& path, std::string& bytes);
// At most limit bytes from the start of the file; false when it cannot be opened or read.
bool ReadStart(const std::string& path, std::size_t limit, std::string& bytes);

bool Exists(const std::string& path);
bool IsDirectory(const std::string& path);

// True when a new file could be made in the folder and an existing one replaced there, judged
// from the folder's access rights alone: nothing is created.
bool IsWritableFolder(const std::string& path);

// True when an existing file may be replaced: the settings code's own test of a save.
bool IsWritableFile(const std::string& path);

// SaveSettingsFile on the file at path, however it is named. On Windows the settings code takes a
// single-byte name, so the save runs in the file's folder with a name the system can map back.
// On failure, failure tells why (the settings code's own reason, or this function's).
bool SaveSettings(const std::string& path, SaveFailure& failure);

// Why the file cannot be opened for reading: the system's error number (errno, or GetLastError
// on Windows), 0 when it opens now.
unsigned long ReadError(const std::string& path);
// The system's words for an error number: strerror natively; FormatMessageW's text followed by
// the number on Windows ("Access denied (error 5)").
std::string ErrorText(unsigned long error);

// path joined with a relative name by the platform's separator ('/' works on both).
std::string Join(const std::string& folder, const std::string& name);
// The folder part of a path ("." when it has none).
std::string FolderOf(const std::string& path);

}  // namespace files
