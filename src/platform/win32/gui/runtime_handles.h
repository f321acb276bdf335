// The window handles behind the runtime's controls, for tests and tools that drive the
// real window with real input. The program itself never needs these.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/gui_layout.h"
#include "platform/text.h"

// The window's top-level handle, or null when the window does not exist.
HWND RuntimeWindowHandle(WindowId window);
// The handle of a control, or null (unknown control, or a timer, which has none).
HWND RuntimeControlHandle(WindowId window, UnitId control);
// The layer window of a tabbed container's 1-based page, or null.
HWND RuntimeTabPageHandle(WindowId window, UnitId tabs, int page);
// Destroys the window at once, as the user closing it would.
void RuntimeDestroyWindow(WindowId window);
// True when the browser control holds the system's web browser object.
bool BrowserEmbedded(WindowId window, UnitId browser);
// The web browser object of the control with a reference for the caller, or null.
IUnknown* RuntimeBrowserObject(WindowId window, UnitId browser);
// The program's own page (GBK) that the control shows in place of a page it could not
// load, while it waits for the blank document it goes into; empty when none waits.
Text BrowserFailurePageWaiting(WindowId window, UnitId browser);
// Makes the windows opened from now on take `dpi` for the DPI of their monitor; 0 gives
// them the system's again.
void SetRuntimeDpi(int dpi);
// The tool-tip control of the window, or null before its first tip.
HWND RuntimeToolTipHandle(WindowId window);
// The alert object's window through which the window announces to screen readers, or
// null before its first announcement.
HWND RuntimeNoticeHandle(WindowId window);
// When set, each announcement's UI Automation notification goes to `raise` (window, text,
// kind, processing) instead of the system's UiaRaiseNotificationEvent; null restores it.
void SetReaderNotificationForTesting(void (*raise)(HWND window, const wchar_t* text, int kind,
                                                   int processing));
