// How the main window's controls follow the window when it grows: the result list takes
// the extra width and height, the browser the extra width (it moves down and keeps its
// height), the tabs grow round the list, and the banner's frame runs across the new width.
// Every control not listed keeps its place and size.
#pragma once

#include <vector>

#include "platform/gui_layout.h"

struct ResizeAnchorRow {
  UnitId control;
  int anchors;  // ResizeAnchor bits
};

const std::vector<ResizeAnchorRow>& MainWindowResizeAnchors();
