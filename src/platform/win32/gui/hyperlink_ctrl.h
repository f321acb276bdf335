// A hyperlink box: a caption and the address it opens (hyperlink_ctrl.cpp).
#pragma once

#include <windows.h>

#include "platform/gui_layout.h"
#include "platform/text.h"

struct ControlRecord;

HWND CreateHyperlinkBox(HWND parent, const ControlLayout& layout, ControlRecord& record);
