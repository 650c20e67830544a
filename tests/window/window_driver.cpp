// End-to-end cases of aiconfig_editor: each case lays out a scratch game folder, starts the real
// program from another folder and drives its window from this process with window messages,
// then checks the controls, the error boxes, the exit status and the settings file to the byte.
//
//   window_driver EDITOR_EXE SCRATCH_DIR [NAME_PART ...]
//   window_driver --compare-show AICONFIG_EXE EDITOR_EXE SCRATCH_DIR FILE ...
//
// The second form starts the editor on each settings FILE and checks that every tab's sliders,
// labels and boxes show what `aiconfig show --json` says the editor holds after its load.
//
// Runs the cases whose names contain one of the NAME_PARTs (all of them without one) and prints
// one line per case and "N passed, N failed, N skipped" at the end (nothing is skipped); the exit
// status is 0 when all passed and at least one ran.
#include <windows.h>
// after windows.h, which it needs
#include <commctrl.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ai_settings.h"
#include "settings_wording.h"
#include "test_files.h"

namespace {

// Control ids of the window's dialog template.
enum : int {
  kApply = 3,
  kReset = 4,
  kDancing = 1000,
  kAttackDelay = 1001,
  kHandicap = 1003,
  kHarassing = 1004,
  kMultiBuildings = 1005,
  kAlternativeStrategies = 1006,
  kOk = 1007,
  kCancel = 1008,
  kDancingLabel = 1009,
  kAttackDelayLabel = 1010,
  kHandicapLabel = 1011,
  kTabs = 1012,
  kRelicUnits = 1013,
  kTechSpeed = 1014,
  kTechSpeedLabel = 1015,
  kDonations = 1016,
};

// Each slider of the window's table (wording::kSliders, in its order): its control and its label.
struct SliderControls {
  int slider, label;
};
const SliderControls kSliderControls[wording::kSliderCount] = {
    {kDancing, kDancingLabel},
    {kAttackDelay, kAttackDelayLabel},
    {kTechSpeed, kTechSpeedLabel},
    {kHandicap, kHandicapLabel},
};

// The position a slider shows for a stored value: whole steps toward zero, and beyond its range
// the nearest end.
int PositionOf(const wording::Slider& slider, std::int32_t value) {
  const std::int32_t steps = wording::AsShown(slider, value) / slider.step;
  return steps < slider.range.minimum   ? slider.range.minimum
         : steps > slider.range.maximum ? slider.range.maximum
                                        : static_cast<int>(steps);
}

// The label the window shows at a slider's position.
std::string LabelAt(const wording::Slider& slider, int position) {
  char text[wording::kAttackDelayLabelSize];
  const char* label = wording::SliderLabel(slider, position * slider.step, text);
  return label != nullptr ? label : "";
}

// The error boxes' texts are the settings code's (kLoadOpenError, kLoadSyntaxError, kSaveError of
// ai_settings.h), whose words aiconfig's golden cases hold.
const char* const kLevels[] = {"Easy", "Standard", "Hard", "Harder", "Insane"};
enum : int { kEasy, kStandard, kHard, kHarder, kInsane };

// ---------------------------------------------------------------------------------------------
// Settings files as the editor writes them.

struct Level {
  int dancing, attack_delay, tech_speed, handicap;
  bool alternative_strategies, harassing, multi_buildings, relic_units, donations;
};
using Levels = std::vector<Level>;

// The value a level holds for the slider of kSliders at this row.
int& SliderValue(Level& l, int slider) {
  int* const values[wording::kSliderCount] = {&l.dancing, &l.attack_delay, &l.tech_speed,
                                              &l.handicap};
  return *values[slider];
}
int SliderValue(const Level& l, int slider) { return SliderValue(const_cast<Level&>(l), slider); }

// Distinct values on every level, so that an edit that lands in the wrong section shows.
const Levels kUserLevels = {
    {0, 10, -2, 2, true, false, true, false, true}, {1, 8, -1, 1, false, true, false, true, false},
    {2, 6, 1, -1, true, true, false, false, true},  {1, 4, 2, -2, false, false, true, true, false},
    {0, 2, 0, 0, true, false, false, true, true},
};
const Levels kDefaultLevels = {
    {0, 20, -2, -2, false, false, false, false, false},
    {1, 14, -1, 0, true, false, false, false, false},
    {1, 12, 0, 1, false, true, true, false, false},
    {2, 8, 1, 2, true, true, true, true, false},
    {2, 0, 2, 2, true, true, true, true, true},
};

std::string SettingsText(const Levels& levels) {
  std::string text;
  char line[512];
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const Level& l = levels[i];
    auto flag = [](bool on) { return on ? "true" : "false"; };
    std::snprintf(line, sizeof(line), "\r\nAISettings_%s =\r\n{\r\n", kLevels[i]);
    text += line;
    std::snprintf(line, sizeof(line),
                  "\tiDancing = %d,\r\n\tiAttackDelay = %d,\r\n\tiTechSpeed = %d,\r\n"
                  "\tiHandicap = %d,\r\n",
                  l.dancing, l.attack_delay, l.tech_speed, l.handicap);
    text += line;
    std::snprintf(line, sizeof(line),
                  "\tbAlternativeStrategies = %s,\r\n\tbHarassing = %s,\r\n"
                  "\tbMultiBuildings = %s,\r\n\tbRelicUnits = %s,\r\n\tbDonations = %s,\r\n}\r\n",
                  flag(l.alternative_strategies), flag(l.harassing), flag(l.multi_buildings),
                  flag(l.relic_units), flag(l.donations));
    text += line;
  }
  return text;
}

// File names here may pass MAX_PATH, and may hold characters that no single-byte code page
// holds, which only the wide calls of the platform accept. The driver keeps them in UTF-8.
std::wstring Wide(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], size);
  return wide;
}

