/*
 * Runs the AI Control window: it creates the dialog, routes its messages to the window object and
 * keeps the selected level's record in step with the controls. WindowProc finds the object in a
 * global registry, and HandleMessage passes commands and notifications to handlers that read a
 * control and call a setter. The setters write the record at once, and those of the sliders their
 * label too. ShowSelected goes the other way, from record to controls, after a tab change or a
 * reset. A tab's index is also its record's index, so records must be added in tab order.
 */
#include "ai_control_window.h"

#include <commctrl.h>

#include "settings_wording.h"

namespace {

constexpr char kClassName[] = "DLGCLASS";
// Apply and OK save to this file; Reset loads from the one below it.
constexpr char kSettingsFile[] = "Core/AIConfig.ai";
constexpr char kDefaultsFile[] = "Core/AIDefaultConfig.ai";

// Made by static initialisation before the main routine; released at process exit.
std::vector<AIControlWindow*> g_window_registry;

constexpr int kInitialTab = 2;  // "Hard"

// A value without a text is stored all the same; the label keeps the text it had.
void SetLabelText(HWND label, const char* text) {
  if (text != nullptr) SetWindowTextA(label, text);
}

void SetUpSlider(HWND slider, wording::SliderRange slider_range, int position) {
  // The range travels as two 16-bit two's-complement halves, so -2 is 0xFFFE.
  const LPARAM range =
      MAKELPARAM(static_cast<WORD>(slider_range.minimum), static_cast<WORD>(slider_range.maximum));
  SendMessageA(slider, TBM_SETRANGE, TRUE, range);
  SendMessageA(slider, TBM_SETPAGESIZE, 0, 1);
  // The range has to be set before this, because a trackbar clamps a position to the range it has
  // at that moment.
  SendMessageA(slider, TBM_SETPOS, TRUE, position);
}

int SliderPosition(HWND slider) { return static_cast<int>(SendMessageA(slider, TBM_GETPOS, 0, 0)); }

void ShowPosition(HWND slider, int position) { SendMessageA(slider, TBM_SETPOS, TRUE, position); }

void ShowTick(HWND box, std::uint8_t flag) {
  SendMessageA(box, BM_SETCHECK, flag != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
}

}  // namespace

std::size_t WindowRegistry::Count() { return g_window_registry.size(); }

// The index is not checked; it must be below Count().
AIControlWindow* WindowRegistry::At(std::size_t index) { return g_window_registry[index]; }

void WindowRegistry::Append(AIControlWindow* window) { g_window_registry.push_back(window); }

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // The count is read on every step: a handler may run nested inside another one.
  for (std::size_t i = 0; i < WindowRegistry::Count(); ++i) {
    AIControlWindow* object = WindowRegistry::At(i);
    // The registry is not touched again after the handler is entered, so a nested call that
    // appends a window and moves the vector's storage does no harm here.
    if (object->window() == window) return object->HandleMessage(window, message, wparam, lparam);
  }
  // The window's creation messages arrive before Create has listed the object.
  return DefWindowProcA(window, message, wparam, lparam);
}

AIControlWindow::AIControlWindow()
    : window_(nullptr),
      tabs_(nullptr),
      dancing_slider_(nullptr),
      attack_delay_slider_(nullptr),
      tech_speed_slider_(nullptr),
      handicap_slider_(nullptr),
      dancing_label_(nullptr),
      attack_delay_label_(nullptr),
      tech_speed_label_(nullptr),
      handicap_label_(nullptr),
      harassing_box_(nullptr),
      alternative_strategies_box_(nullptr),
      multi_buildings_box_(nullptr),
      relic_units_box_(nullptr),
      donations_box_(nullptr),
      selected_index_(0) {
  // Registers the trackbar and tab control classes. A dialog template that holds such controls
  // cannot be created without them, so this has to come before Create.
  InitCommonControls();
}

AIControlWindow::~AIControlWindow() = default;

