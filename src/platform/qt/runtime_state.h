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
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/gui_runtime.h"
#include "platform/qt/list_model.h"

struct ControlRecord {
  ControlKind kind = ControlKind::TransparentLabel;
  QPointer<QWidget> widget;
  QPointer<QTimer> timer;
  QPointer<GuiListModel> model;
  int offsetX = 0, offsetY = 0;                  // layout position = widget position + offset
  int left = 0, top = 0, width = 0, height = 0;  // controls without a widget
  bool visible = true;
  Text caption;
  Text toolTip;
  Text linkTarget;
  Text browserAddress;
  QUrl pendingLoad;  // a browser's address waiting for the window's first paint
  int interval = 0;
  bool announced = false;  // a label whose new captions screen readers announce
  // How the control follows the window's growth (ResizeAnchor bits) from its layout place.
  int anchors = kAnchorNone;
  QRect layoutPlace;                     // its place in its parent, as the layout gives it
  std::vector<QPointer<QWidget>> pages;  // tabbed container: its page layers
  // List view: the sort mark its header shows, and its context menu.
  ListSortMark sortMark;
  std::vector<ListMenuItem> menu;
};

// The event under which the handler of item `index` of a list's context menu is kept
// with the window's wired handlers, so that it runs as they do.
constexpr int MenuItemEvent(int index) {
  return 1000 + index;
}

struct WindowRecord {
  WindowId id = 0;
  QPointer<QWidget> window;
  QSize layoutSize;  // the client size the layout gives: the least the window takes
  // Closed and hidden, its widgets waiting to be destroyed (see CloseWindow).
  bool closed = false;
  // Asked before the user closes the window; the program's own closing does not ask.
  CloseGuard closeGuard = nullptr;
  bool closingByProgram = false;
  std::unordered_map<UnitId, ControlRecord> controls;
  std::map<std::pair<UnitId, int>, EventHandler> handlers;
};

struct RuntimeState {
  QApplication* application = nullptr;
  void (*exitRoutine)() = nullptr;
  bool exitRoutineRun = false;
  std::map<WindowId, std::unique_ptr<WindowRecord>> windows;
  QEventLoop* loop = nullptr;
  std::function<void(const Text&)> navigationRecorder;
  std::function<void(const Text&)> openAddressRecorder;
  std::function<bool(const Text&)> questionAnswerer;
  int busySections = 0;
  int handlersRunning = 0;  // handlers on the stack, nested ones included
};

RuntimeState& State();
// A window that is open, and a control of one: a closed window is gone for the program.
WindowRecord* FindWindow(WindowId window);
bool AnyWindowOpen();
ControlRecord* FindControl(WindowId window, UnitId control);

template <class T>
T* WidgetAs(WindowId window, UnitId control) {
  ControlRecord* record = FindControl(window, control);
  return record == nullptr ? nullptr : qobject_cast<T*>(record->widget.data());
}

// Runs the handler wired to (control, event) of an open window, if any. Handlers may run
// nested (a handler waiting on a request keeps dispatching events), so nothing is held
// across the call: the window may even be closed when it returns. When the outermost
// handler returns, the windows closed meanwhile are destroyed as soon as the event that
// raised it has been dealt with.
void Raise(WindowId window, UnitId control, int event, int x = 0, int y = 0, int keys = 0);
bool HasHandler(const WindowRecord& record, UnitId control, int event);

// Places the controls with resize anchors for the window's present size.
void ApplyResizeAnchors(WindowId window);

// The window was closed: it is hidden, raises no more events and is out of reach of
// the runtime's calls. The last open window closing ends the message loop and makes
// every wait under way give up, so that the handlers waiting in it return. Its widgets
// stay until no handler runs any more, since the stack below a handler (a key press in
// an edit field, a list about to open) goes on with them once it returns.
void CloseWindow(WindowId window);
// Destroys the closed windows now. Only while no handler runs.
void DestroyClosedWindows();
// Drops the record of a window whose widget is gone; the message loop ends with the last.
void ForgetWindow(WindowId window);
// Whether the window may close now: true unless the user is closing it and its guard says no.
bool WindowMayClose(WindowId window);
// Closes the window (as the user closing it would) and destroys it at once, or, while a
// handler runs, once the outermost handler has returned.
void DestroyWindow(WindowId window);
