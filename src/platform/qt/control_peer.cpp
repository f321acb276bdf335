// The Qt part of the properties every control has (platform/common/runtime_core.h): its
// place and showing, and the widgets' showing of its caption and tool tip.
#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>

#include "platform/caption_lines.h"
#include "platform/qt/accessibility.h"
#include "platform/qt/qstring_text.h"
#include "platform/qt/runtime_state.h"
#include "platform/qt/transparent_label.h"

CoreControl* PeerControlForProgram(WindowId window, UnitId control) {
  return FindOpenControl(window, control);
}

bool PeerPlaceOf(CoreControl& control, ControlPlace& place) {
  const ControlRecord& record = RecordOf(control);
  if (record.widget.isNull()) return false;
  place = {record.widget->x() + record.offsetX, record.widget->y() + record.offsetY,
           record.widget->width(), record.widget->height()};
  return true;
}

bool PeerMoveLeft(CoreControl& control, int left) {
  const ControlRecord& record = RecordOf(control);
  if (record.widget.isNull()) return false;
  record.widget->move(left - record.offsetX, record.widget->y());
  return true;
}

bool PeerVisibleOf(CoreControl& control, bool& visible) {
  const ControlRecord& record = RecordOf(control);
  if (record.widget.isNull()) return false;
  visible = !record.widget->isHidden();
  return true;
}

void PeerShowCaption(CoreControl& control) {
  const ControlRecord& record = RecordOf(control);
  QWidget* widget = record.widget;
  if (widget == nullptr) return;
  const QString shown = DisplayFromGbk(record.caption);
  if (auto* label = dynamic_cast<GuiTransparentLabel*>(widget)) {
    label->setCaption(record.caption);
  } else if (auto* link = qobject_cast<QLabel*>(widget)) {
    link->setText(shown);
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(shown);
  } else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
    edit->setPlainText(shown);
  }
}

void PeerShowToolTip(CoreControl& control) {
  const ControlRecord& record = RecordOf(control);
  // No more of the tip than a screen can show is handed to the widget, which measures it.
  if (record.widget) record.widget->setToolTip(DisplayFromGbk(ShownHead(record.toolTip)));
  DescribeForReaders(record);
}