bool AIControlWindow::Create(HINSTANCE instance) {
  WNDCLASSEXA window_class = {};
  window_class.cbSize = sizeof(window_class);
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = WindowProc;
  window_class.cbClsExtra = 0;
  // The dialog manager keeps its own data in these extra bytes; a class of one's own used for a
  // dialog must reserve them.
  window_class.cbWndExtra = DLGWINDOWEXTRA;
  window_class.hInstance = instance;
  window_class.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // A system colour stands in for a brush as its index plus one, so that index 0 is not taken for
  // "no brush".
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  window_class.lpszMenuName = nullptr;
  window_class.lpszClassName = kClassName;
  window_class.hIconSm = LoadIconA(nullptr, IDI_APPLICATION);
  // Fails without a message box, unlike the creation below. The class name can be registered once,
  // so a second Create in the same process ends here too.
  if (RegisterClassExA(&window_class) == 0) return false;

  // No dialog procedure: every message of the window goes to the class's WindowProc.
  window_ =
      CreateDialogParamA(instance, MAKEINTRESOURCEA(kAIControlTemplateId), nullptr, nullptr, 0);
  if (window_ == nullptr) {
    MessageBoxA(nullptr, "Couldn't create window!", "Error", MB_OK);
    return false;
  }
  // From here on messages reach HandleMessage, including those sent while the controls are set up
  // below. WindowProc uses the listed pointer for each later message, so the object must outlive
  // the message handling.
  WindowRegistry::Append(this);

  tabs_ = GetDlgItem(window_, control_id::kTabs);
  for (int i = 0; i < wording::kLevelCount; ++i) {
    TCITEMA item = {};
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    // The structure wants a non-const pointer because it also serves for reading texts back;
    // inserting a tab does not write through it.
    item.pszText = const_cast<char*>(wording::kLevelNames[i]);
    item.iImage = -1;
    SendMessageA(tabs_, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
  }
  // Selecting a tab by message sends no TCN_SELCHANGE, so the index is set by hand on the next
  // line and no record is shown yet.
  SendMessageA(tabs_, TCM_SETCURSEL, kInitialTab, 0);
  selected_index_ = kInitialTab;

  // The labels keep their template texts until a setter writes them.
  dancing_slider_ = GetDlgItem(window_, control_id::kDancingSlider);
  dancing_label_ = GetDlgItem(window_, control_id::kDancingLabel);
  // The last argument is a starting position that stands until ShowSelected puts the record's
  // value there.
  SetUpSlider(dancing_slider_, wording::kSliders[wording::kDancingSlider].range, 2);
  attack_delay_slider_ = GetDlgItem(window_, control_id::kAttackDelaySlider);
  attack_delay_label_ = GetDlgItem(window_, control_id::kAttackDelayLabel);
  SetUpSlider(attack_delay_slider_, wording::kSliders[wording::kAttackDelaySlider].range, 0);
  tech_speed_slider_ = GetDlgItem(window_, control_id::kTechSpeedSlider);
  tech_speed_label_ = GetDlgItem(window_, control_id::kTechSpeedLabel);
  SetUpSlider(tech_speed_slider_, wording::kSliders[wording::kTechSpeedSlider].range, 0);
  handicap_slider_ = GetDlgItem(window_, control_id::kHandicapSlider);
  handicap_label_ = GetDlgItem(window_, control_id::kHandicapLabel);
  SetUpSlider(handicap_slider_, wording::kSliders[wording::kHandicapSlider].range, 0);

  harassing_box_ = GetDlgItem(window_, control_id::kHarassingBox);
  alternative_strategies_box_ = GetDlgItem(window_, control_id::kAlternativeStrategiesBox);
  multi_buildings_box_ = GetDlgItem(window_, control_id::kMultiBuildingsBox);
  relic_units_box_ = GetDlgItem(window_, control_id::kRelicUnitsBox);
  donations_box_ = GetDlgItem(window_, control_id::kDonationsBox);
  for (HWND box : {harassing_box_, alternative_strategies_box_, multi_buildings_box_,
                   relic_units_box_, donations_box_}) {
    // BM_SETCHECK sends no WM_COMMAND, so ticking the boxes here does not run their setters.
    SendMessageA(box, BM_SETCHECK, BST_CHECKED, 0);
  }
  return true;
}

// Keeps the pointer, so the record must live as long as the window uses it. Once the records are
// added, ShowSelected should run before messages are pumped: a slider notification stores whatever
// position the slider has, and until then that is Create's starting position, such as 2 for
// Dancing.
void AIControlWindow::AddSettings(AISettings* settings) { records_.push_back(settings); }

bool AIControlWindow::PumpMessage() {
  // No dialog keyboard handling: Tab, Enter and Escape go to the focused control as they are.
  MSG message;
  // GetMessageA gives 0 for WM_QUIT, which OK, Cancel and WM_DESTROY post; the caller's loop ends
  // on this false.
  if (GetMessageA(&message, nullptr, 0, 0) == 0) return false;
  TranslateMessage(&message);
  DispatchMessageA(&message);
  return true;
}

LRESULT AIControlWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      return 1;
    case WM_DESTROY:
      // Closing the window by its title bar arrives here, since DefWindowProcA answers WM_CLOSE by
      // destroying the window. This path saves nothing.
      PostQuitMessage(0);
      return 0;
    case WM_COMMAND:
      return HandleCommand(window, message, wparam, lparam);
    case WM_NOTIFY:
      return HandleNotify(window, message, wparam, lparam);
    default:
      return DefWindowProcA(window, message, wparam, lparam);
  }
}

