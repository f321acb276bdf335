// The Qt objects behind the runtime's controls, for tests and tools that drive the
// real window with Qt's own events. The program itself never needs these.
#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui_layout.h"

// The window's top-level widget, or null when the window does not exist.
QWidget* RuntimeWindowWidget(WindowId window);
// The widget of a control, or null (unknown control, or a timer, which has none).
QWidget* RuntimeControlWidget(WindowId window, UnitId control);
// The timer of a timer control, or null.
QTimer* RuntimeControlTimer(WindowId window, UnitId control);
// Closes and destroys the window at once (as the user closing it would, without waiting
// for the event loop).
void RuntimeDestroyWindow(WindowId window);
// Dispatches until the events posted so far, and those their handling posts in turn, have
// been handled (at most `milliseconds`): a marker posted behind them, which posts a second
// one behind what they posted, has run. False when it did not run in that time.
bool DispatchPosted(int milliseconds = 5000);
// Arranges for item `item` of the next context menu to be picked with the mouse as soon as
// it opens, then runs `open` (which opens it by a real input); gives the menu's captions
// (UTF-8), empty when no menu opened. An item past the last closes the menu unpicked.
std::vector<std::string> PickFromNextMenu(const std::function<void()>& open, int item);
