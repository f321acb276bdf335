// A shape box drawn as a rectangle without border line and without fill, on the
// window's background; it holds the controls placed inside it.
#include "controls.h"

HWND CreateShapeBox(HWND parent, const ControlLayout& layout, ControlRecord& record) {
  record.offsetX = 0;
  record.offsetY = 0;
  return CreateWindowExW(WS_EX_CONTROLPARENT, SurfaceClassName(), L"",
                         WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, layout.left,
                         layout.top, layout.width, layout.height, parent, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}