// The low word of wparam is the control's id. The notification code in the high word is not
// examined, which suits the check boxes: their setters store the current state, so a repeated
// command changes nothing.
LRESULT AIControlWindow::HandleCommand(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // An automatic check box has already toggled itself when its command arrives.
  switch (LOWORD(wparam)) {
    case control_id::kApply:
      // The result is not needed, as the window stays open either way; OK below closes on success
      // alone.
      SaveSettingsFile(kSettingsFile);
      return 1;
    case control_id::kReset:
      LoadSettingsFile(kDefaultsFile);
      // Refreshes the controls of the current tab; another level's values appear when its tab is
      // chosen.
      ShowSelected();
      return 1;
    case control_id::kHarassingBox:
      SetHarassing(IsTicked(harassing_box_));
      return 1;
    case control_id::kMultiBuildingsBox:
      SetMultiBuildings(IsTicked(multi_buildings_box_));
      return 1;
    case control_id::kAlternativeStrategiesBox:
      SetAlternativeStrategies(IsTicked(alternative_strategies_box_));
      return 1;
    case control_id::kOk:
      // A failed save has told the player why; the window stays with the edits so that they
      // can retry or cancel, rather than lose them.
      if (SaveSettingsFile(kSettingsFile)) PostQuitMessage(0);
      return 1;
    case control_id::kCancel:
      // Unsaved edits stay in the records and are not written; what an earlier Apply saved
      // remains.
      PostQuitMessage(0);
      return 1;
    case control_id::kRelicUnitsBox:
      SetRelicUnits(IsTicked(relic_units_box_));
      return 1;
    case control_id::kDonationsBox:
      SetDonations(IsTicked(donations_box_));
      return 1;
    default:
      return DefWindowProcA(window, message, wparam, lparam);
  }
}

