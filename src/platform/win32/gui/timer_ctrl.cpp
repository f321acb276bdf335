// A timer: ticks are WM_TIMER messages on the window's queue, so they run on the UI
// thread and keep coming while a handler waits and dispatches messages.
#include "controls.h"
#include "window_builder.h"

void CreateTimer(HWND window, const ControlLayout&, ControlRecord& record) {
  // Identifiers are unique in the process, so that no two windows' timers share one.
  static UINT_PTR nextTimerId = 1;
  TimerState& own = record.own.emplace<TimerState>();
  own.timerId = nextTimerId++;
  if (record.interval > 0) SetTimer(window, own.timerId, record.interval, nullptr);
}

void OnTimerMessage(WindowId window, UINT_PTR timerId) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) return;
  for (const auto& [id, control] : record->controls) {
    const TimerState* own = StateOf<TimerState>(control);
    if (own != nullptr && own->timerId == timerId) {
      if (control.interval > 0) Raise(window, id, kEventTick);
      return;
    }
  }
}

bool PeerRunTimer(CoreControl& control, int milliseconds) {
  const TimerState* own = StateOf<TimerState>(RecordOf(control));
  // The window of a closed window too: its timers stop as it closes.
  const WindowRecord* owner = AnyWindowRecord(control.window);
  if (own == nullptr || owner == nullptr || owner->hwnd == nullptr) return false;
  if (milliseconds == 0) {
    KillTimer(owner->hwnd, own->timerId);
  } else {
    SetTimer(owner->hwnd, own->timerId, static_cast<UINT>(milliseconds), nullptr);  // afresh
  }
  return true;
}
