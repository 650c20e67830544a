// The AI Control window in this test's own process: what the end-to-end cases cannot reach from
// outside, such as a handler that fails inside the dispatch of a message (64-bit Windows
// swallows faults in window procedures) or a WM_NOTIFY, whose pointer cannot cross processes.
// A process can create the window only once (the class stays registered), so every test of a
// suite shares one window; ctest runs the two suites as separate processes.
#include "ai_control_window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>
// after windows.h, which it needs
#include <commctrl.h>

#include "error_report.h"
#include "settings_wording.h"

namespace {

// A fault ends the program at once with a message, instead of waiting for a debugger.
LONG WINAPI EndOnFault(EXCEPTION_POINTERS* fault) {
  std::fprintf(stderr, "fault 0x%08lx\n",
               static_cast<unsigned long>(fault->ExceptionRecord->ExceptionCode));
  ExitProcess(3);
}
const LPTOP_LEVEL_EXCEPTION_FILTER g_previous_filter = SetUnhandledExceptionFilter(EndOnFault);

std::string Text(HWND control) {
  char text[64] = "";
  GetWindowTextA(control, text, sizeof(text));
  return text;
}

int Position(HWND window, int id) {
  return static_cast<int>(SendDlgItemMessageA(window, id, TBM_GETPOS, 0, 0));
}

bool Ticked(HWND window, int id) {
  return SendDlgItemMessageA(window, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

std::vector<std::string> g_messages;
void RecordMessage(const char* text) { g_messages.push_back(text); }

// The window as Create leaves it, with no record yet: the state while the start-up load's
// message box is open.
AIControlWindow& BareWindow() {
  static AIControlWindow* window = [] {
    SetErrorReporter(RecordMessage);
    auto* w = new AIControlWindow;  // never freed: WindowRegistry keeps its address
    EXPECT_TRUE(w->Create(GetModuleHandleA(nullptr)));
    return w;
  }();
  return *window;
}

void ExpectTemplateState(HWND window) {
  EXPECT_EQ(Text(GetDlgItem(window, control_id::kDancingLabel)), "Godlike");
  EXPECT_EQ(Text(GetDlgItem(window, control_id::kAttackDelayLabel)), "Off");
  EXPECT_EQ(Text(GetDlgItem(window, control_id::kTechSpeedLabel)), "Off");
  EXPECT_EQ(Text(GetDlgItem(window, control_id::kHandicapLabel)), "Off");
  EXPECT_EQ(Position(window, control_id::kDancingSlider), 2);
  EXPECT_EQ(Position(window, control_id::kAttackDelaySlider), 0);
  EXPECT_EQ(Position(window, control_id::kTechSpeedSlider), 0);
  EXPECT_EQ(Position(window, control_id::kHandicapSlider), 0);
  for (int id :
       {control_id::kHarassingBox, control_id::kAlternativeStrategiesBox,
        control_id::kMultiBuildingsBox, control_id::kRelicUnitsBox, control_id::kDonationsBox}) {
    EXPECT_TRUE(Ticked(window, id)) << "box " << id;
  }
}

TEST(WindowWithoutRecords, ShowSelectedAndTheSettersChangeNothing) {
  AIControlWindow& w = BareWindow();
  const HWND window = w.window();
  ExpectTemplateState(window);
  SendDlgItemMessageA(window, control_id::kTabs, TCM_SETCURSEL, 4, 0);
  w.ShowSelected();
  w.SetDancing(0);
  w.SetAttackDelay(3);
  w.SetTechSpeed(1);
  w.SetHandicap(-1);
  w.SetDonations(false);
  ExpectTemplateState(window);
}

TEST(WindowWithoutRecords, TabChangeAndResetThroughTheHandlerChangeNothing) {
  AIControlWindow& w = BareWindow();
  const HWND window = w.window();
  NMHDR selection_change = {GetDlgItem(window, control_id::kTabs), control_id::kTabs,
                            static_cast<UINT>(TCN_SELCHANGE)};
  EXPECT_EQ(SendMessageA(window, WM_NOTIFY, control_id::kTabs,
                         reinterpret_cast<LPARAM>(&selection_change)),
            1);
  NMHDR slider_draw = {GetDlgItem(window, control_id::kAttackDelaySlider),
                       control_id::kAttackDelaySlider, static_cast<UINT>(NM_CUSTOMDRAW)};
  EXPECT_EQ(SendMessageA(window, WM_NOTIFY, control_id::kAttackDelaySlider,
                         reinterpret_cast<LPARAM>(&slider_draw)),
            1);
  // Reset reads a defaults file that is not there: its message, then nothing to show.
  g_messages.clear();
  EXPECT_EQ(SendMessageA(window, WM_COMMAND, control_id::kReset, 0), 1);
  EXPECT_EQ(g_messages, std::vector<std::string>{kLoadOpenError});
  ExpectTemplateState(window);
}

TEST(WindowWithoutRecords, ASecondCreateFailsWithoutAMessage) {
  BareWindow();
  g_messages.clear();
  AIControlWindow* second = new AIControlWindow;  // never freed, like the first
  EXPECT_FALSE(second->Create(GetModuleHandleA(nullptr)));
  EXPECT_EQ(second->window(), nullptr);
  EXPECT_TRUE(g_messages.empty());
}

// The window with the five records of the editor, freshly valued by each test.
class WindowWithRecords : public ::testing::Test {
 protected:
  static AIControlWindow& Window() {
    static AIControlWindow* window = [] {
      AIControlWindow* w = &BareWindow();
      for (AISettings* record : Records()) w->AddSettings(record);
      return w;
    }();
    return *window;
  }
  static std::vector<AISettings*>& Records() {
    static std::vector<AISettings*> records = {new AISettings("Easy"), new AISettings("Standard"),
                                               new AISettings("Hard"), new AISettings("Harder"),
                                               new AISettings("Insane")};
    return records;
  }
  void SetUp() override {
    for (AISettings* r : Records()) {
      r->iDancing = r->iAttackDelay = r->iTechSpeed = r->iHandicap = 1;
      r->bAlternativeStrategies = r->bHarassing = r->bMultiBuildings = r->bRelicUnits =
          r->bDonations = 0;
    }
    window_ = Window().window();
  }
  void Select(int tab) {
    SendDlgItemMessageA(window_, control_id::kTabs, TCM_SETCURSEL, tab, 0);
    Window().ShowSelected();
  }
  std::string Label(int id) const { return Text(GetDlgItem(window_, id)); }
  LRESULT NotifyFrom(int id, int code) {
    NMHDR header = {GetDlgItem(window_, id), static_cast<UINT_PTR>(id), static_cast<UINT>(code)};
    return SendMessageA(window_, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&header));
  }

  HWND window_ = nullptr;
};

TEST_F(WindowWithRecords, ValuesBeyondTheSlidersAreStoredWhileTableLabelsKeepTheirText) {
  Select(1);  // labels now read "Standard", "0 minutes", "Fast", "Opponents Minor"
  // Each value past an end of its slider as the sliders' table has them; the delay's also odd.
  const wording::Slider& delay = wording::kSliders[wording::kAttackDelaySlider];
  const wording::Slider& tech = wording::kSliders[wording::kTechSpeedSlider];
  const std::int32_t dancing =
      wording::HighestValue(wording::kSliders[wording::kDancingSlider]) + 3;
  const std::int32_t minutes = wording::HighestValue(delay) + delay.step + 1;
  const std::int32_t tech_speed = wording::LowestValue(tech) - 5;
  const std::int32_t handicap =
      wording::HighestValue(wording::kSliders[wording::kHandicapSlider]) + 1;
  AISettings& insane = *Records()[4];
  insane.iDancing = dancing;
  insane.iAttackDelay = minutes;
  insane.iTechSpeed = tech_speed;
  insane.iHandicap = handicap;
  Select(4);
  EXPECT_EQ(insane.iDancing, dancing);
  EXPECT_EQ(insane.iAttackDelay, wording::HighestValue(delay) + delay.step);  // whole steps
  EXPECT_EQ(insane.iTechSpeed, tech_speed);
  EXPECT_EQ(insane.iHandicap, handicap);
  EXPECT_EQ(Label(control_id::kDancingLabel), "Standard");
  EXPECT_EQ(Label(control_id::kAttackDelayLabel), std::to_string(insane.iAttackDelay) + " minutes");
  EXPECT_EQ(Label(control_id::kTechSpeedLabel), "Fast");
  EXPECT_EQ(Label(control_id::kHandicapLabel), "Opponents Minor");
  EXPECT_EQ(Position(window_, control_id::kAttackDelaySlider), delay.range.maximum);
  EXPECT_EQ(Position(window_, control_id::kTechSpeedSlider), tech.range.minimum);
}

TEST_F(WindowWithRecords, NegativeOddDelayIsTruncatedTowardZero) {
  Records()[0]->iAttackDelay = -3;
  Select(0);
  EXPECT_EQ(Records()[0]->iAttackDelay, -2);
  EXPECT_EQ(Label(control_id::kAttackDelayLabel), "-2 minutes");
}

TEST_F(WindowWithRecords, EveryNotificationOfASliderStoresItsPosition) {
  Select(3);
  AISettings& harder = *Records()[3];
  struct Slider {
    int id, position;
    std::int32_t AISettings::*field;
    std::int32_t stored;
  };
  const Slider sliders[] = {
      {control_id::kDancingSlider, 0, &AISettings::iDancing, 0},
      {control_id::kAttackDelaySlider, 7, &AISettings::iAttackDelay, 14},
      {control_id::kTechSpeedSlider, -2, &AISettings::iTechSpeed, -2},
      {control_id::kHandicapSlider, 2, &AISettings::iHandicap, 2},
  };
  for (const Slider& s : sliders) {
    for (int code :
         {static_cast<int>(NM_CUSTOMDRAW), static_cast<int>(NM_RELEASEDCAPTURE), 12345}) {
      harder.*s.field = 99;
      SendDlgItemMessageA(window_, s.id, TBM_SETPOS, FALSE, s.position);
      EXPECT_EQ(NotifyFrom(s.id, code), 1) << "slider " << s.id << " code " << code;
      EXPECT_EQ(harder.*s.field, s.stored) << "slider " << s.id << " code " << code;
    }
  }
  for (AISettings* other : {Records()[0], Records()[1], Records()[2], Records()[4]}) {
    EXPECT_EQ(other->iDancing, 1);
    EXPECT_EQ(other->iAttackDelay, 1);
  }
}

TEST_F(WindowWithRecords, EachBoxWritesTheFlagItShows) {
  Select(2);
  struct Box {
    int id;
    std::uint8_t AISettings::*flag;
  };
  const Box boxes[] = {
      {control_id::kHarassingBox, &AISettings::bHarassing},
      {control_id::kAlternativeStrategiesBox, &AISettings::bAlternativeStrategies},
      {control_id::kMultiBuildingsBox, &AISettings::bMultiBuildings},
      {control_id::kRelicUnitsBox, &AISettings::bRelicUnits},
      {control_id::kDonationsBox, &AISettings::bDonations},
  };
  AISettings& hard = *Records()[2];
  for (const Box& box : boxes) {
    SendDlgItemMessageA(window_, box.id, BM_CLICK, 0, 0);
    EXPECT_TRUE(Ticked(window_, box.id));
    EXPECT_EQ(hard.*box.flag, 1) << "box " << box.id;
    // Shown on another tab and back, the flag comes back into the same box.
    Select(1);
    EXPECT_FALSE(Ticked(window_, box.id));
    Select(2);
    EXPECT_TRUE(Ticked(window_, box.id)) << "box " << box.id;
    hard.*box.flag = 0;
    Select(2);
  }
  for (AISettings* other : {Records()[0], Records()[1], Records()[3], Records()[4]}) {
    EXPECT_EQ(other->bHarassing + other->bAlternativeStrategies + other->bMultiBuildings +
                  other->bRelicUnits + other->bDonations,
              0);
  }
}

TEST_F(WindowWithRecords, UnknownCommandsAndNotificationsGoToTheDefaultProcedure) {
  EXPECT_EQ(SendMessageA(window_, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0), 0);
  EXPECT_EQ(SendMessageA(window_, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0), 0);
  EXPECT_EQ(NotifyFrom(control_id::kOk, NM_CLICK), 0);
  // A command is told by its low word alone.
  Select(0);
  SendDlgItemMessageA(window_, control_id::kDonationsBox, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(SendMessageA(window_, WM_COMMAND, MAKEWPARAM(control_id::kDonationsBox, 0x1234), 0), 1);
  EXPECT_EQ(Records()[0]->bDonations, 1);
}

}  // namespace
