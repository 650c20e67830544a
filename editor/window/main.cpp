// aiconfig_editor: the "AI Control" window over the settings files below the program's folder.
#include <direct.h>
#include <windows.h>

#include <string>

#include "ai_control_window.h"
#include "ai_settings.h"

namespace {

// The program's full file name, however long; empty when it cannot be read. A name cut short
// would name another folder, so the buffer grows until the whole name fits.
std::string ProgramFileName(HINSTANCE instance) {
  std::string name(256, '\0');
  for (;;) {
    const DWORD length = GetModuleFileNameA(instance, &name[0], static_cast<DWORD>(name.size()));
    if (length == 0) return std::string();
    if (length < name.size()) {
      name.resize(length);
      return name;
    }
    if (name.size() >= 65536) return std::string();  // beyond any path the system makes
    name.resize(name.size() * 2);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  std::string folder = ProgramFileName(instance);
  const std::string::size_type backslash = folder.rfind('\\');
  if (backslash == std::string::npos) return 0;
  folder.resize(backslash);
  // Every file name of the editor is relative to its own folder. Should the change fail, the
  // editor goes on in the folder it was started from.
  _chdir(folder.c_str());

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
