// The keys that move the focus between the controls of a window: Tab and Shift+Tab
// through the window's tab order, the arrow keys within a group of radio buttons.
#pragma once

#include "runtime_state.h"

// Moves the focus for a key that is for that, in the window it was typed in; false when
// the message is not such a key.
bool MoveFocusByKey(const MSG& message);
// Gives the focus to the first stop of the window's tab order, if it has one.
void FocusFirstStop(const WindowRecord& window);
