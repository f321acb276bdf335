// A timer: ticks are WM_TIMER messages on the window's queue, so they run on the UI
// thread and keep coming while a handler waits and dispatches messages.
#include "controls.h"

namespace {

ControlRecord* TimerOf(WindowId window, UnitId timer) {
  ControlRecord* record = FindControl(window, timer);
  return record != nullptr && record->kind == ControlKind::Timer ? record : nullptr;
}

HWND OwnerOf(const ControlRecord& record) {
  WindowRecord* window = FindWindowRecord(record.window);
  return window == nullptr ? nullptr : window->hwnd;
}

}  // namespace

void CreateTimer(HWND window, const ControlLayout& layout, ControlRecord& record) {
  record.timerId = State().nextTimerId++;
  record.interval = layout.timerInterval > 0 ? layout.timerInterval : 0;
  if (record.interval > 0) SetTimer(window, record.timerId, record.interval, nullptr);
}

void OnTimerMessage(WindowId window, UINT_PTR timerId) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) return;
  for (const auto& [id, control] : record->controls) {
    if (control.kind == ControlKind::Timer && control.timerId == timerId) {
      if (control.interval > 0) Raise(window, id, kEventTick);
      return;
    }
  }
}

void StopTimer(ControlRecord& record, HWND owner) {
  if (record.kind != ControlKind::Timer || record.interval == 0) return;
  KillTimer(owner, record.timerId);
  record.interval = 0;
}

int TimerInterval(WindowId window, UnitId timer) {
  const ControlRecord* record = TimerOf(window, timer);
  return record == nullptr ? 0 : record->interval;
}

void SetTimerInterval(WindowId window, UnitId timer, int milliseconds) {
  ControlRecord* record = TimerOf(window, timer);
  if (record == nullptr) return;
  HWND owner = OwnerOf(*record);
  if (owner == nullptr) return;
  if (milliseconds < 0) milliseconds = 0;
  if (milliseconds == record->interval) return;  // a running timer keeps its phase
  record->interval = milliseconds;
  if (milliseconds == 0) {
    KillTimer(owner, record->timerId);
  } else {
    SetTimer(owner, record->timerId, static_cast<UINT>(milliseconds), nullptr);  // starts afresh
  }
}
