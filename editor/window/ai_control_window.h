// The "AI Control" window: one set of sliders, labels and check boxes over a tab control, the
// five tabs showing the records of the five difficulty levels in turn.
#pragma once

#include <windows.h>

#include <vector>

#include "ai_settings.h"

// Control ids of dialog template 102 (editor/resources/ai_control.rc).
namespace control_id {
constexpr int kApply = 3;
constexpr int kReset = 4;
constexpr int kDancingSlider = 1000;
constexpr int kAttackDelaySlider = 1001;
constexpr int kHandicapSlider = 1003;
constexpr int kHarassingBox = 1004;
constexpr int kMultiBuildingsBox = 1005;
constexpr int kAlternativeStrategiesBox = 1006;
constexpr int kOk = 1007;
constexpr int kCancel = 1008;
constexpr int kDancingLabel = 1009;
constexpr int kAttackDelayLabel = 1010;
constexpr int kHandicapLabel = 1011;
constexpr int kTabs = 1012;
constexpr int kRelicUnitsBox = 1013;
constexpr int kTechSpeedSlider = 1014;
constexpr int kTechSpeedLabel = 1015;
constexpr int kDonationsBox = 1016;
}  // namespace control_id

constexpr int kAIControlTemplateId = 102;

class AIControlWindow {
 public:
  AIControlWindow();
  virtual ~AIControlWindow();

  AIControlWindow(const AIControlWindow&) = delete;
  AIControlWindow& operator=(const AIControlWindow&) = delete;

  // Registers the window class, creates the window from template 102, lists this object in
  // WindowRegistry and sets up the controls. False when the class or the window cannot be made.
  bool Create(HINSTANCE instance);
  // Appends the record that the next tab shows.
  void AddSettings(AISettings* settings);

  // One step of the message loop: false once the quit message has been retrieved.
  bool PumpMessage();

  LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // Copies the record of the selected tab into the sliders, labels and check boxes.
  void ShowSelected();

  void SetDancing(int value);
  void SetAttackDelay(int position);  // stores 2 x position minutes
  void SetTechSpeed(int value);
  void SetHandicap(int value);
  void SetHarassing(bool ticked);
  void SetAlternativeStrategies(bool ticked);
  void SetMultiBuildings(bool ticked);
  void SetRelicUnits(bool ticked);
  void SetDonations(bool ticked);

  HWND window() const { return window_; }

 private:
  LRESULT HandleCommand(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT HandleNotify(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // The record of the selected tab, or null while no record has been added yet.
  AISettings* Selected() const;
  bool IsTicked(HWND box) const;

  HWND window_;
  HWND tabs_;
  HWND dancing_slider_;
  HWND attack_delay_slider_;
  HWND tech_speed_slider_;
  HWND handicap_slider_;
  HWND dancing_label_;
  HWND attack_delay_label_;
  HWND tech_speed_label_;
  HWND handicap_label_;
  HWND harassing_box_;
  HWND alternative_strategies_box_;
  HWND multi_buildings_box_;
  HWND relic_units_box_;
  HWND donations_box_;
  int selected_index_;
  std::vector<AISettings*> records_;
};

// Every AIControlWindow whose Create succeeded, in creation order; WindowProc searches it for
// the object of a message's window. Holds addresses only and never drops an entry.
class WindowRegistry {
 public:
  static std::size_t Count();
  static AIControlWindow* At(std::size_t index);
  static void Append(AIControlWindow* window);
};

// The window procedure of the class "DLGCLASS".
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
