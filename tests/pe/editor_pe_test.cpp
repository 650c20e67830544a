// The 32-bit aiconfig_editor.exe as a player gets it: an i386 GUI program that imports only
// Windows system libraries, carries no manifest, and holds dialog template 102 exactly as the
// window expects it. The template is decoded from the program's bytes and compared with the
// table below field by field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "pe_file.h"
#include "settings_wording.h"
#include "test_files.h"

namespace {

constexpr char kEditor[] = KIT_WIN32_DIR "/editor/window/aiconfig_editor.exe";

// Window and control styles, as the platform's headers define them.
constexpr std::uint32_t kPopup = 0x80000000, kChild = 0x40000000, kVisible = 0x10000000;
constexpr std::uint32_t kCaption = 0x00C00000, kSysMenu = 0x00080000;
constexpr std::uint32_t kGroup = 0x00020000, kTabStop = 0x00010000;
constexpr std::uint32_t kModalFrame = 0x80, kSetFont = 0x40, kCenter = 0x0800;
constexpr std::uint32_t kDefPushButton = 1, kPushButton = 0, kGroupBox = 7, kAutoCheckBox = 3;
constexpr std::uint32_t kAutoTicks = 1, kBothSides = 8;
constexpr std::uint32_t kLeft = 0, kCenterImage = 0x200;

constexpr std::uint32_t kS1 = kChild | kVisible | kTabStop | kDefPushButton;
constexpr std::uint32_t kS2 = kChild | kVisible | kTabStop | kPushButton;
constexpr std::uint32_t kS3 = kChild | kVisible | kTabStop | kAutoTicks | kBothSides;
constexpr std::uint32_t kS4 = kChild | kVisible | kGroupBox;
constexpr std::uint32_t kS5 = kChild | kVisible | kTabStop | kAutoCheckBox;
constexpr std::uint32_t kS6 = kChild | kVisible | kGroup | kLeft | kCenterImage;
constexpr std::uint32_t kS7 = kChild | kVisible;

constexpr std::uint32_t kGermanGermany = 1031;

// A class or a menu of a template: a string, or an ordinal (then text is "#" and the number).
struct Control {
  std::uint32_t style;
  std::uint32_t extended_style;
  int x, y, width, height;
  int id;
  std::string window_class;
  std::string text;
  std::uint16_t creation_data_size;
};

struct Dialog {
  std::uint32_t style = 0, extended_style = 0;
  int x = 0, y = 0, width = 0, height = 0;
  std::string menu, window_class, caption;
  int point_size = 0;
  std::string font;
  std::vector<Control> controls;
  bool complete = false;  // every declared control was decoded within the data
};

// Reads a plain DLGTEMPLATE (not the extended form) and its DLGITEMTEMPLATEs.
class TemplateReader {
 public:
  explicit TemplateReader(const std::vector<std::uint8_t>& data) : data_(data) {}

  Dialog Read() {
    Dialog d;
    d.style = U32();
    d.extended_style = U32();
    const int count = U16();
    d.x = S16();
    d.y = S16();
    d.width = S16();
    d.height = S16();
    d.menu = NameOrOrdinal();
    d.window_class = NameOrOrdinal();
    d.caption = Text();
    if (d.style & kSetFont) {
      d.point_size = U16();
      d.font = Text();
    }
    for (int i = 0; i < count && ok_; ++i) {
      pos_ = (pos_ + 3) & ~std::size_t{3};  // each control starts on a 4-byte boundary
      Control c;
      c.style = U32();
      c.extended_style = U32();
      c.x = S16();
      c.y = S16();
      c.width = S16();
      c.height = S16();
      c.id = S16();
      c.window_class = NameOrOrdinal();
      c.text = NameOrOrdinal();
      c.creation_data_size = U16();
      pos_ += c.creation_data_size;
      d.controls.push_back(c);
    }
    d.complete = ok_ && pos_ <= data_.size();
    return d;
  }

