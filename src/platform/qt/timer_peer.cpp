// The Qt part of a timer: a QTimer of the window's, whose ticks raise the tick event.
#include "platform/qt/runtime_state.h"

bool PeerRunTimer(CoreControl& control, int milliseconds) {
  const ControlRecord& record = RecordOf(control);
  if (record.timer.isNull()) return false;
  if (milliseconds == 0) {
    record.timer->stop();
  } else {
    record.timer->start(milliseconds);  // starts afresh
  }
  return true;
}
