/*
 * Turns a path given to a command into the settings file it means, and finds or recognises the
 * defaults file beside it.
 */
#include "settings/settings_paths.h"

#include <cctype>

#include "base/any_case.h"
#include "files.h"

std::string SettingsFileOf(const std::string& path) {
  if (!files::IsDirectory(path)) return path;
  return any_case::FindPath(path, "Core/AIConfig.ai").path;
}

bool IsDefaultsFile(const std::string& file) {
  const std::string::size_type slash = file.find_last_of(
#ifdef _WIN32
      "/\\"
#else
      "/"
#endif
  );
  std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  // std::tolower is undefined for negative values, which bytes above 127 have where char is
  // signed; hence the cast.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name == "aidefaultconfig.ai";
}

std::string DefaultsFileBeside(const std::string& settings_file) {
  const std::string folder = files::FolderOf(settings_file);
  return any_case::PathIn(folder, "AIDefaultConfig.ai");
}
