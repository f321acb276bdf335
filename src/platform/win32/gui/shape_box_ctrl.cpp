// A shape box drawn as a rectangle without border line and without fill, on the
// window's background; it holds the controls placed inside it.
#include "controls.h"
#include "surface.h"

HWND CreateShapeBox(HWND parent, const ControlLayout& layout, ControlRecord& record) {
  record.offsetX = 0;
  record.offsetY = 0;
  return CreateControlWindow(parent, layout, record,
                             {.windowClass = SurfaceClassName(),
                              .style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                              .extendedStyle = WS_EX_CONTROLPARENT,
                              .takesFont = false});
}
