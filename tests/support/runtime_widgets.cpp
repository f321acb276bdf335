#include "support/runtime_widgets.h"

#include "platform/qt/runtime_state.h"

QWidget* RuntimeWindowWidget(WindowId window) {
  WindowRecord* record = FindWindow(window);
  return record == nullptr ? nullptr : record->window.data();
}

QWidget* RuntimeControlWidget(WindowId window, UnitId control) {
  ControlRecord* record = FindControl(window, control);
  return record == nullptr ? nullptr : record->widget.data();
}

QTimer* RuntimeControlTimer(WindowId window, UnitId control) {
  ControlRecord* record = FindControl(window, control);
  return record == nullptr ? nullptr : record->timer.data();
}

void RuntimeDestroyWindow(WindowId window) {
  DestroyWindow(window);
}
