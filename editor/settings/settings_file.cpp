// Loading and saving whole settings files: every registered record, one section each.
#include <fstream>
#include <streambuf>
#include <string>

#include "ai_settings.h"
#include "settings_platform.h"

const char* const kLoadOpenError = "File error!\nUsing default settings now.";
const char* const kLoadSyntaxError = "Invalid file syntax!\nUsing default settings now.";
const char* const kSaveError = "File error!\nCan't save AI settings.";

namespace {
bool g_settings_folder_entered = true;
SaveFailure g_last_save;

// Notes why a save failed (before the clean-up can change the system's error number), closes and
// removes its file of new text when it made one, and shows the editor's message.
bool SaveFailed(SaveStep step, const std::string& temporary, std::ofstream* open = nullptr) {
  g_last_save.step = step;
  g_last_save.system_error = step == SaveStep::kFolderNotEntered ? 0 : LastSystemError();
  if (open != nullptr) open->close();  // Windows removes no file that is still open
  if (!temporary.empty()) RemoveFileQuietly(temporary.c_str());
  ReportError(kSaveError);
  return false;
}

#ifndef _WIN32
// Settings files end their lines with CR LF on every system, as the editor writes them on
// Windows, where text mode adds the CR. Text mode elsewhere writes a line feed as it is, so a
// native save (aiconfig on Linux) puts the CR in front of each line feed here.
class CrLfBuffer : public std::streambuf {
 public:
  explicit CrLfBuffer(std::streambuf* target) : target_(target) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char character = traits_type::to_char_type(c);
    if (character == '\n' && traits_type::eq_int_type(target_->sputc('\r'), traits_type::eof())) {
      return traits_type::eof();
    }
    return target_->sputc(character);
  }
  int sync() override { return target_->pubsync(); }

 private:
  std::streambuf* target_;
};
#endif
}  // namespace

void SetSettingsFolderEntered(bool entered) { g_settings_folder_entered = entered; }

SaveFailure LastSaveFailure() { return g_last_save; }

void LoadSettingsStream(std::istream& in) { LoadSettingsStream(in, nullptr); }

void LoadSettingsStream(std::istream& in, ReadObserver* observer) {
  for (std::size_t i = 0; i < SettingsRegistry::Count(); ++i) {
    // Every record searches from the top of the file. The rewind keeps the end-of-file
    // indication: once a read has met the end, the next record stops at once, which is how
    // files with a closing line and no line end have always been read.
    if (!in.fail() && !in.bad()) {
      const bool at_end = in.eof();
      in.seekg(0, std::ios::beg);
      if (at_end) in.setstate(std::ios::eofbit);
      if (observer != nullptr) observer->Rewound(i);
    }
    if (!SettingsRegistry::At(i)->ReadSection(in, observer)) {
      if (observer != nullptr) observer->LoadStopped(i);
      ReportError(kLoadSyntaxError);
      break;
    }
  }
}

bool LoadSettingsFrom(std::istream& in, ReadObserver* observer) {
  if (in.fail() || in.bad()) {
    ReportError(kLoadOpenError);
    return false;
  }
  LoadSettingsStream(in, observer);
  return true;
}

bool LoadSettingsFile(const char* path) {
  std::ifstream in;
  if (g_settings_folder_entered)
    in.open(path);  // text mode: CR LF on disk is one line feed here
  else
    in.setstate(std::ios::failbit);  // another folder's file is no file of ours
  return LoadSettingsFrom(in, nullptr);
}

bool SaveSettingsFile(const char* path) {
  // The new text goes to a file of this save's own beside the target, reaches the disk, and only
  // then takes the target's place, in one step: a full disk, a write error, a power cut or
  // another editor saving at the same time never leaves the player a file that is cut short,
  // mixed or empty.
  g_last_save = SaveFailure();
  if (!g_settings_folder_entered) return SaveFailed(SaveStep::kFolderNotEntered, std::string());
  if (IsExistingFileReadOnly(path)) return SaveFailed(SaveStep::kFileReadOnly, std::string());
  const std::string temporary = CreateTemporaryBeside(path);
  if (temporary.empty()) return SaveFailed(SaveStep::kTemporaryFile, std::string());
  std::ofstream out(temporary.c_str());  // text mode: each line feed reaches the disk as CR LF
  if (out.fail() || out.bad()) return SaveFailed(SaveStep::kTemporaryFile, temporary);
#ifdef _WIN32
  std::ostream& text = out;
#else
  CrLfBuffer cr_lf(out.rdbuf());
  std::ostream text(&cr_lf);
#endif
  ClearSystemError();  // a failed write leaves its own number; none is stale from before
  for (std::size_t i = 0; i < SettingsRegistry::Count(); ++i) {
    SettingsRegistry::At(i)->WriteSection(text);
  }
  text.flush();
  const bool written = !text.fail() && !text.bad() && !out.fail() && !out.bad();
  if (!written) return SaveFailed(SaveStep::kWrite, temporary, &out);
  out.close();
  if (out.fail()) return SaveFailed(SaveStep::kWrite, temporary);
  if (!FlushFileToDisk(temporary.c_str())) return SaveFailed(SaveStep::kFlush, temporary);
  if (!ReplaceFileWith(temporary.c_str(), path)) return SaveFailed(SaveStep::kReplace, temporary);
  return true;
}
