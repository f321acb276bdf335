// The window of a control, made the same way for every kind.
#include "controls.h"
#include "theme.h"

// Scales the layout's units to pixels first, then takes off the record's offset, which is in
// pixels already: at 144 DPI a left of 100 with an offset of 30 lands at 150 - 30 = 120. The new
// handle is returned, not stored in the record.
HWND CreateControlWindow(HWND parent, const ControlLayout& layout, ControlRecord& record,
                         const ControlWindow& window) {
  const DpiScale scale = ScaleOf(record);
  if (window.takesFont) {
    record.fontChoice = layout.font;
    record.font = ControlFont(layout.font, scale);
  }
  HWND hwnd = CreateWindowExW(window.extendedStyle, window.windowClass, window.text.c_str(),
                              window.style, scale.Pixels(layout.left) - record.offsetX,
                              scale.Pixels(layout.top) - record.offsetY, scale.Pixels(layout.width),
                              scale.Pixels(window.height.value_or(layout.height)), parent, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  if (hwnd != nullptr && window.takesFont) {
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(record.font), 0);
  }
  return hwnd;
}
