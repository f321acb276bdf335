#include "platform/qt/runtime_state.h"

RuntimeState& State() {
  static RuntimeState state;
  return state;
}

WindowRecord* FindWindow(WindowId window) {
  auto found = State().windows.find(window);
  return found == State().windows.end() ? nullptr : found->second.get();
}

ControlRecord* FindControl(WindowId window, UnitId control) {
  WindowRecord* record = FindWindow(window);
  if (record == nullptr) return nullptr;
  auto found = record->controls.find(control);
  return found == record->controls.end() ? nullptr : &found->second;
}

void Raise(WindowId window, UnitId control, int event, int x, int y, int keys) {
  WindowRecord* record = FindWindow(window);
  if (record == nullptr) return;
  auto found = record->handlers.find({control, event});
  if (found == record->handlers.end() || found->second == nullptr) return;
  const EventHandler handler = found->second;
  handler(x, y, keys);
}

bool HasHandler(const WindowRecord& record, UnitId control, int event) {
  return record.handlers.count({control, event}) > 0;
}

void ForgetWindow(WindowId window) {
  State().windows.erase(window);
  if (State().windows.empty() && State().loop != nullptr) State().loop->quit();
}

void DestroyWindow(WindowId window) {
  WindowRecord* record = FindWindow(window);
  if (record == nullptr) return;
  QPointer<QWidget> widget = record->window;
  if (widget.isNull()) {
    ForgetWindow(window);
    return;
  }
  widget->close();
  delete widget.data();  // forgets the window through its destroyed signal
}
