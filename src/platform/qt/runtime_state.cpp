/*
 * Keeps the one runtime state and takes windows through closing in two stages. A window is first
 * marked closed and hidden, and its widget is deleted later, when no handler runs; the widget's
 * destroyed signal then erases the record. Raise and DestroyWindow both read the count of running
 * handlers to choose the moment of deletion.
 */
#include "platform/qt/runtime_state.h"

#include <vector>

#include "platform/common/window_records.h"
#include "platform/worker_wait.h"

RuntimeState& State() {
  static RuntimeState state;
  return state;
}

WindowRecord* FindWindow(WindowId window) {
  return FindOpenWindow(State().windows, window);
}

bool AnyWindowOpen() {
  return AnyWindowOpenIn(State().windows);
}

ControlRecord* FindControl(WindowId window, UnitId control) {
  return FindOpenControl(State().windows, window, control);
}

void Raise(WindowId window, UnitId control, int event, int x, int y, int keys) {
  RuntimeState& state = State();
  if (!RunWiredHandler(state.windows, state.handlersRunning, window, control, event, x, y, keys))
    return;
  // Qt deletes them once control is back in an event loop below the event being dealt
  // with now, whose code may still use them after this returns.
  for (const auto& [id, entry] : state.windows) {
    if (entry->closed && !entry->window.isNull()) entry->window->deleteLater();
  }
}

bool HasHandler(const WindowRecord& record, UnitId control, int event) {
  return record.handlers.count({control, event}) > 0;
}

void CloseWindow(WindowId window) {
  RuntimeState& state = State();
  auto found = state.windows.find(window);
  // A repeated call stops here, so DestroyWindow may call this again after close() has already
  // come through the window's closeEvent.
  if (found == state.windows.end() || found->second->closed) return;
  WindowRecord& record = *found->second;
  record.closed = true;
  if (!record.window.isNull()) {
    record.window->hide();
    // Deletion is deferred even with no handler running, because this may be called from the
    // widget's own closeEvent. While a handler runs, Raise schedules it instead.
    if (state.handlersRunning == 0) record.window->deleteLater();
  }
  if (AnyWindowOpen()) return;
  CancelWorkerWaits();
  if (state.loop != nullptr) state.loop->quit();
}

void DestroyClosedWindows() {
  ForEachClosedWindow(State().windows, [](WindowId id, WindowRecord& record) {
    // Copied out of the record, since deleting the widget erases the record and its pointer with
    // it.
    QPointer<QWidget> widget = record.window;
    if (widget.isNull()) {
      ForgetWindow(id);
    } else {
      delete widget.data();  // forgets the window through its destroyed signal
    }
  });
}

void ForgetWindow(WindowId window) {
  State().windows.erase(window);
  if (State().windows.empty() && State().loop != nullptr) State().loop->quit();
}

bool WindowMayClose(WindowId window) {
  WindowRecord* record = FindWindow(window);
  if (record == nullptr || record->closingByProgram || record->closeGuard == nullptr) return true;
  return record->closeGuard();
}

void DestroyWindow(WindowId window) {
  WindowRecord* record = FindWindow(window);
  if (record != nullptr && !record->window.isNull()) {
    // Must be set before close(), which asks WindowMayClose on its way; otherwise the guard could
    // refuse the program's own closing.
    record->closingByProgram = true;
    record->window->close();
  }
  // Still needed when the widget is already gone and no closeEvent could mark the record.
  CloseWindow(window);
  if (State().handlersRunning == 0) DestroyClosedWindows();
}
