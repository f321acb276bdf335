// Keyboard focus in the Qt runtime's windows: the Tab order of the layout and a clearly
// visible frame around the focused control.
#pragma once

#include "platform/gui_layout.h"
#include "platform/qt/runtime_state.h"

// Chains the controls of `layout.tabOrder` in that order, makes each radio-button group
// one stop (its checked button), takes the Tab stop from the controls not listed and
// gives the first one the focus.
void ApplyTabOrder(const WindowLayout& layout, WindowRecord& record);
// Draws a frame round whichever control of the window has the focus.
void ShowFocusFrame(WindowRecord& record);
