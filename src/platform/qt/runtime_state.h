// What the Qt runtime keeps of its windows and controls, shared by the files that build
// the window, relay its events and serve its properties.
#pragma once

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <vector>

#include "platform/common/runtime_core.h"
#include "platform/gui_runtime.h"
#include "platform/qt/list_model.h"

// A control: what the core keeps of it, and the widgets that show it.
struct ControlRecord : CoreControl {
  QPointer<QWidget> widget;
  QPointer<QTimer> timer;
  QPointer<GuiListModel> model;
  int offsetX = 0, offsetY = 0;          // layout position = widget position + offset
  QUrl pendingLoad;                      // a browser's address waiting for the window's first paint
  QRect layoutPlace;                     // its place in its parent, as the layout gives it
  std::vector<QPointer<QWidget>> pages;  // tabbed container: its page layers
};

struct WindowRecord : CoreWindowOf<ControlRecord> {
  QPointer<QWidget> window;
  QSize layoutSize;  // the client size the layout gives: the least the window takes
};

struct RuntimeState {
  QApplication* application = nullptr;
  QEventLoop* loop = nullptr;
};

RuntimeState& State();
// A window that is open, and a control of one: a closed window is gone for the program.
inline WindowRecord* FindWindow(WindowId window) {
  return static_cast<WindowRecord*>(FindOpenWindow(window));
}
inline ControlRecord* FindControl(WindowId window, UnitId control) {
  return static_cast<ControlRecord*>(FindOpenControl(window, control));
}
// The core's record of a control of this runtime, as this runtime's.
inline ControlRecord& RecordOf(CoreControl& control) {
  return static_cast<ControlRecord&>(control);
}

template <class T>
T* WidgetAs(WindowId window, UnitId control) {
  ControlRecord* record = FindControl(window, control);
  return record == nullptr ? nullptr : qobject_cast<T*>(record->widget.data());
}