LRESULT AIControlWindow::HandleNotify(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Every notification of a slider, its drawing ones included, re-reads the position: that is
  // how a moved slider reaches the record.
  switch (LOWORD(wparam)) {
    case control_id::kDancingSlider:
      SetDancing(SliderPosition(dancing_slider_));
      return 1;
    case control_id::kAttackDelaySlider:
      SetAttackDelay(SliderPosition(attack_delay_slider_));
      return 1;
    case control_id::kHandicapSlider:
      SetHandicap(SliderPosition(handicap_slider_));
      return 1;
    case control_id::kTechSpeedSlider:
      SetTechSpeed(SliderPosition(tech_speed_slider_));
      return 1;
    default:
      break;
  }
  const NMHDR* header = reinterpret_cast<const NMHDR*>(lparam);
  // The tab control sends this after the new tab has become current, so ShowSelected can ask it
  // for the index.
  if (header != nullptr && header->code == static_cast<UINT>(TCN_SELCHANGE)) {
    ShowSelected();
    return 1;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

AISettings* AIControlWindow::Selected() const {
  // TCM_GETCURSEL gives -1 when no tab is selected, and a tab may have no record yet. Both cases
  // give null, which makes the setters do nothing.
  if (selected_index_ < 0 || static_cast<std::size_t>(selected_index_) >= records_.size()) {
    return nullptr;
  }
  return records_[selected_index_];
}

bool AIControlWindow::IsTicked(HWND box) const {
  // A box in the indeterminate state counts as not ticked.
  return SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void AIControlWindow::ShowSelected() {
  // The index must change before any setter runs. The setters write through Selected(), so with
  // the old index they would write to the level just left.
  selected_index_ = static_cast<int>(SendMessageA(tabs_, TCM_GETCURSEL, 0, 0));
  // While the start-up load's message box is open no record has been added yet; like the
  // setters, leave the controls as they are then.
  if (Selected() == nullptr) return;

  // Each setter runs before its control is set, so it rewrites the label; the attack delay goes
  // through the slider's position and so becomes even.
  const int dancing = Selected()->iDancing;
  SetDancing(dancing);
  // The setter stores a value outside the range as it is, but the slider clamps its position. A
  // record with 7 shows position 2, and the slider's next notification then stores 2 in the
  // record.
  ShowPosition(dancing_slider_, dancing);
  // A delay of 7 gives position 3, and SetAttackDelay writes 6 back, so merely showing a tab can
  // change its record.
  const int attack_delay_position = Selected()->iAttackDelay / 2;
  SetAttackDelay(attack_delay_position);
  ShowPosition(attack_delay_slider_, attack_delay_position);
  const int tech_speed = Selected()->iTechSpeed;
  SetTechSpeed(tech_speed);
  ShowPosition(tech_speed_slider_, tech_speed);
  const int handicap = Selected()->iHandicap;
  SetHandicap(handicap);
  ShowPosition(handicap_slider_, handicap);

  const std::uint8_t harassing = Selected()->bHarassing;
  // Rewrites the flag as exactly 0 or 1, whatever nonzero value the record held.
  SetHarassing(harassing != 0);
  ShowTick(harassing_box_, harassing);
  const std::uint8_t alternative_strategies = Selected()->bAlternativeStrategies;
  SetAlternativeStrategies(alternative_strategies != 0);
  ShowTick(alternative_strategies_box_, alternative_strategies);
  const std::uint8_t multi_buildings = Selected()->bMultiBuildings;
  SetMultiBuildings(multi_buildings != 0);
  ShowTick(multi_buildings_box_, multi_buildings);
  const std::uint8_t relic_units = Selected()->bRelicUnits;
  SetRelicUnits(relic_units != 0);
  ShowTick(relic_units_box_, relic_units);
  const std::uint8_t donations = Selected()->bDonations;
  SetDonations(donations != 0);
  ShowTick(donations_box_, donations);
}

// Stores the value without a range check: 1 reads "Standard", while 3 is stored and leaves the
// label alone.
void AIControlWindow::SetDancing(int value) {
  AISettings* record = Selected();
  if (record == nullptr) return;
  record->iDancing = value;
  SetLabelText(dancing_label_, wording::DancingLabel(value));
}

// Takes a slider position, not minutes: position 4 stores 8 and shows "8 minutes". Callers that
// hold minutes must divide by the step first, as ShowSelected does.
void AIControlWindow::SetAttackDelay(int position) {
  AISettings* record = Selected();
  if (record == nullptr) return;
  const int minutes = wording::kSliders[wording::kAttackDelaySlider].step * position;
  record->iAttackDelay = minutes;
  char text[wording::kAttackDelayLabelSize];
  wording::AttackDelayLabel(minutes, text);
  // No null check is needed as for the word labels, because a unit label is written for any
  // number.
  SetWindowTextA(attack_delay_label_, text);
}

void AIControlWindow::SetTechSpeed(int value) {
  AISettings* record = Selected();
  if (record == nullptr) return;
  record->iTechSpeed = value;
  SetLabelText(tech_speed_label_, wording::TechSpeedLabel(value));
}

// Negative values favour the allies in the label: -1 reads "Allies Minor", 0 "Off" and 1
// "Opponents Minor".
void AIControlWindow::SetHandicap(int value) {
  AISettings* record = Selected();
  if (record == nullptr) return;
  record->iHandicap = value;
  SetLabelText(handicap_label_, wording::HandicapLabel(value));
}

// The flag setters leave the controls alone: after a click the box already shows its new state,
// and ShowSelected sets the tick itself.
void AIControlWindow::SetHarassing(bool ticked) {
  if (AISettings* record = Selected()) record->bHarassing = ticked ? 1 : 0;
}

void AIControlWindow::SetAlternativeStrategies(bool ticked) {
  if (AISettings* record = Selected()) record->bAlternativeStrategies = ticked ? 1 : 0;
}

void AIControlWindow::SetMultiBuildings(bool ticked) {
  if (AISettings* record = Selected()) record->bMultiBuildings = ticked ? 1 : 0;
}

void AIControlWindow::SetRelicUnits(bool ticked) {
  if (AISettings* record = Selected()) record->bRelicUnits = ticked ? 1 : 0;
}

void AIControlWindow::SetDonations(bool ticked) {
  if (AISettings* record = Selected()) record->bDonations = ticked ? 1 : 0;
}
