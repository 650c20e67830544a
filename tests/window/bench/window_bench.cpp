// Times nothing itself: it is the whole process that is timed from outside. Starts a dialog
// program, waits until its window is on screen and painted, clicks one of its buttons COUNT
// times, then its Cancel button, and waits for it to end.
//
//   window_bench PROGRAM CLASS CAPTION [BUTTON_ID COUNT]
//
// Exit status 0 when the program's window came, took the clicks and the program ended.
// Timed under Wine against the yardstick, for example with /usr/bin/time:
//   window_bench aiconfig_editor.exe DLGCLASS "AI Control" 4 100     (100 Resets)
//   window_bench minimal_dialog.exe MINIMALDLG Minimal 4 100         (100 clicks that do nothing)
// The program is started with the working directory of window_bench; the editor finds its
// settings files below its own folder all the same.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4 && argc != 6) {
    std::fprintf(stderr, "usage: window_bench PROGRAM CLASS CAPTION [BUTTON_ID COUNT]\n");
    return 2;
  }
  const int button = argc == 6 ? std::atoi(argv[4]) : 0;
  const int count = argc == 6 ? std::atoi(argv[5]) : 0;
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  std::string command_line = std::string("\"") + argv[1] + "\"";
  if (!CreateProcessA(argv[1], &command_line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::fprintf(stderr, "window_bench: cannot start %s\n", argv[1]);
    return 2;
  }
  HWND window = nullptr;
  for (int i = 0; i < 3000 && window == nullptr; ++i) {
    window = FindWindowA(argv[2], argv[3]);
    if (window == nullptr) Sleep(5);
  }
  if (window == nullptr) {
    TerminateProcess(process.hProcess, 9);
    return 3;
  }
  // Painting the window and its controls now, in the program's own thread, returns when done.
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  for (int i = 0; i < count; ++i) SendMessageA(GetDlgItem(window, button), BM_CLICK, 0, 0);
  SendMessageA(GetDlgItem(window, 1008), BM_CLICK, 0, 0);
  const bool ended = WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0;
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return ended ? 0 : 4;
}
