// The settings of one AI difficulty level, the process-wide list of all of them, and the
// settings files that hold them ("Core/AIConfig.ai" and "Core/AIDefaultConfig.ai").
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <vector>

class ReadObserver;

class AISettings {
 public:
  // Copies the name (may be null) and appends the record to SettingsRegistry.
  explicit AISettings(const char* name);
  virtual ~AISettings();

  AISettings(const AISettings&) = delete;
  AISettings& operator=(const AISettings&) = delete;

  // Appends this record's section, exactly as the game reads it, one flushed line at a time.
  void WriteSection(std::ostream& out) const;
  // Searches the stream from its current position for this record's section and takes the
  // values of the key lines it meets. True when the section was found and closed by "}".
  bool ReadSection(std::istream& in);
  // The same, telling the observer (may be null) of every decision it takes on the way.
  bool ReadSection(std::istream& in, ReadObserver* observer);

  // Plain data, named after the keys of the settings file.
  char* szName;
  std::int32_t iDancing;
  std::int32_t iAttackDelay;
  std::int32_t iTechSpeed;
  std::int32_t iHandicap;
  std::uint8_t bAlternativeStrategies;  // 0 is false, anything else true
  std::uint8_t bHarassing;
  std::uint8_t bMultiBuildings;
  std::uint8_t bRelicUnits;
  std::uint8_t bDonations;
};

// The records a load or a save walks, one section each, in this order.
using SettingsRecords = std::vector<AISettings*>;

// Every AISettings ever constructed, in construction order. The editor's loads and saves walk it;
// it only holds addresses and never drops an entry, so its records must outlive the last load or
// save.
class SettingsRegistry {
 public:
  static std::size_t Count();
  static AISettings* At(std::size_t index);
  static void Append(AISettings* record);
  // The list itself, for the walks below.
  static const SettingsRecords& Records();
  // Takes one record out of the list. aiconfig's records walk lists of their own (EditorLevels)
  // and leave this one when they end, so that it never holds the address of an ended record.
  // The editor itself never calls it.
  static void Remove(const AISettings* record);
  // Empties the list: unit tests make and end records freely, and each starts from an empty
  // list. The editor itself never calls it.
  static void Clear();
};

// Load every registered record from the file; false only when the file cannot be opened.
bool LoadSettingsFile(const char* path);
// Write every registered record to the file, its lines ending in CR LF on every platform; false
// when the file was not replaced. The path is UTF-8 text (files.h); the file is replaced through
// a flushed temporary beside it, as files::Replace does for a save: attributes kept, a link
// stays a link, leftover temporaries skipped.
bool SaveSettingsFile(const char* path);
// The same save of the records given, in their order.
bool SaveSettingsFile(const char* path, const SettingsRecords& records);

// Start-up calls this with false when it could not make the program's folder the working
// directory: the editor's relative file names would then find another folder's files, so from
// then on LoadSettingsFile and SaveSettingsFile open nothing and report as for a missing file
// ("File error!"), false. True (the state at start) lets them open files again.
void SetSettingsFolderEntered(bool entered);

// The load walk over an already open stream: a rewind and a ReadSection per registered record,
// the syntax message at the first record whose section is not found. Shared by the file load and
// the fuzzer.
void LoadSettingsStream(std::istream& in);
// The same walk, telling the observer (may be null) of every rewind, line and decision.
void LoadSettingsStream(std::istream& in, ReadObserver* observer);
// The same walk over the records given, in their order.
void LoadSettingsStream(std::istream& in, const SettingsRecords& records, ReadObserver* observer);
// LoadSettingsFile over a stream that the caller opened, for the records given: the open-failure
// message and false when the stream is failed, else the load walk and true.
bool LoadSettingsFrom(std::istream& in, const SettingsRecords& records, ReadObserver* observer);

// The nine keys of a section, in the order the reader tries them on every line and the writer
// writes them: the four integers, then the five flags.
constexpr int kSettingsKeyCount = 9;
constexpr int kFirstFlagKey = 4;
extern const char* const kSettingsKeys[kSettingsKeyCount];

// A section starts at the first line that holds this text followed by the record's name.
#define KIT_SECTION_PREFIX "AISettings_"
// The reader looks at this many characters of a line at most (the line feed not counted); the
// rest of a longer line is skipped.
constexpr std::size_t kLineCharactersRead = 255;

// Watches the lenient reader at each decision that it takes silently, so that a tool can explain
// a file in the reader's own terms instead of reading it a second way. The editor passes none;
// the reader then only skips a null test per step. Every hook does nothing by default.
class ReadObserver {
 public:
  virtual ~ReadObserver();
  // The load walk moved the stream back to its first byte before the record at this registry
  // position (it does not when the stream has failed).
  virtual void Rewound(std::size_t /*position*/) {}
  // ReadSection of this record starts searching from the stream's position.
  virtual void SearchStarted(const AISettings& /*record*/) {}
  // A line was read: the text the reader holds (at most kLineCharactersRead, up to a zero byte),
  // and whether the line was longer and the rest of it was skipped.
  virtual void LineRead(const char* /*text*/, bool /*cut*/) {}
  // The line holds the header text, found at header_at: the record's section starts here.
  virtual void HeaderFound(const char* /*line*/, const char* /*header_at*/) {}
  // A key counted on the line: its index in kSettingsKeys, the text after its "=", and the value
  // stored in the record (0 or 1 for a flag).
  virtual void KeyTaken(int /*key*/, const char* /*value_text*/, std::int32_t /*stored*/) {}
  // In the section, a line with no counting key and no "}": skipped.
  virtual void LineSkipped(const char* /*line*/) {}
  // The line holds "}" and no counting key: the section is closed and ReadSection returns true.
  virtual void SectionClosed(const char* /*line*/) {}
  // ReadSection returns false: the end of the stream (or a read error) came before the closing
  // line; header_found tells whether the section had been opened.
  virtual void SectionUnfinished(bool /*header_found*/) {}
  // The load walk stops at this registry position with the syntax message; later records are
  // not read.
  virtual void LoadStopped(std::size_t /*position*/) {}
};

// Why the last SaveSettingsFile that returned false left the file as it was: the step that failed
// and the system's error number at that step (errno, or GetLastError on Windows; 0 when the
// system gave none). The editor shows only kSaveError; the console companion names the reason.
// A save that succeeds sets the step to kNone.
enum class SaveStep {
  kNone,
  kFolderNotEntered,  // start-up could not enter the program's folder
  kFileReadOnly,      // the file is marked read-only, or this process may not write it
  kTemporaryFile,     // no file for the new text could be made beside it
  kWrite,             // writing the new text failed (a full disk, a size limit)
  kFlush,             // the new text did not reach the disk
  kReplace,           // the new file could not take the old one's place
};
struct SaveFailure {
  SaveStep step = SaveStep::kNone;
  unsigned long system_error = 0;
};
SaveFailure LastSaveFailure();

// The messages that LoadSettingsFile and SaveSettingsFile show, in an "Error" box.
extern const char* const kLoadOpenError;
extern const char* const kLoadSyntaxError;
extern const char* const kSaveError;
