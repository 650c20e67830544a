/*
 * Converts between what a user or a file supplies and what the commands work on: level words
 * become positions, loaded levels become a plain table, and text gains or loses CR LF line ends.
 * AsRead undoes EditorBytes exactly, but not the other way round, since a bare LF in a file comes
 * back as CR LF. ReadsAs applies AsRead's rule while comparing, so the two must change together.
 */
#include "commands/settings_file.h"

#include "base/any_case.h"
#include "output/suggest.h"
#include "settings/missing_settings.h"
#include "settings_wording.h"

std::vector<int> ParseLevels(const std::string& text, std::string& problem) {
  // One mark per level drops duplicates and restores the editor's order: naming positions 3, 1 and
  // 3 returns 1, 3.
  std::vector<bool> picked(wording::kLevelCount, false);
  std::vector<std::string> choices(wording::kLevelNames,
                                   wording::kLevelNames + wording::kLevelCount);
  choices.push_back("all");
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    // For "a,b" the first pass takes "a" and moves start to 2; the second finds no comma and takes
    // the rest. An empty text or a trailing comma gives an empty name, which is refused as
    // unknown.
    const std::string name =
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const bool all = any_case::SameIgnoringCase(name, "all");
    bool known = all;
    for (int i = 0; i < wording::kLevelCount; ++i) {
      if (all || any_case::SameIgnoringCase(name, wording::kLevelNames[i])) {
        picked[static_cast<std::size_t>(i)] = true;
        known = true;
      }
    }
    if (!known) {
      // One unknown name discards the levels already picked, so a caller never acts on part of a
      // list.
      problem = UnknownWord("level", name, choices);
      return std::vector<int>();
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  std::vector<int> levels;
  for (int i = 0; i < wording::kLevelCount; ++i) {
    if (picked[static_cast<std::size_t>(i)]) levels.push_back(i);
  }
  return levels;
}

Values ValuesOf(const EditorLevels& levels) {
  Values values;
  for (int i = 0; i < wording::kLevelCount; ++i) {
    for (int key = 0; key < kSettingsKeyCount; ++key) {
      values.of[i][key] = KeyValue(levels.at(i), key);
    }
  }
  return values;
}

std::string EditorBytes(const std::string& text) {
  std::string bytes;
  bytes.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return bytes;
}

std::string AsRead(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Only a CR directly before an LF is dropped; a lone CR, or one that ends the file, stays.
    // "a\r\r\n" becomes "a\r\n".
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text += bytes[i];
  }
  return text;
}

bool ReadsAs(const std::string& bytes, const std::string& text) {
  std::size_t t = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    // The end of text is tested first, so text[t] is never read past its last character when the
    // file is longer.
    if (t == text.size() || bytes[i] != text[t]) return false;
    ++t;
  }
  // A file that ends early has matched so far but leaves t short of the end, which counts as
  // different.
  return t == text.size();
}

const char kGiveSettingsPath[] =
    "give a game folder (it holds Core/AIConfig.ai) or a settings file";

Failure SettingsNotOpened(const std::string& file, files::FileState state,
                          const std::string& next) {
  return OpenFailure(file, state, kLoadOpenError, next);
}

Failure ReadNotOpened(const std::string& path, const std::string& file, files::FileState state) {
  // A name that is no folder may have been meant as one.
  return SettingsNotOpened(
      file, state,
      std::string(kMissingSettingsSentence) +
          (files::IsDirectory(path) ? std::string() : std::string("; ") + kGiveSettingsPath));
}
