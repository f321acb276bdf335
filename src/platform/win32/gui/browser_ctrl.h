// The system's web browser control in a host window (browser_ctrl.cpp).
#pragma once

#include <windows.h>

#include "platform/gui_layout.h"
#include "platform/text.h"

struct ControlRecord;
class BrowserSite;

struct BrowserState {
  BrowserSite* site = nullptr;  // none when the system has no browser object
};

HWND CreateBrowser(HWND parent, const ControlLayout& layout, ControlRecord& record);
void CloseBrowser(ControlRecord& record);
