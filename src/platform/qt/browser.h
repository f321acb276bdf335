// The browser control and the hyperlink box of the Qt runtime.
#pragma once

#include <QWidget>

#include "platform/gui_layout.h"

// Gives every browser control of `window` its web view right after the window's first
// paint; `windowWidget` is the window's top-level widget.
void StartBrowsersAfterFirstPaint(WindowId window, QWidget* windowWidget);
