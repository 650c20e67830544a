// aiconfig_editor: the "AI Control" window over the settings files below the program's folder.
#include <direct.h>
#include <windows.h>

#include <string>

#include "ai_control_window.h"
#include "ai_settings.h"

namespace {

// The program's full file name in wide characters, however long; empty when it cannot be read.
// The single-byte name would turn every character that the code page cannot hold into "?" (a
// game under a Cyrillic or Chinese folder name on a Western system) and name no folder at all.
// A name cut short would name another folder, so the buffer grows until the whole name fits.
std::wstring ProgramFileName(HINSTANCE instance) {
  std::wstring name(256, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(instance, &name[0], static_cast<DWORD>(name.size()));
    if (length == 0) return std::wstring();
    if (length < name.size()) {
      name.resize(length);
      return name;
    }
    if (name.size() >= 65536) return std::wstring();  // beyond any path the system makes
    name.resize(name.size() * 2);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  std::wstring folder = ProgramFileName(instance);
  const std::wstring::size_type backslash = folder.rfind(L'\\');
  if (backslash == std::wstring::npos) return 0;
  folder.resize(backslash);
  // Every file name of the editor is relative to its own folder. A program in a drive's root
  // leaves "C:", which names that drive's current folder, as it always has.
  if (_wchdir(folder.c_str()) != 0) {
    // Going on in the folder it was started from would read and write another folder's
    // settings: the files are taken as missing instead.
    SetSettingsFolderEntered(false);
  }

  AIControlWindow window;
  if (!window.Create(instance)) return 0;

  AISettings easy("Easy");
  AISettings standard("Standard");
  AISettings hard("Hard");
  AISettings harder("Harder");
  AISettings insane("Insane");
  LoadSettingsFile("Core/AIConfig.ai");
  for (AISettings* record : {&easy, &standard, &hard, &harder, &insane}) {
    window.AddSettings(record);
  }
  window.ShowSelected();

  while (window.PumpMessage()) {
  }
  return 1;
}