// True when the program's single-byte code page cannot hold the name: the single-byte calls
// would see it with "?" in it.
bool BeyondCodePage(const std::string& name) {
  const std::wstring wide = Wide(name);
  BOOL lost = FALSE;
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), static_cast<int>(wide.size()),
                      nullptr, 0, nullptr, &lost);
  return lost != FALSE;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  return test_files::WriteBytes(path, bytes, test_files::Names::kUtf8);
}

// The file's bytes, or "<missing>" when it cannot be read.
std::string ReadWholeFile(const std::string& path) {
  return test_files::BytesOrMissing(path, test_files::Names::kUtf8);
}

// ---------------------------------------------------------------------------------------------
// One run of the editor and the window messages that drive it.

class Failure {
 public:
  void Add(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (!messages_.empty()) messages_ += "\n";
    messages_ += "    ";
    messages_ += text;
  }
  bool Any() const { return !messages_.empty(); }
  const std::string& Text() const { return messages_; }

 private:
  std::string messages_;
};

std::string Printable(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out;
}

struct BoxSearch {
  DWORD process_id;
  HWND found;
};

BOOL CALLBACK FindErrorBox(HWND window, LPARAM lparam) {
  BoxSearch* search = reinterpret_cast<BoxSearch*>(lparam);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  char class_name[32] = "";
  char caption[32] = "";
  GetClassNameA(window, class_name, sizeof(class_name));
  GetWindowTextA(window, caption, sizeof(caption));
  if (owner == search->process_id && IsWindowVisible(window) &&
      std::strcmp(class_name, "#32770") == 0 && std::strcmp(caption, "Error") == 0) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

// Every case has this long; past it the watchdog stops the editor, so that a window that hangs
// (a loop, a deadlock, a modal box of its own) fails its case and the next case runs.
constexpr DWORD kCaseLimitMs = 120000;

class Watchdog {
 public:
  Watchdog() : done_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
  ~Watchdog() { CloseHandle(done_); }
  // Starts the clock of a case; stops the editor process when it runs out.
  void Start(HANDLE editor) {
    ResetEvent(done_);
    fired_ = false;
    editor_ = editor;
    thread_ = CreateThread(nullptr, 0, &Watchdog::Watch, this, 0, nullptr);
  }
  // Ends the case's clock; true when it ran out.
  bool Stop() {
    SetEvent(done_);
    if (thread_ != nullptr) {
      WaitForSingleObject(thread_, INFINITE);
      CloseHandle(thread_);
      thread_ = nullptr;
    }
    const bool fired = fired_;
    fired_ = false;
    return fired;
  }

 private:
  static DWORD WINAPI Watch(void* self) {
    Watchdog* dog = static_cast<Watchdog*>(self);
    if (WaitForSingleObject(dog->done_, kCaseLimitMs) == WAIT_TIMEOUT) {
      dog->fired_ = true;
      TerminateProcess(dog->editor_, 98);
    }
    return 0;
  }

  HANDLE done_;
  HANDLE thread_ = nullptr;
  HANDLE editor_ = nullptr;
  volatile bool fired_ = false;
};

Watchdog g_watchdog;

class Editor {
 public:
  Editor(Failure& failure, std::string game) : failure_(failure), game_(std::move(game)) {}
  ~Editor() {
    if (process_.hProcess != nullptr) {
      if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.hProcess, 99);
        WaitForSingleObject(process_.hProcess, 5000);
      }
      CloseHandle(process_.hProcess);
      CloseHandle(process_.hThread);
    }
  }

  std::string SettingsPath() const { return game_ + "\\Core\\AIConfig.ai"; }
  // Another file of the folder (relative to it, "Core\\AIConfig.ai.new"), to the byte.
  void ExpectFile(const std::string& relative, const std::string& expected, const char* what) {
    const std::string actual = ReadWholeFile(game_ + "\\" + relative);
    if (actual != expected) {
      failure_.Add("%s is not %s: %u bytes, expected %u", relative.c_str(), what,
                   static_cast<unsigned>(actual.size()), static_cast<unsigned>(expected.size()));
    }
  }
  std::string Settings() const { return ReadWholeFile(SettingsPath()); }
  void MakeSettingsWritable() {
    if (!SetFileAttributesW(Wide(SettingsPath()).c_str(), FILE_ATTRIBUTE_NORMAL)) {
      failure_.Add("cannot clear the read-only attribute of Core/AIConfig.ai");
    }
  }

  // Starts the program with another working directory than its own folder.
  bool Start(const std::string& program, const std::string& working_directory) {
    // Wine finds a program by a full name only up to MAX_PATH characters; by its bare name
    // from the driver's own working directory it finds any. The editor gets another one.
    const std::size_t backslash = program.rfind('\\');
    const std::wstring folder = Wide(program.substr(0, backslash));
    const std::wstring file_name = Wide(program.substr(backslash + 1));
    wchar_t driver_folder[MAX_PATH] = L"";
    GetCurrentDirectoryW(MAX_PATH, driver_folder);
    SetCurrentDirectoryW(folder.c_str());
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    std::wstring command_line = L"\"" + file_name + L"\"";
    const auto start = [&] {
      return CreateProcessW(file_name.c_str(), &command_line[0], nullptr, nullptr, FALSE, 0,
                            nullptr, Wide(working_directory).c_str(), &startup, &process_);
    };
    BOOL started = start();
    // Under load Wine may answer ERROR_INTERNAL_ERROR when the new process ended before it
    // reported its start, before any of the program's own code ran (seen once in ten runs on two
    // cores): that start is tried once more, and said so.
    if (!started && GetLastError() == ERROR_INTERNAL_ERROR) {
      fprintf(stderr, "note: the start of %s failed with error %lu, tried once more\n",
              program.c_str(), static_cast<unsigned long>(ERROR_INTERNAL_ERROR));
      Sleep(500);
      started = start();
    }
    SetCurrentDirectoryW(driver_folder);
    if (started) g_watchdog.Start(process_.hProcess);
    if (!started) {
      failure_.Add("cannot start %s (error %lu)", program.c_str(),
                   static_cast<unsigned long>(GetLastError()));
      return false;
    }
    for (DWORD waited = 0; waited < 30000; waited += 20) {
      window_ = FindOwnWindow();
      if (window_ != nullptr) return true;
      if (WaitForSingleObject(process_.hProcess, 20) == WAIT_OBJECT_0) break;
    }
    failure_.Add("no \"AI Control\" window of class DLGCLASS appeared");
    return false;
  }

  // Waits until start-up has shown the records: the load either passed or its box is open.
  void WaitUntilShown() { Sync(); }

  HWND Control(int id) const { return GetDlgItem(window_, id); }

  std::string Text(int id) const {
    char text[256] = "";
    SendMessageA(Control(id), WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text));
    return text;
  }
  int Position(int id) const {
    return static_cast<int>(SendMessageA(Control(id), TBM_GETPOS, 0, 0));
  }
  bool Checked(int id) const { return SendMessageA(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  int SelectedTab() const {
    return static_cast<int>(SendMessageA(Control(kTabs), TCM_GETCURSEL, 0, 0));
  }

  // Waits until the editor has handled everything sent so far: a message sent after them is
  // answered only then, or once a handler has opened a message box of its own.
  void Sync() {
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(window_, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &answer);
  }

  // Clicks a button. Sent without waiting for the answer, since the click may open a message
  // box; the sync then returns once the handler has finished or its box is open.
  void Click(int id) {
    SendNotifyMessageA(Control(id), BM_CLICK, 0, 0);
    Sync();
  }

  // Moves a slider as the user would: the repaint that follows makes it notify the window.
  // The label shows when the notification has arrived.
  void MoveSlider(int slider, int position, int label, const char* expected_label) {
    SendMessageA(Control(slider), TBM_SETPOS, TRUE, position);
    if (!WaitForText(label, expected_label)) {
      failure_.Add("slider %d at %d: label \"%s\", expected \"%s\"", slider, position,
                   Text(label).c_str(), expected_label);
    }
  }

  // Changes the tab from the keyboard, as a WM_NOTIFY cannot come from another process.
  void PressTabKey(WPARAM key) {
    SendMessageA(Control(kTabs), WM_KEYDOWN, key, 0);
    SendMessageA(Control(kTabs), WM_KEYUP, key, 0);
    Sync();
  }

  bool WaitForText(int id, const char* expected) {
    for (int i = 0; i < 250; ++i) {
      if (Text(id) == expected) return true;
      Sleep(20);
    }
    return false;
  }

  HWND ErrorBox() const {
    BoxSearch search = {process_.dwProcessId, nullptr};
    EnumWindows(FindErrorBox, reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  // Expects an "Error" box with this text, then presses its OK.
  void DismissErrorBox(const char* expected_text) {
    HWND box = nullptr;
    for (int i = 0; i < 500 && box == nullptr; ++i) {
      box = ErrorBox();
      if (box == nullptr) Sleep(20);
    }
    if (box == nullptr) {
      failure_.Add("no error box \"%s\"", Printable(expected_text).c_str());
      return;
    }
    char text[256] = "";
    // The box's message is its static text, id 0xFFFF.
    GetDlgItemTextA(box, 0xFFFF, text, sizeof(text));
    if (std::strcmp(text, expected_text) != 0) {
      failure_.Add("error box says \"%s\", expected \"%s\"", Printable(text).c_str(),
                   Printable(expected_text).c_str());
    }
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    for (int i = 0; i < 250 && IsWindow(box); ++i) Sleep(20);
    Sync();
  }

  // Expects no "Error" box: once the editor has handled everything sent so far, none comes up
  // within a second (a box can take that long to show under emulation).
  void ExpectNoErrorBox() {
    Sync();
    HWND box = nullptr;
    for (int i = 0; i < 50 && box == nullptr; ++i) {
      box = ErrorBox();
      if (box == nullptr) Sleep(20);
    }
    if (box != nullptr) {
      char text[256] = "";
      GetDlgItemTextA(box, 0xFFFF, text, sizeof(text));
      failure_.Add("unexpected error box \"%s\"", Printable(text).c_str());
      PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
  }

  HWND Window() const { return window_; }

  // Waits until this tab is selected.
  void ExpectTab(int tab) {
    for (int i = 0; i < 250 && SelectedTab() != tab; ++i) Sleep(20);
    if (SelectedTab() != tab) failure_.Add("tab %d selected, expected %d", SelectedTab(), tab);
  }

  void ExpectRunning() {
    if (WaitForSingleObject(process_.hProcess, 0) != WAIT_TIMEOUT) failure_.Add("the editor ended");
  }

  void ExpectExit(DWORD expected_status) {
    if (WaitForSingleObject(process_.hProcess, 15000) != WAIT_OBJECT_0) {
      failure_.Add("the editor did not end");
      return;
    }
    DWORD status = 0;
    GetExitCodeProcess(process_.hProcess, &status);
    if (status != expected_status) {
      failure_.Add("exit status %lu, expected %lu", static_cast<unsigned long>(status),
                   static_cast<unsigned long>(expected_status));
    }
  }

  // The controls show this level: tab, slider positions, labels and check boxes.
  void ExpectShows(int tab, const Level& l, const char* dancing, const char* tech_speed,
                   const char* handicap) {
    if (SelectedTab() != tab) failure_.Add("tab %d selected, expected %d", SelectedTab(), tab);
    for (int slider = 0; slider < wording::kSliderCount; ++slider) {
      ExpectPosition(kSliderControls[slider].slider,
                     PositionOf(wording::kSliders[slider], SliderValue(l, slider)));
    }
    const wording::Slider& delay = wording::kSliders[wording::kAttackDelaySlider];
    ExpectText(kDancingLabel, dancing);
    ExpectText(kAttackDelayLabel, LabelAt(delay, PositionOf(delay, l.attack_delay)).c_str());
    ExpectText(kTechSpeedLabel, tech_speed);
    ExpectText(kHandicapLabel, handicap);
    ExpectChecked(kAlternativeStrategies, l.alternative_strategies);
    ExpectChecked(kHarassing, l.harassing);
    ExpectChecked(kMultiBuildings, l.multi_buildings);
    ExpectChecked(kRelicUnits, l.relic_units);
    ExpectChecked(kDonations, l.donations);
  }

  void ExpectPosition(int id, int expected) {
    if (Position(id) != expected) {
      failure_.Add("slider %d at %d, expected %d", id, Position(id), expected);
    }
  }
  void ExpectText(int id, const char* expected) {
    if (!WaitForText(id, expected)) {
      failure_.Add("control %d reads \"%s\", expected \"%s\"", id, Text(id).c_str(), expected);
    }
  }
  void ExpectChecked(int id, bool expected) {
    if (Checked(id) != expected) {
      failure_.Add("box %d %s, expected %s", id, Checked(id) ? "ticked" : "clear",
                   expected ? "ticked" : "clear");
    }
  }
  void ExpectSettings(const std::string& expected, const char* what) {
    const std::string actual = Settings();
    if (actual != expected) {
      failure_.Add("Core/AIConfig.ai is not %s: %u bytes, expected %u", what,
                   static_cast<unsigned>(actual.size()), static_cast<unsigned>(expected.size()));
    }
  }

 private:
  HWND FindOwnWindow() const {
    HWND window = FindWindowA("DLGCLASS", "AI Control");
    DWORD owner = 0;
    if (window != nullptr) GetWindowThreadProcessId(window, &owner);
    return owner == process_.dwProcessId ? window : nullptr;
  }

  Failure& failure_;
  std::string game_;
  PROCESS_INFORMATION process_ = {};
  HWND window_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// The cases.

// What the game folder holds when the editor starts.
enum class Fixture {
  kUserFile,       // Core/AIConfig.ai with kUserLevels, as the editor writes it
  kNoUserFile,     // Core/AIConfig.ai missing
  kOddDelayFile,   // kUserLevels with an odd attack delay on "Hard"
  kReadOnlyFile,   // kUserLevels, the file marked read-only
  kForeignLayout,  // kUserLevels in another section order with bare line feeds
  kUnpackedKit,    // the kit's archive unpacked: no Core/AIConfig.ai, kUserLevels as its .new
};

struct Case {
  const char* name;
  Fixture fixture;
  bool long_folder;  // the program's full path is longer than 256 characters
  void (*run)(Editor& editor);
  // A folder below the case's own that holds the game, named in UTF-8 in a script that the
  // code page cannot hold (the case fails when it can: it would show nothing).
  const char* game_folder = nullptr;
};

Levels With(Levels levels, int level, void (*change)(Level&)) {
  change(levels[level]);
  return levels;
}

const std::string kUserText = SettingsText(kUserLevels);
const std::string kDefaultText = SettingsText(kDefaultLevels);

// The "Hard" level of kUserLevels as the window shows it.
void ExpectUserHard(Editor& e) {
  e.ExpectShows(kHard, kUserLevels[kHard], "Godlike", "Fast", "Allies Minor");
}

void StartsOnHardFromAnotherFolder(Editor& e) {
  // Every case starts the editor from a folder with a decoy Core/AIConfig.ai; this one looks
  // at nothing else.
  e.ExpectNoErrorBox();
  ExpectUserHard(e);
  e.Click(kCancel);
  e.ExpectExit(1);
  e.ExpectSettings(kUserText, "unchanged");
}

void ApplyWritesTheLoadedValues(Editor& e) {
  e.ExpectNoErrorBox();
  e.Click(kApply);
  e.ExpectNoErrorBox();
  e.ExpectSettings(kUserText, "the loaded values in the editor's own layout");
  e.ExpectRunning();
  e.Click(kCancel);
  e.ExpectExit(1);
}

void MissingFileShowsConstructedHard(Editor& e) {
  e.DismissErrorBox(kLoadOpenError);
  e.ExpectShows(kHard, Level{0, 0, 0, 0, false, false, false, false, false}, "Off", "Average",
                "Off");
  e.Click(kCancel);
  e.ExpectExit(1);
  e.ExpectSettings("<missing>", "still missing");
}

// The window started where the kit was unpacked: the kit's settings are shipped under the name
// install gives them beside a player's, so the window finds none and says "File error!" at once,
// before a player changes anything. What it saves then is a file of its own; the kit's settings,
// which install puts into the game folder, stay as shipped.
void UnpackedKitSaysFileErrorAtOnce(Editor& e) {
  e.DismissErrorBox(kLoadOpenError);
  e.ExpectShows(kHard, Level{0, 0, 0, 0, false, false, false, false, false}, "Off", "Average",
                "Off");
  e.MoveSlider(kDancing, 2, kDancingLabel, "Godlike");
  e.Click(kOk);
  e.ExpectNoErrorBox();
  e.ExpectExit(1);
  e.ExpectFile("Core\\AIConfig.ai.new", kUserText, "the kit's settings as shipped");
  Levels zeros = kUserLevels;
  for (Level& level : zeros) level = Level{0, 0, 0, 0, false, false, false, false, false};
  e.ExpectSettings(SettingsText(With(zeros, kHard, [](Level& l) { l.dancing = 2; })),
                   "the window's own file, of zeros and the one edit");
}

void TabChangeShowsOtherRecordAndWritesNothing(Editor& e) {
  // An edit first: a save at the tab change would then change the file.
  e.Click(kRelicUnits);
  e.PressTabKey(VK_RIGHT);
  e.ExpectShows(kHarder, kUserLevels[kHarder], "Standard", "Very Fast", "Allies Major");
  e.ExpectSettings(kUserText, "unchanged after a tab change");
  e.PressTabKey(VK_LEFT);
  e.PressTabKey(VK_LEFT);
  e.PressTabKey(VK_LEFT);
  e.ExpectShows(kEasy, kUserLevels[kEasy], "Off", "Very Slow", "Opponents Major");
  e.PressTabKey(VK_RIGHT);
  e.PressTabKey(VK_RIGHT);
  e.ExpectChecked(kRelicUnits, true);  // the edit stayed in its record; now undone
  e.Click(kRelicUnits);
  ExpectUserHard(e);
  // Showing a tab copies the record into the controls and nothing back into another record.
  e.Click(kApply);
  e.ExpectSettings(kUserText, "the loaded values after visiting every tab");
  e.Click(kCancel);
  e.ExpectExit(1);
}

void EditLandsInItsOwnSectionOnly(Editor& e) {
  e.PressTabKey(VK_RIGHT);
  e.PressTabKey(VK_RIGHT);  // "Insane"
  e.MoveSlider(kAttackDelay, 3, kAttackDelayLabel, "6 minutes");
  e.MoveSlider(kTechSpeed, -1, kTechSpeedLabel, "Slow");
  e.Click(kDonations);
  e.Click(kHarassing);
  e.PressTabKey(VK_LEFT);  // "Harder" keeps its own values
  e.ExpectShows(kHarder, kUserLevels[kHarder], "Standard", "Very Fast", "Allies Major");
  e.Click(kApply);
  e.ExpectSettings(SettingsText(With(kUserLevels, kInsane,
                                     [](Level& l) {
                                       l.attack_delay = 6;
                                       l.tech_speed = -1;
                                       l.donations = false;
                                       l.harassing = true;
                                     })),
                   "the loaded values with the edits in the \"Insane\" section");
  e.Click(kCancel);
  e.ExpectExit(1);
}

void OddAttackDelayBecomesEven(Editor& e) {
  // "Hard" holds 5 minutes: shown at position 2, stored as 4.
  e.ExpectPosition(kAttackDelay, 2);
  e.ExpectText(kAttackDelayLabel, "4 minutes");
  e.Click(kApply);
  e.ExpectSettings(SettingsText(With(kUserLevels, kHard, [](Level& l) { l.attack_delay = 4; })),
                   "the loaded values with 4 minutes on \"Hard\"");
  e.Click(kCancel);
  e.ExpectExit(1);
}

// Every slider through each position of its range from end to end, then one step back from its
// highest end, each label as the sliders' table words it; the save holds the last positions.
void LabelsFollowTheirTables(Editor& e) {
  Level last = kUserLevels[kHard];
  for (int slider = 0; slider < wording::kSliderCount; ++slider) {
    const wording::Slider& row = wording::kSliders[slider];
    const SliderControls& controls = kSliderControls[slider];
    for (int position = row.range.minimum; position <= row.range.maximum; ++position) {
      e.MoveSlider(controls.slider, position, controls.label, LabelAt(row, position).c_str());
    }
    const int back = row.range.maximum - 1;
    e.MoveSlider(controls.slider, back, controls.label, LabelAt(row, back).c_str());
    SliderValue(last, slider) = back * row.step;
  }
  Levels saved = kUserLevels;
  saved[kHard] = last;
  e.Click(kApply);
  e.ExpectSettings(SettingsText(saved),
                   "the loaded values with the last slider positions on \"Hard\"");
  e.Click(kCancel);
  e.ExpectExit(1);
}

void ResetThenCancelKeepsTheFile(Editor& e) {
  e.Click(kReset);
  e.ExpectNoErrorBox();
  e.ExpectShows(kHard, kDefaultLevels[kHard], "Standard", "Average", "Opponents Minor");
  e.Click(kCancel);
  e.ExpectExit(1);
  e.ExpectSettings(kUserText, "unchanged");
}

void ResetThenApplyWritesTheDefaults(Editor& e) {
  e.Click(kReset);
  e.Click(kApply);
  e.ExpectSettings(kDefaultText, "the defaults");
  e.Click(kCancel);
  e.ExpectExit(1);
}

void OkSavesAndEnds(Editor& e) {
  e.Click(kRelicUnits);
  e.Click(kOk);
  e.ExpectExit(1);
  e.ExpectSettings(SettingsText(With(kUserLevels, kHard, [](Level& l) { l.relic_units = true; })),
                   "the loaded values with the edit");
}

void CancelEndsWithoutSaving(Editor& e) {
  e.Click(kRelicUnits);
  e.MoveSlider(kDancing, 0, kDancingLabel, "Off");
  e.Click(kCancel);
  e.ExpectExit(1);
  e.ExpectSettings(kUserText, "unchanged");
}

void ClosingEndsWithoutSaving(Editor& e) {
  e.Click(kRelicUnits);
  e.MoveSlider(kDancing, 0, kDancingLabel, "Off");
  PostMessageA(e.Window(), WM_SYSCOMMAND, SC_CLOSE, 0);
  e.ExpectExit(1);
  e.ExpectSettings(kUserText, "unchanged");
}

void ReadOnlyFileOnApply(Editor& e) {
  e.Click(kRelicUnits);
  e.Click(kApply);
  e.DismissErrorBox(kSaveError);
  e.ExpectRunning();
  e.ExpectChecked(kRelicUnits, true);
  e.ExpectSettings(kUserText, "unchanged");
  e.Click(kCancel);
  e.ExpectExit(1);
}

// OK whose save fails keeps the window with the edits; once the file may be written, OK again
// saves them and ends.
void ReadOnlyFileOnOkKeepsTheEdits(Editor& e) {
  e.Click(kRelicUnits);
  e.MoveSlider(kDancing, 0, kDancingLabel, "Off");
  e.Click(kOk);
  e.DismissErrorBox(kSaveError);
  e.Sync();
  e.ExpectRunning();
  e.ExpectShows(kHard,
                With(kUserLevels, kHard,
                     [](Level& l) {
                       l.relic_units = true;
                       l.dancing = 0;
                     })[kHard],
                "Off", "Fast", "Allies Minor");
  e.ExpectSettings(kUserText, "unchanged");
  e.MakeSettingsWritable();
  e.Click(kOk);
  e.ExpectNoErrorBox();
  e.ExpectExit(1);
  e.ExpectSettings(SettingsText(With(kUserLevels, kHard,
                                     [](Level& l) {
                                       l.relic_units = true;
                                       l.dancing = 0;
                                     })),
                   "the loaded values with the edits");
}

// Cancel after a failed OK ends as ever, without saving.
void ReadOnlyFileOnOkThenCancel(Editor& e) {
  e.Click(kRelicUnits);
  e.Click(kOk);
  e.DismissErrorBox(kSaveError);
  e.Sync();
  e.ExpectRunning();
  e.ExpectChecked(kRelicUnits, true);
  e.Click(kCancel);
  e.ExpectExit(1);
  e.ExpectSettings(kUserText, "unchanged");
}

void EnterAndEscapeDoNothing(Editor& e) {
  // An edit first: were a key to act as OK, its save would change the file.
  e.Click(kRelicUnits);
  for (HWND target : {e.Window(), e.Control(kOk), e.Control(kCancel), e.Control(kTabs)}) {
    for (WPARAM key : {VK_RETURN, VK_ESCAPE}) {
      PostMessageA(target, WM_KEYDOWN, key, 1);
      PostMessageA(target, WM_CHAR, key, 1);
      PostMessageA(target, WM_KEYUP, key, 0xC0000001);
    }
  }
  // The thread's posted messages are handled in order: once this last key has moved the tab to
  // "Harder", the editor has handled every key before it.
  PostMessageA(e.Control(kTabs), WM_KEYDOWN, VK_RIGHT, 1);
  PostMessageA(e.Control(kTabs), WM_KEYUP, VK_RIGHT, 0xC0000001);
  e.ExpectTab(kHarder);
  e.Sync();
  e.ExpectRunning();
  e.ExpectNoErrorBox();
  e.ExpectSettings(kUserText, "unchanged");
  e.Click(kCancel);
  e.ExpectExit(1);
}

void LongProgramPathReadsItsOwnFolder(Editor& e) {
  // The folder lies deeper than 256 characters; cut short, its name would be its parent's.
  StartsOnHardFromAnotherFolder(e);
}

void ResetAndTabChangeWhileStartUpBoxIsOpen(Editor& e) {
  // No record has been handed to the window yet: nothing may change on screen.
  e.Click(kReset);
  e.PressTabKey(VK_RIGHT);
  e.ExpectRunning();
  e.ExpectText(kDancingLabel, "Godlike");
  e.ExpectText(kAttackDelayLabel, "Off");
  e.ExpectPosition(kDancing, 2);
  e.ExpectChecked(kDonations, true);
  e.DismissErrorBox(kLoadOpenError);
  // Start-up then shows the tab now selected with what Reset read into the records.
  e.ExpectShows(kHarder, kDefaultLevels[kHarder], "Godlike", "Fast", "Opponents Major");
  e.Click(kCancel);
  e.ExpectExit(1);
  e.ExpectSettings("<missing>", "still missing");
}

const Case kCases[] = {
    {"starts_on_hard_from_another_folder", Fixture::kUserFile, false,
     StartsOnHardFromAnotherFolder},
    {"apply_writes_the_loaded_values", Fixture::kForeignLayout, false, ApplyWritesTheLoadedValues},
    {"missing_file_shows_constructed_hard", Fixture::kNoUserFile, false,
     MissingFileShowsConstructedHard},
    {"unpacked_kit_says_file_error_at_once", Fixture::kUnpackedKit, false,
     UnpackedKitSaysFileErrorAtOnce},
    {"tab_change_writes_nothing", Fixture::kUserFile, false,
     TabChangeShowsOtherRecordAndWritesNothing},
    {"edit_lands_in_its_own_section", Fixture::kUserFile, false, EditLandsInItsOwnSectionOnly},
    {"odd_attack_delay_becomes_even", Fixture::kOddDelayFile, false, OddAttackDelayBecomesEven},
    {"labels_follow_their_tables", Fixture::kUserFile, false, LabelsFollowTheirTables},
    {"reset_then_cancel", Fixture::kUserFile, false, ResetThenCancelKeepsTheFile},
    {"reset_then_apply", Fixture::kUserFile, false, ResetThenApplyWritesTheDefaults},
    {"ok_saves_and_ends", Fixture::kUserFile, false, OkSavesAndEnds},
    {"cancel_ends_without_saving", Fixture::kUserFile, false, CancelEndsWithoutSaving},
    {"closing_ends_without_saving", Fixture::kUserFile, false, ClosingEndsWithoutSaving},
    {"read_only_file_on_apply", Fixture::kReadOnlyFile, false, ReadOnlyFileOnApply},
    {"read_only_file_on_ok_keeps_the_edits", Fixture::kReadOnlyFile, false,
     ReadOnlyFileOnOkKeepsTheEdits},
    {"read_only_file_on_ok_then_cancel", Fixture::kReadOnlyFile, false, ReadOnlyFileOnOkThenCancel},
    {"enter_and_escape_do_nothing", Fixture::kUserFile, false, EnterAndEscapeDoNothing},
    {"long_program_path", Fixture::kUserFile, true, LongProgramPathReadsItsOwnFolder},
    {"reset_and_tab_change_while_start_up_box_is_open", Fixture::kNoUserFile, false,
     ResetAndTabChangeWhileStartUpBoxIsOpen},
    // Games installed under folder names that the single-byte code page cannot hold.
    {"cyrillic_folder_starts_on_hard", Fixture::kUserFile, false, StartsOnHardFromAnotherFolder,
     "Игры Ольги"},
    {"cyrillic_folder_apply", Fixture::kForeignLayout, false, ApplyWritesTheLoadedValues,
     "Игры Ольги"},
    {"cyrillic_folder_ok", Fixture::kUserFile, false, OkSavesAndEnds, "Игры Ольги"},
    {"chinese_folder_starts_on_hard", Fixture::kUserFile, false, StartsOnHardFromAnotherFolder,
     "游戏 设置"},
    {"chinese_folder_apply", Fixture::kForeignLayout, false, ApplyWritesTheLoadedValues,
     "游戏 设置"},
    {"chinese_folder_ok", Fixture::kUserFile, false, OkSavesAndEnds, "游戏 设置"},
    {"greek_folder_starts_on_hard", Fixture::kUserFile, false, StartsOnHardFromAnotherFolder,
     "Παιχνίδια"},
};

// ---------------------------------------------------------------------------------------------
// Scratch folders.

std::string WindowsPath(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  while (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

constexpr std::size_t kLongFolderLength = 256;

bool MakeFolder(const std::string& path) {
  return CreateDirectoryW(Wide(path).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

// A game folder for the case below scratch: the program, Core/AIDefaultConfig.ai and the
// case's Core/AIConfig.ai. Returns the folder, or an empty string when it cannot be made.
std::string LayOutGame(const std::string& scratch, const Case& c, const std::string& editor) {
  std::string game = scratch + "\\" + c.name;
  if (!MakeFolder(game)) return "";
  if (c.game_folder != nullptr) {
    game += "\\" + std::string(c.game_folder);
    if (!MakeFolder(game)) return "";
  }
  if (c.long_folder) {
    // Deeper folders until the folder's own name is 256 characters long: cut short to 255, the
    // program's full name would point into its parent.
    while (game.size() < kLongFolderLength) {
      const std::size_t room = kLongFolderLength - game.size() - 1;
      game += "\\" + std::string(room > 60 ? 60 : room, 'd');
      if (!MakeFolder(game)) return "";
    }
  }
  const std::string core = game + "\\Core";
  const std::string settings = core + "\\AIConfig.ai";
  SetFileAttributesW(Wide(settings).c_str(), FILE_ATTRIBUTE_NORMAL);  // from an earlier run
  DeleteFileW(Wide(settings).c_str());
  if (!MakeFolder(core) ||
      !CopyFileW(Wide(editor).c_str(), Wide(game + "\\aiconfig_editor.exe").c_str(), FALSE) ||
      !WriteWholeFile(core + "\\AIDefaultConfig.ai", kDefaultText)) {
    return "";
  }
  switch (c.fixture) {
    case Fixture::kUserFile:
    case Fixture::kReadOnlyFile:
      if (!WriteWholeFile(settings, kUserText)) return "";
      break;
    case Fixture::kNoUserFile:
      break;
    case Fixture::kUnpackedKit:
      if (!WriteWholeFile(core + "\\AIConfig.ai.new", kUserText)) return "";
      break;
    case Fixture::kOddDelayFile:
      if (!WriteWholeFile(settings, SettingsText(With(kUserLevels, kHard,
                                                      [](Level& l) { l.attack_delay = 5; })))) {
        return "";
      }
      break;
    case Fixture::kForeignLayout: {
      // Sections in another order, bare line feeds, blanks of its own; same values. "Hard"
      // stays before "Harder", whose header would otherwise match it first.
      std::string text;
      for (int level : {kStandard, kEasy, kInsane, kHard, kHarder}) {
        std::string section = SettingsText(Levels{kUserLevels[level]});
        section.replace(section.find("AISettings_Easy"), 15,
                        std::string("AISettings_") + kLevels[level]);
        std::string bare;
        for (char ch : section) {
          if (ch != '\r') bare += ch;
        }
        text += bare + "   \n";
      }
      if (!WriteWholeFile(settings, text)) return "";
      break;
    }
  }
  if (c.fixture == Fixture::kReadOnlyFile &&
      !SetFileAttributesW(Wide(settings).c_str(), FILE_ATTRIBUTE_READONLY)) {
    return "";
  }
  return game;
}

bool Selected(const Case& c, int argc, char** argv) {
  if (argc <= 3) return true;
  for (int i = 3; i < argc; ++i) {
    if (std::strstr(c.name, argv[i]) != nullptr) return true;
  }
  return false;
}

}  // namespace

// `aiconfig show --json` of a game folder: the program's standard output, parsed.
nlohmann::json RunShowJson(const std::string& aiconfig, const std::string& game) {
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return nlohmann::json();
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write_end;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  std::wstring command = L"\"" + Wide(aiconfig) + L"\" show --json \"" + Wide(game) + L"\"";
  PROCESS_INFORMATION process = {};
  const BOOL started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process);
  CloseHandle(write_end);
  std::string output;
  if (started) {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(read_end, buffer, sizeof(buffer), &got, nullptr) && got > 0) {
      output.append(buffer, got);
    }
    WaitForSingleObject(process.hProcess, 30000);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  CloseHandle(read_end);
  return nlohmann::json::parse(output, nullptr, false);
}

// A value beyond a slider is stored when the tab is shown, but the slider shows its nearest end
// and its repaint stores that: the window ends up showing, and holding, the slider's value.
void CompareTab(Editor& e, const nlohmann::json& level) {
  for (int slider = 0; slider < wording::kSliderCount; ++slider) {
    const wording::Slider& row = wording::kSliders[slider];
    const int position =
        PositionOf(row, static_cast<std::int32_t>(level[kSettingsKeys[row.key]].get<long long>()));
    e.ExpectPosition(kSliderControls[slider].slider, position);
    e.ExpectText(kSliderControls[slider].label, LabelAt(row, position).c_str());
  }
  e.ExpectChecked(kAlternativeStrategies, level["bAlternativeStrategies"].get<bool>());
  e.ExpectChecked(kHarassing, level["bHarassing"].get<bool>());
  e.ExpectChecked(kMultiBuildings, level["bMultiBuildings"].get<bool>());
  e.ExpectChecked(kRelicUnits, level["bRelicUnits"].get<bool>());
  e.ExpectChecked(kDonations, level["bDonations"].get<bool>());
}

int CompareShow(int argc, char** argv) {
  const std::string aiconfig = WindowsPath(argv[2]);
  const std::string editor = WindowsPath(argv[3]);
  const std::string scratch = WindowsPath(argv[4]);
  int passed = 0, failed = 0;
  for (int i = 5; i < argc; ++i) {
    const std::string file = WindowsPath(argv[i]);
    const std::string game = scratch + "\\show" + std::to_string(i);
    Failure failure;
    if (!MakeFolder(scratch) || !MakeFolder(game) || !MakeFolder(game + "\\Core") ||
        !CopyFileW(Wide(editor).c_str(), Wide(game + "\\aiconfig_editor.exe").c_str(), FALSE) ||
        !CopyFileW(Wide(file).c_str(), Wide(game + "\\Core\\AIConfig.ai").c_str(), FALSE) ||
        !WriteWholeFile(game + "\\Core\\AIDefaultConfig.ai", kDefaultText)) {
      failure.Add("cannot lay out %s", game.c_str());
    }
    const nlohmann::json shown = RunShowJson(aiconfig, game);
    if (!failure.Any() && (shown.is_discarded() || !shown.contains("levels"))) {
      failure.Add("aiconfig show --json gave no JSON object");
    }
    if (!failure.Any()) {
      Editor e(failure, game);
      if (e.Start(game + "\\aiconfig_editor.exe", game)) {
        e.WaitUntilShown();
        if (!shown["complete"].get<bool>()) {
          e.DismissErrorBox(kLoadSyntaxError);
        } else {
          e.ExpectNoErrorBox();
        }
        e.PressTabKey(VK_LEFT);
        e.PressTabKey(VK_LEFT);
        for (int tab = 0; tab < 5; ++tab) {
          if (e.SelectedTab() != tab) failure.Add("tab %d is not selected", tab);
          CompareTab(e, shown["levels"][static_cast<std::size_t>(tab)]);
          e.PressTabKey(VK_RIGHT);
        }
        e.Click(kCancel);
      }
    }
    if (failure.Any()) {
      ++failed;
      std::printf("FAIL %s\n%s\n", file.c_str(), failure.Text().c_str());
    } else {
      ++passed;
      std::printf("PASS %s\n", file.c_str());
    }
  }
  if (passed + failed == 0) {
    std::printf("FAIL no case ran\n");
    ++failed;
  }
  std::printf("%d passed, %d failed, 0 skipped\n", passed, failed);
  return failed == 0 && passed > 0 ? 0 : 1;
}

int main(int argc, char** argv) {
  if (argc >= 6 && std::strcmp(argv[1], "--compare-show") == 0) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    return CompareShow(argc, argv);
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: window_driver EDITOR_EXE SCRATCH_DIR [NAME_PART ...]\n");
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  const std::string editor = WindowsPath(argv[1]);
  const std::string scratch = WindowsPath(argv[2]);

  // The editor is started from here, where a decoy Core/AIConfig.ai would give it other values.
  const std::string elsewhere = scratch + "\\elsewhere";
  Levels decoy = kUserLevels;
  for (Level& level : decoy) level = kDefaultLevels[kEasy];
  if (!MakeFolder(scratch) || !MakeFolder(elsewhere) || !MakeFolder(elsewhere + "\\Core") ||
      !WriteWholeFile(elsewhere + "\\Core\\AIConfig.ai", SettingsText(decoy))) {
    std::fprintf(stderr, "window_driver: cannot lay out %s\n", scratch.c_str());
    return 2;
  }

  int passed = 0;
  int failed = 0;
  // A name part that picks no case is a mistake of the caller (a renamed case), not a pass.
  for (int i = 3; i < argc; ++i) {
    bool picks = false;
    for (const Case& c : kCases) picks = picks || std::strstr(c.name, argv[i]) != nullptr;
    if (!picks) {
      ++failed;
      std::printf("FAIL %s (no case is named so)\n", argv[i]);
    }
  }
  for (const Case& c : kCases) {
    if (!Selected(c, argc, argv)) continue;
    const DWORD started = GetTickCount();
    Failure failure;
    const std::string game = LayOutGame(scratch, c, editor);
    if (game.empty()) {
      failure.Add("cannot lay out the game folder below %s", scratch.c_str());
    } else if (c.game_folder != nullptr && !BeyondCodePage(c.game_folder)) {
      failure.Add(
          "code page %u holds the folder name, so the case shows nothing (LANG=C.UTF-8 "
          "gives 1252)",
          GetACP());
    } else {
      Editor e(failure, game);
      if (e.Start(game + "\\aiconfig_editor.exe", elsewhere)) {
        e.WaitUntilShown();
        c.run(e);
      }
      if (g_watchdog.Stop()) {
        failure.Add("the case ran past its limit of %lu s: the editor was stopped",
                    static_cast<unsigned long>(kCaseLimitMs / 1000));
      }
    }
    const unsigned long took = static_cast<unsigned long>(GetTickCount() - started);
    if (failure.Any()) {
      ++failed;
      std::printf("FAIL %s (%lu ms)\n%s\n", c.name, took, failure.Text().c_str());
    } else {
      ++passed;
      std::printf("PASS %s (%lu ms)\n", c.name, took);
    }
  }
  if (passed + failed == 0) {
    std::printf("FAIL no case ran\n");
    ++failed;
  }
  std::printf("%d passed, %d failed, 0 skipped\n", passed, failed);
  return failed == 0 && passed > 0 ? 0 : 1;
}