 private:
  std::uint16_t U16() {
    if (pos_ + 2 > data_.size()) {
      ok_ = false;
      return 0;
    }
    const std::uint16_t v = static_cast<std::uint16_t>(data_[pos_] | data_[pos_ + 1] << 8);
    pos_ += 2;
    return v;
  }
  int S16() { return static_cast<std::int16_t>(U16()); }
  std::uint32_t U32() {
    const std::uint32_t low = U16();
    return low | static_cast<std::uint32_t>(U16()) << 16;
  }
  // UTF-16 text up to its zero; the templates here hold single-byte characters only.
  std::string Text() {
    std::string s;
    while (ok_) {
      const std::uint16_t c = U16();
      if (c == 0) break;
      s += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return s;
  }
  std::string NameOrOrdinal() {
    if (pos_ + 2 <= data_.size() && data_[pos_] == 0xFF && data_[pos_ + 1] == 0xFF) {
      pos_ += 2;
      return "#" + std::to_string(U16());
    }
    return Text();
  }

  const std::vector<std::uint8_t>& data_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

using test_files::Lower;

TEST(EditorProgram, IsAnI386GuiProgramThatImportsOnlySystemLibraries) {
  PeFile pe(kEditor);
  ASSERT_TRUE(pe.valid()) << "build the win32 preset first: " << kEditor;
  EXPECT_EQ(pe.machine(), PeFile::kMachineI386);
  EXPECT_FALSE(pe.is_pe32_plus());
  EXPECT_EQ(pe.subsystem(), PeFile::kSubsystemGui);
  // advapi32.dll: the settings file's access list, carried over to the file that replaces it.
  const std::vector<std::string> system = {"kernel32.dll", "user32.dll", "comctl32.dll",
                                           "msvcrt.dll", "advapi32.dll"};
  const std::vector<std::string> imported = pe.ImportedDlls();
  EXPECT_FALSE(imported.empty());
  for (const std::string& dll : imported) {
    EXPECT_NE(std::find(system.begin(), system.end(), Lower(dll)), system.end())
        << "imports " << dll;
  }
}

TEST(EditorProgram, CarriesOneDialogTemplateAndNoManifest) {
  PeFile pe(kEditor);
  ASSERT_TRUE(pe.valid()) << kEditor;
  int dialogs = 0;
  for (const PeFile::Resource& r : pe.Resources()) {
    EXPECT_NE(r.type, PeFile::kResourceManifest) << "the classic, unthemed controls need none";
    if (r.type != PeFile::kResourceDialog) continue;
    ++dialogs;
    EXPECT_EQ(r.id, 102u);
    EXPECT_EQ(r.language, kGermanGermany);
  }
  EXPECT_EQ(dialogs, 1);
}

// The bytes of the window's dialog template (102, German), empty when the program has none.
std::vector<std::uint8_t> EditorDialogTemplate() {
  PeFile pe(kEditor);
  std::vector<std::uint8_t> data;
  if (!pe.valid()) return data;
  for (const PeFile::Resource& r : pe.Resources()) {
    if (r.type == PeFile::kResourceDialog && r.id == 102 && r.language == kGermanGermany) {
      data = r.data;
    }
  }
  return data;
}

TEST(EditorProgram, DialogTemplateMatchesTheWindowLayout) {
  const std::vector<std::uint8_t> data = EditorDialogTemplate();
  ASSERT_GE(data.size(), 4u) << "no dialog template 102 in language 1031 in " << kEditor;
  // An extended template starts with version 1 and signature 0xFFFF.
  ASSERT_FALSE(data[0] == 1 && data[1] == 0 && data[2] == 0xFF && data[3] == 0xFF)
      << "extended template; the window needs a plain one";

  const Dialog d = TemplateReader(data).Read();
  ASSERT_TRUE(d.complete) << "the template ends inside its controls";
  EXPECT_EQ(d.style, kPopup | kVisible | kCaption | kSysMenu | kModalFrame | kCenter | kSetFont);
  EXPECT_EQ(d.extended_style, 0u);
  EXPECT_EQ(d.x, 0);
  EXPECT_EQ(d.y, 0);
  EXPECT_EQ(d.width, 245);
  EXPECT_EQ(d.height, 297);
  EXPECT_EQ(d.menu, "");
  EXPECT_EQ(d.window_class, "DLGCLASS");
  EXPECT_EQ(d.caption, "AI Control");
  EXPECT_EQ(d.point_size, 8);
  EXPECT_EQ(d.font, "MS Sans Serif");

  const std::string button = "#128", stat = "#130";
  const std::string trackbar = "msctls_trackbar32", tabs = "SysTabControl32";
  const Control expected[] = {
      {kS1, 0, 25, 275, 50, 14, 1007, button, "OK", 0},
      {kS2, 0, 190, 275, 50, 14, 1008, button, "Cancel", 0},
      {kS3, 0, 25, 35, 135, 20, 1000, trackbar, "Slider1", 0},
      {kS4, 0, 15, 25, 215, 35, -1, button, "Dancing", 0},
      {kS4, 0, 15, 65, 215, 35, -1, button, "Attack Delay", 0},
      {kS3, 0, 25, 75, 135, 20, 1001, trackbar, "Slider2", 0},
      {kS4, 0, 15, 145, 215, 35, -1, button, "Teching Handicap", 0},
      {kS3, 0, 25, 155, 135, 20, 1003, trackbar, "Slider2", 0},
      {kS5, 0, 15, 200, 65, 15, 1004, button, "Early Harassing", 0},
      {kS5, 0, 15, 215, 125, 15, 1005, button, "Multiple Troop Production Buildings", 0},
      {kS5, 0, 15, 185, 80, 15, 1006, button, "Alternative Strategies", 0},
      {kS6, 0, 165, 40, 60, 15, 1009, stat, "Godlike", 0},
      {kS6, 0, 165, 80, 60, 15, 1010, stat, "Off", 0},
      {kS6, 0, 165, 160, 60, 15, 1011, stat, "Off", 0},
      {kS2, 0, 80, 275, 50, 14, 3, button, "Apply", 0},
      {kS5, 0, 15, 230, 70, 15, 1013, button, "Build Relic Units", 0},
      {kS4, 0, 15, 105, 215, 35, -1, button, "Tech Speed", 0},
      {kS3, 0, 25, 115, 135, 20, 1014, trackbar, "Slider2", 0},
      {kS6, 0, 165, 120, 60, 15, 1015, stat, "Off", 0},
      {kS2, 0, 135, 275, 50, 14, 4, button, "Reset", 0},
      {kS5, 0, 15, 245, 80, 15, 1016, button, "Resource donations", 0},
      {kS7, 0, 5, 5, 235, 260, 1012, tabs, "Tab1", 0},
  };
  ASSERT_EQ(d.controls.size(), std::size(expected));
  for (std::size_t i = 0; i < d.controls.size(); ++i) {
    const Control& a = d.controls[i];
    const Control& e = expected[i];
    SCOPED_TRACE("control #" + std::to_string(i + 1) + " \"" + e.text + "\"");
    EXPECT_EQ(a.style, e.style);
    EXPECT_EQ(a.extended_style, e.extended_style);
    EXPECT_EQ(a.x, e.x);
    EXPECT_EQ(a.y, e.y);
    EXPECT_EQ(a.width, e.width);
    EXPECT_EQ(a.height, e.height);
    EXPECT_EQ(a.id, e.id);
    EXPECT_EQ(a.window_class, e.window_class);
    EXPECT_EQ(a.text, e.text);
    EXPECT_EQ(a.creation_data_size, e.creation_data_size);
  }
}

// The dialog's group boxes and check boxes are captioned as the wording table names the
// settings, which the console companion prints: the resource script writes them out a second
// time, and this ties the two.
TEST(EditorProgram, DialogCaptionsAreTheSettingsWording) {
  const std::vector<std::uint8_t> data = EditorDialogTemplate();
  ASSERT_GE(data.size(), 4u) << "no dialog template 102 in language 1031 in " << kEditor;
  const Dialog d = TemplateReader(data).Read();
  ASSERT_TRUE(d.complete);
  std::vector<std::string> in_dialog, in_table;
  for (const Control& control : d.controls) {
    if (control.style == kS4 || control.style == kS5) in_dialog.push_back(control.text);
  }
  for (const char* caption : wording::kSettingCaptions) in_table.push_back(caption);
  std::sort(in_dialog.begin(), in_dialog.end());
  std::sort(in_table.begin(), in_table.end());
  EXPECT_EQ(in_dialog, in_table);
}

}  // namespace
