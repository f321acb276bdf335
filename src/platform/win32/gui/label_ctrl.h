// A transparent label drawn in character cells (label_ctrl.cpp).
#pragma once

#include <windows.h>

#include "platform/gui_layout.h"

struct ControlRecord;

struct LabelState {
  int cellHeight = 12;  // the height of a character cell, in layout units
  bool handPointer = false;
};

HWND CreateTransparentLabel(HWND parent, const ControlLayout& layout, ControlRecord& record);
// Draws the label again, and the labels above it that show its caption through.
void RepaintLabel(const ControlRecord& record);
