/*
 * Holds the fixed table of the kit's files and the lookups over it. The searches walk the table
 * from its start, so row order decides both the order of the installed paths and which row a role
 * finds. Names are handed out as pointers into the table, which is constant.
 */
#include "kit/kit_files.h"

#include "files.h"

namespace kit_files {

const File kFiles[10] = {
    {"aiconfig_editor.exe", Role::kEditor, true, true, false},
    {"Ostrel_Dll.dll", Role::kProxy, true, false, false},
    {"aiconfig.exe", Role::kCompanion, true, true, false},
    {"Core/AIDefaultConfig.ai", Role::kDefaults, true, false, false},
    {"Core/AIConfig.ai", Role::kSettings, true, false, false, "Core/AIConfig.ai.new"},
    {"ai-control-kit-CHANGES.txt", Role::kText, false, false, false},
    {"ai-control-kit-LICENSE.txt", Role::kText, false, false, false},
    {"ai-control-kit-README.txt", Role::kText, false, false, false},
    {"aiconfig", Role::kNativeCompanion, false, false, true},
    {"ai-control-kit.desktop", Role::kDesktopLauncher, false, false, true},
};

std::vector<const char*> InstalledPaths() {
  std::vector<const char*> paths;
  for (const File& file : kFiles) {
    if (file.installed) paths.push_back(file.path);
  }
  return paths;
}

const char* ArchivedPath(const File& file) {
  return file.archived != nullptr ? file.archived : file.path;
}

std::string SourceIn(const std::string& kit_folder, const File& file) {
  const std::string archived = files::Join(kit_folder, ArchivedPath(file));
  // Only the archived name is looked for on the disk. The plain path is returned unchecked, so the
  // result may name a file that does not exist.
  if (file.archived == nullptr || files::Inspect(archived).exists()) return archived;
  return files::Join(kit_folder, file.path);
}

const File* FileOf(const std::string& path) {
  for (const File& file : kFiles) {
    if (path == file.path) return &file;
  }
  return nullptr;
}

// The first row wins: kText stands in three rows and gives ai-control-kit-CHANGES.txt.
const char* PathOf(Role role) {
  for (const File& file : kFiles) {
    if (file.role == role) return file.path;
  }
  return "";
}

bool IsProgram(Role role) {
  return role == Role::kEditor || role == Role::kProxy || role == Role::kCompanion ||
         role == Role::kNativeCompanion;
}

}  // namespace kit_files
