// The keys of a Qt runtime window beyond Tab: Enter in the boxes and buttons of a form, F5,
// and the keys that switch the pages of its tabbed container.
#pragma once

#include "platform/gui_layout.h"
#include "platform/qt/runtime_state.h"

void InstallFormKeys(const WindowLayout& layout, WindowRecord& record);
