// The DPI of windows, from the system calls of the systems that have them.
#include "dpi_scale.h"

#include <algorithm>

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
  const WindowRecord* record = AnyWindowRecord(window);
  return record == nullptr ? DpiScale{} : record->scale;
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

RECT WorkAreaOf(const RECT& place) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  HMONITOR found = MonitorFromRect(&place, MONITOR_DEFAULTTONEAREST);
  if (found != nullptr && GetMonitorInfoW(found, &monitor)) return monitor.rcWork;
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

int FittingDpi(SIZE clientUnits, int monitorDpi, const RECT& workArea, DWORD style,
               DWORD extendedStyle) {
  const SIZE frame = WindowSizeForClient({0, 0}, style, extendedStyle, monitorDpi);
  const int roomWidth = workArea.right - workArea.left - frame.cx;
  const int roomHeight = workArea.bottom - workArea.top - frame.cy;
  const auto fits = [&](int dpi) {
    const DpiScale scale{dpi, monitorDpi};
    return scale.Pixels(clientUnits.cx) <= roomWidth && scale.Pixels(clientUnits.cy) <= roomHeight;
  };
  if (fits(monitorDpi) || clientUnits.cx <= 0 || clientUnits.cy <= 0) return monitorDpi;
  // The largest that fits, from the room's own ratio down (the rounding of each length may
  // take it one further).
  int dpi = std::min({monitorDpi, MulDiv(std::max(roomWidth, 0), kLayoutDpi, clientUnits.cx),
                      MulDiv(std::max(roomHeight, 0), kLayoutDpi, clientUnits.cy)});
  while (dpi > kLeastFittingDpi && !fits(dpi)) --dpi;
  // In steps of a sixth of the layout's scale, at which the program's 12-unit font is a
  // whole even number of pixels: its half-width blanks then keep their share of the line,
  // and the captions that place their words with blanks keep them clear of the boxes set
  // between them (at 153 DPI the 19-pixel font's blanks fell half a pixel short each).
  dpi -= dpi % kFittingDpiStep;
  return std::max(dpi, kLeastFittingDpi);
}

RECT PlaceInWorkArea(POINT corner, SIZE size, const RECT& workArea) {
  const LONG left = std::max(workArea.left, std::min(corner.x, workArea.right - size.cx));
  const LONG top = std::max(workArea.top, std::min(corner.y, workArea.bottom - size.cy));
  return RECT{left, top, left + size.cx, top + size.cy};
}

void SetRuntimeDpi(int dpi) {
  GivenDpi() = dpi > 0 ? dpi : 0;
}
