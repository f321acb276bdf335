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
