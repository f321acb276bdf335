// The window of a control, made the same way for every kind.
#include "controls.h"
#include "theme.h"

HWND CreateControlWindow(HWND parent, const ControlLayout& layout, ControlRecord& record,
                         const ControlWindow& window) {
  if (window.takesFont) record.font = ControlFont(layout.font);
  HWND hwnd = CreateWindowExW(
      window.extendedStyle, window.windowClass, window.text.c_str(), window.style,
      layout.left - record.offsetX, layout.top - record.offsetY, layout.width,
      window.height.value_or(layout.height), parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (hwnd != nullptr && window.takesFont) {
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(record.font), 0);
  }
  return hwnd;
}
