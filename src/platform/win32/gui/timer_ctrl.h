// A timer on the main window's message queue (timer_ctrl.cpp).
#pragma once

#include <windows.h>

#include "platform/gui_layout.h"

struct ControlRecord;

struct TimerState {
  int interval = 0;  // milliseconds; 0: stopped
  UINT_PTR timerId = 0;
};

void CreateTimer(HWND window, const ControlLayout& layout, ControlRecord& record);
void OnTimerMessage(WindowId window, UINT_PTR timerId);
void StopTimer(ControlRecord& record, HWND owner);
