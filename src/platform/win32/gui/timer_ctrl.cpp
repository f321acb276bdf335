// A timer: ticks are WM_TIMER messages on the window's queue, so they run on the UI
// thread and keep coming while a handler waits and dispatches messages.
#include "controls.h"
#include "window_builder.h"

namespace {

ControlRecord* TimerOf(WindowId window, UnitId timer) {
  ControlRecord* record = MadeControl(window, timer);
  return record != nullptr && StateOf<TimerState>(*record) != nullptr ? record : nullptr;
}

HWND OwnerOf(const ControlRecord& record) {
  WindowRecord* window = FindWindowRecord(record.window);
  return window == nullptr ? nullptr : window->hwnd;
}

}  // namespace

void CreateTimer(HWND window, const ControlLayout& layout, ControlRecord& record) {
  // Identifiers are unique in the process, so that no two windows' timers share one.
  static UINT_PTR nextTimerId = 1;
  TimerState& own = record.own.emplace<TimerState>();
  own.timerId = nextTimerId++;
  own.interval = layout.timerInterval > 0 ? layout.timerInterval : 0;
  if (own.interval > 0) SetTimer(window, own.timerId, own.interval, nullptr);
}

void OnTimerMessage(WindowId window, UINT_PTR timerId) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) return;
  for (const auto& [id, control] : record->controls) {
    const TimerState* own = StateOf<TimerState>(control);
    if (own != nullptr && own->timerId == timerId) {
      if (own->interval > 0) Raise(window, id, kEventTick);
      return;
    }
  }
}

void StopTimer(ControlRecord& record, HWND owner) {
  TimerState* own = StateOf<TimerState>(record);
  if (own == nullptr || own->interval == 0) return;
  KillTimer(owner, own->timerId);
  own->interval = 0;
}

int TimerInterval(WindowId window, UnitId timer) {
  const ControlRecord* record = TimerOf(window, timer);
  return record == nullptr ? 0 : StateOf<TimerState>(*record)->interval;
}

void SetTimerInterval(WindowId window, UnitId timer, int milliseconds) {
  ControlRecord* record = TimerOf(window, timer);
  if (record == nullptr) return;
  HWND owner = OwnerOf(*record);
  if (owner == nullptr) return;
  TimerState& own = *StateOf<TimerState>(*record);
  if (milliseconds < 0) milliseconds = 0;
  if (milliseconds == own.interval) return;  // a running timer keeps its phase
  own.interval = milliseconds;
  if (milliseconds == 0) {
    KillTimer(owner, own.timerId);
  } else {
    SetTimer(owner, own.timerId, static_cast<UINT>(milliseconds), nullptr);  // starts afresh
  }
}
