// What a screen reader calls the controls of the main window that have no caption of
// their own, and which label it announces when the program rewrites it.
#pragma once

#include <vector>

#include "platform/gui_layout.h"

// The boxes by the words of the legend that stand before them, the result table and the
// weather page by what they show.
const std::vector<AccessibleName>& MainWindowAccessibleNames();
// The information line: the outcome of a query, the prompts for a missing station.
const std::vector<UnitId>& MainWindowAnnouncedLabels();
