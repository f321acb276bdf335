// A timer on the main window's message queue (timer_ctrl.cpp).
#pragma once

#include <windows.h>

#include "platform/gui_layout.h"

struct ControlRecord;

struct TimerState {
  UINT_PTR timerId = 0;  // its interval is the core's (CoreControl::interval)
};

void CreateTimer(HWND window, const ControlLayout& layout, ControlRecord& record);
void OnTimerMessage(WindowId window, UINT_PTR timerId);
