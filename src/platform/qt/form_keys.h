// The keys of a Qt runtime window beyond Tab: Enter in the boxes and buttons of a form, F5,
// and the keys that switch the pages of its tabbed container.
#pragma once

#include <QTabWidget>

#include "platform/gui_layout.h"
#include "platform/qt/runtime_state.h"

void InstallFormKeys(const WindowLayout& layout, WindowRecord& record);

// Shows page `index` (0-based) of the container; a focused control that the page hides
// gives the focus to the tab strip.
void ShowTabbedPage(QTabWidget* tabs, int index);
