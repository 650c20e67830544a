// The yardstick of the window's timings: a dialog window made the same way as the editor's (a
// private class, a template with no dialog procedure, a plain message loop) that does nothing
// but end on its Cancel button or when closed.
#include <windows.h>

namespace {

LRESULT CALLBACK MinimalWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if ((message == WM_COMMAND && LOWORD(wparam) == 1008) || message == WM_DESTROY) {
    PostQuitMessage(0);
    return 1;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSEXA window_class = {};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = MinimalWindowProc;
  window_class.cbWndExtra = DLGWINDOWEXTRA;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  window_class.lpszClassName = "MINIMALDLG";
  if (RegisterClassExA(&window_class) == 0) return 0;
  if (CreateDialogParamA(instance, MAKEINTRESOURCEA(102), nullptr, nullptr, 0) == nullptr) return 0;
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) != 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 1;
}
