// Loading and saving whole settings files: every registered record (or the records given), one
// section each.
#include <fstream>
#include <streambuf>
#include <string>

#include "ai_settings.h"
#include "error_report.h"
#include "files.h"

const char* const kLoadOpenError = "File error!\nUsing default settings now.";
const char* const kLoadSyntaxError = "Invalid file syntax!\nUsing default settings now.";
const char* const kSaveError = "File error!\nCan't save AI settings.";

namespace {
bool g_settings_folder_entered = true;
SaveFailure g_last_save;

// Notes why a save failed (the file layer kept the system's error number where it failed) and
// shows the editor's message.
bool SaveFailed(SaveStep step) {
  g_last_save.step = step;
  g_last_save.system_error = step == SaveStep::kFolderNotEntered ? 0 : files::LastErrorNumber();
  ReportError(kSaveError);
  return false;
}

// The text of a settings file, gathered whole before anything is written. Its lines end with
// CR LF on every system, as the editor has always written them on Windows (where text mode added
// the CR): the CR goes in front of each line feed here.
class CrLfText : public std::streambuf {
 public:
  explicit CrLfText(std::string& text) : text_(text) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char character = traits_type::to_char_type(c);
    if (character == '\n') text_ += '\r';
    text_ += character;
    return c;
  }

 private:
  std::string& text_;
};
}  // namespace

void SetSettingsFolderEntered(bool entered) { g_settings_folder_entered = entered; }

SaveFailure LastSaveFailure() { return g_last_save; }

void LoadSettingsStream(std::istream& in) { LoadSettingsStream(in, nullptr); }

void LoadSettingsStream(std::istream& in, ReadObserver* observer) {
  LoadSettingsStream(in, SettingsRegistry::Records(), observer);
}

void LoadSettingsStream(std::istream& in, const SettingsRecords& records, ReadObserver* observer) {
  for (std::size_t i = 0; i < records.size(); ++i) {
    // Every record searches from the top of the file. The rewind keeps the end-of-file
    // indication: once a read has met the end, the next record stops at once, which is how
    // files with a closing line and no line end have always been read.
    if (!in.fail() && !in.bad()) {
      const bool at_end = in.eof();
      in.seekg(0, std::ios::beg);
      if (at_end) in.setstate(std::ios::eofbit);
      if (observer != nullptr) observer->Rewound(i);
    }
    if (!records[i]->ReadSection(in, observer)) {
      if (observer != nullptr) observer->LoadStopped(i);
      ReportError(kLoadSyntaxError);
      break;
    }
  }
}

bool LoadSettingsFrom(std::istream& in, const SettingsRecords& records, ReadObserver* observer) {
  if (in.fail() || in.bad()) {
    ReportError(kLoadOpenError);
    return false;
  }
  LoadSettingsStream(in, records, observer);
  return true;
}

bool LoadSettingsFile(const char* path) {
  std::ifstream in;
  if (g_settings_folder_entered)
    in.open(path);  // text mode: CR LF on disk is one line feed here
  else
    in.setstate(std::ios::failbit);  // another folder's file is no file of ours
  return LoadSettingsFrom(in, SettingsRegistry::Records(), nullptr);
}

bool SaveSettingsFile(const char* path) {
  return SaveSettingsFile(path, SettingsRegistry::Records());
}

bool SaveSettingsFile(const char* path, const SettingsRecords& records) {
  // The new text goes to a file of this save's own beside the target, reaches the disk, and only
  // then takes the target's place, in one step: a full disk, a write error, a power cut or
  // another editor saving at the same time never leaves the player a file that is cut short,
  // mixed or empty.
  g_last_save = SaveFailure();
  if (!g_settings_folder_entered) return SaveFailed(SaveStep::kFolderNotEntered);
  if (!files::IsWritableFile(path)) return SaveFailed(SaveStep::kFileReadOnly);
  std::string bytes;
  CrLfText text_buffer(bytes);
  std::ostream text(&text_buffer);
  for (std::size_t i = 0; i < records.size(); ++i) records[i]->WriteSection(text);
  switch (files::Replace(path, bytes)) {
    case files::ReplaceStep::kDone:
      return true;
    case files::ReplaceStep::kTemporaryFile:
      return SaveFailed(SaveStep::kTemporaryFile);
    case files::ReplaceStep::kWrite:
      return SaveFailed(SaveStep::kWrite);
    case files::ReplaceStep::kFlush:
      return SaveFailed(SaveStep::kFlush);
    case files::ReplaceStep::kReplace:
      break;
  }
  return SaveFailed(SaveStep::kReplace);
}
