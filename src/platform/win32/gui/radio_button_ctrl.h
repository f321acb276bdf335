// A radio button of a group (radio_button_ctrl.cpp).
#pragma once

#include <windows.h>

#include "platform/gui_layout.h"

struct ControlRecord;

// Given by the window builder before the button is made.
struct RadioState {
  int group = 0;  // radio buttons in a row on one parent form a group, numbered from 1
  bool startsGroup = false;
};

HWND CreateRadioButton(HWND parent, const ControlLayout& layout, ControlRecord& record);
