// The DPI of windows, from the system calls of the systems that have them.
#include "dpi_scale.h"

#include "runtime_handles.h"
#include "runtime_state.h"

namespace {

// The DPI the tests give the runtime; 0: the system's.
int& GivenDpi() {
  static int dpi = 0;
  return dpi;
}

// A function of user32 looked up by name; null where the system has none.
template <class Function>
Function UserFunction(const char* name) {
  HMODULE user = GetModuleHandleW(L"user32.dll");
  if (user == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user, name)));
}

using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
using SetThreadDpiAwarenessContextCall = HANDLE(WINAPI*)(HANDLE);
using AdjustWindowRectExForDpiCall = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

// The awareness in which every window follows its own monitor's DPI and the system
// scales the non-client area and the common controls with it.
const HANDLE kPerMonitorAwareV2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));

int SystemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen == nullptr ? kLayoutDpi : GetDeviceCaps(screen, LOGPIXELSY);
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kLayoutDpi;
}

}  // namespace

DpiScale ScaleOfWindow(int window) {
  auto found = State().windows.find(window);
  return found == State().windows.end() ? DpiScale{} : found->second->scale;
}

int DpiOfWindow(HWND hwnd) {
  if (GivenDpi() > 0) return GivenDpi();
  static const auto forWindow = UserFunction<GetDpiForWindowCall>("GetDpiForWindow");
  if (forWindow != nullptr && hwnd != nullptr) {
    const UINT dpi = forWindow(hwnd);
    if (dpi > 0) return static_cast<int>(dpi);
  }
  return SystemDpi();
}

void FollowMonitorDpi() {
  static const auto setAwareness =
      UserFunction<SetThreadDpiAwarenessContextCall>("SetThreadDpiAwarenessContext");
  if (setAwareness != nullptr) setAwareness(kPerMonitorAwareV2);
}

SIZE WindowSizeForClient(SIZE client, DWORD style, DWORD extendedStyle, int dpi) {
  static const auto adjustForDpi =
      UserFunction<AdjustWindowRectExForDpiCall>("AdjustWindowRectExForDpi");
  RECT rect{0, 0, client.cx, client.cy};
  if (adjustForDpi != nullptr) {
    adjustForDpi(&rect, style, FALSE, extendedStyle, static_cast<UINT>(dpi));
  } else {
    AdjustWindowRectEx(&rect, style, FALSE, extendedStyle);
  }
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

void SetRuntimeDpi(int dpi) {
  GivenDpi() = dpi > 0 ? dpi : 0;
}
