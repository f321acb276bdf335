// Pointer events of the Qt widgets, relayed to the program as control events.
#pragma once

#include <QObject>

#include "platform/gui_layout.h"

// Reports pointer moves and left-button releases over one control. Passive controls
// (labels, shapes) keep the event, so that a move over a label is not reported to the
// frame under it as well.
class MouseRelay : public QObject {
 public:
  MouseRelay(WindowId window, UnitId control, bool keepEvents, QObject* parent)
      : QObject(parent), window_(window), control_(control), keepEvents_(keepEvents) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  WindowId window_;
  UnitId control_;
  bool keepEvents_;
};

// Reports the pointer leaving one control (its parent). Installed on the control's window
// too, it reports the window's deactivation as the pointer leaving the control.
class LeaveRelay : public QObject {
 public:
  LeaveRelay(WindowId window, UnitId control, QObject* parent)
      : QObject(parent), window_(window), control_(control) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  WindowId window_;
  UnitId control_;
};
