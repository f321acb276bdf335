// Builds a window and its controls from the window's layout. The controls of the pages
// of a tabbed container other than its first wait: their windows are made in an explicit
// step, when their page is first shown or when a call of the program first reaches one of
// them.
#pragma once

#include "runtime_state.h"

// Makes the windows of the controls on page `page` (1-based) of the tabbed container
// `container` that wait for that page to be shown.
void MakeWaitingPage(WindowRecord& window, UnitId container, int page);
// The control that a call of the program addresses, with its window made: a control that
// waits for its page is made now, with the rest of its page, so that every call finds
// its window. Null when the window is not open or has no such control.
ControlRecord* MadeControl(WindowId window, UnitId control);
// The window has moved to a monitor of `dpi`: it takes the place and size the system
// suggests, and every control it has made is laid out again at the new scale.
void RescaleWindow(WindowRecord& window, int dpi, const RECT& suggested);
