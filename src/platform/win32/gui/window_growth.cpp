// A window that grows: its layout size is the least it takes, and each control with resize
// anchors moves and grows by the window's growth beyond that size.

// The Windows headers come first, through the runtime's own header.
#include "controls.h"

#include <algorithm>
#include <map>
#include <vector>

#include "window_builder.h"

namespace {

struct Growth {
  SIZE layoutClient{};  // the client size of the window as opened, in layout units
  SIZE layoutUnits{};   // the layout's own client size, in layout units
  SIZE layoutOuter{};   // the outer size of the layout, in pixels at `dpi`
  int dpi = kLayoutDpi;
};

std::map<WindowId, Growth>& Growths() {
  static std::map<WindowId, Growth> growths;
  return growths;
}

}  // namespace

void RememberLayoutSize(WindowId window, HWND hwnd, SIZE layoutUnits) {
  Growth& growth = Growths()[window];
  growth = Growth();
  growth.layoutUnits = layoutUnits;
  RECT client{}, outer{};
  GetClientRect(hwnd, &client);
  GetWindowRect(hwnd, &outer);
  const DpiScale scale = ScaleOfWindow(window);
  growth.layoutClient = {scale.Units(client.right), scale.Units(client.bottom)};
  growth.layoutOuter = {outer.right - outer.left, outer.bottom - outer.top};
  growth.dpi = scale.dpi;
}

SIZE LayoutClientUnits(WindowId window) {
  auto found = Growths().find(window);
  return found == Growths().end() ? SIZE{} : found->second.layoutUnits;
}

void LimitToLayoutSize(WindowId window, MINMAXINFO& limits) {
  auto found = Growths().find(window);
  WindowRecord* record = FindWindowRecord(window);
  if (found == Growths().end() || found->second.layoutOuter.cx == 0 || record == nullptr ||
      record->hwnd == nullptr) {
    return;
  }
  const Growth& growth = found->second;
  const DpiScale scale = record->scale;
  if (scale.dpi != scale.monitorDpi) {
    // A layout shrunk to fit its monitor: its whole client area at that scale, in the frame
    // the system draws at the monitor's DPI.
    const SIZE least = WindowSizeForClient(
        {scale.Pixels(growth.layoutUnits.cx), scale.Pixels(growth.layoutUnits.cy)},
        static_cast<DWORD>(GetWindowLongW(record->hwnd, GWL_STYLE)),
        static_cast<DWORD>(GetWindowLongW(record->hwnd, GWL_EXSTYLE)), scale.monitorDpi);
    limits.ptMinTrackSize.x = least.cx;
    limits.ptMinTrackSize.y = least.cy;
    return;
  }
  // The least size follows the window to a monitor of another DPI.
  limits.ptMinTrackSize.x = MulDiv(growth.layoutOuter.cx, scale.dpi, growth.dpi);
  limits.ptMinTrackSize.y = MulDiv(growth.layoutOuter.cy, scale.dpi, growth.dpi);
}

void ApplyResizeAnchors(WindowId window) {
  auto found = Growths().find(window);
  WindowRecord* record = FindWindowRecord(window);
  if (found == Growths().end() || record == nullptr || record->hwnd == nullptr) return;
  const Growth& growth = found->second;
  RECT client{};
  GetClientRect(record->hwnd, &client);
  const DpiScale scale = record->scale;
  const int extraWidth = std::max<int>(0, client.right - scale.Pixels(growth.layoutClient.cx));
  const int extraHeight = std::max<int>(0, client.bottom - scale.Pixels(growth.layoutClient.cy));
  ProgramWrite writing;
  for (const auto& [id, made] : record->controls) {
    if (made.anchors == kAnchorNone || made.hwnd == nullptr) continue;
    const auto [left, top, width, height] =
        GrownPlace({scale.Pixels(made.left) - made.offsetX, scale.Pixels(made.top) - made.offsetY,
                    scale.Pixels(made.width), scale.Pixels(made.height)},
                   made.anchors, extraWidth, extraHeight);
    SetWindowPos(made.hwnd, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // A tabbed container's pages lie under its strip and fill the rest of it.
    const TabsState* tabs = StateOf<TabsState>(made);
    for (HWND page : tabs == nullptr ? std::vector<HWND>() : tabs->pages) {
      RECT place{};
      GetWindowRect(page, &place);
      MapWindowPoints(nullptr, made.hwnd, reinterpret_cast<POINT*>(&place), 2);
      SetWindowPos(page, nullptr, 0, 0, width, height - place.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
}
