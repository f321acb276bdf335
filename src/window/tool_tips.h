// The tool tips of the main window: what the query buttons, the stop-kind buttons and the
// class boxes mean, in the window's own words.
#pragma once

#include <vector>

#include "platform/gui_layout.h"
#include "platform/text.h"

struct ToolTipRow {
  UnitId control;
  Text tip;  // GBK
};

const std::vector<ToolTipRow>& MainWindowToolTips();
