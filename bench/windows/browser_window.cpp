// The baseline of the Windows start-up benchmark: a plain Win32 window of the program's
// size holding one web browser control, the system's web browser object in a minimal OLE
// container, sent to the address given as the first argument. The first-paint probe is
// linked in, as it is into the program.
//   browser-window.exe ADDRESS
#include <windows.h>

#include "browser_site.h"

namespace {

constexpr wchar_t kWindowClass[] = L"BrowserWindowBaseline";

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR address, int) {
  OleInitialize(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kWindowClass;
  RegisterClassExW(&windowClass);
  HWND window = CreateWindowExW(0, kWindowClass, L"Browser", WS_OVERLAPPEDWINDOW, 50, 50, 800, 580,
                                nullptr, nullptr, instance, nullptr);
  BrowserSite site(window);
  site.Embed(address);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  OleUninitialize();
  return 0;
}
