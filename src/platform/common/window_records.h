// The windows that a GUI runtime keeps, and how their handlers run, the same on every
// runtime. Each runtime has records of its own (a window's record has at least `closed`,
// `controls` by unit and `handlers` by control and event); these templates work on them.
//
// A closed window is gone for the program: none of the runtime's calls finds it or its
// controls, and it raises nothing. Handlers may run nested (a handler waiting on a request
// keeps dispatching events), so nothing is held across a handler: its window may even be
// closed when it returns. The windows closed meanwhile go only once the outermost handler
// has returned, since the code below it may still use them.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/gui_runtime.h"

template <class Record>
using WindowRecords = std::map<WindowId, std::unique_ptr<Record>>;

// The record of the window if it is open, else null.
template <class Record>
Record* FindOpenWindow(const WindowRecords<Record>& windows, WindowId window) {
  auto found = windows.find(window);
  if (found == windows.end() || found->second->closed) return nullptr;
  return found->second.get();
}

template <class Record>
bool AnyWindowOpenIn(const WindowRecords<Record>& windows) {
  for (const auto& [id, record] : windows) {
    if (!record->closed) return true;
  }
  return false;
}

// The record of a control of an open window, else null.
template <class Record>
auto* FindOpenControl(const WindowRecords<Record>& windows, WindowId window, UnitId control) {
  Record* record = FindOpenWindow(windows, window);
  using Control = typename decltype(record->controls)::mapped_type;
  if (record == nullptr) return static_cast<Control*>(nullptr);
  auto found = record->controls.find(control);
  return found == record->controls.end() ? static_cast<Control*>(nullptr) : &found->second;
}

// Runs the handler wired to (control, event) of the open window, if any, counted in
// `running` (the handlers on the stack) while it runs. True when the handler that has
// just returned was the outermost one: the runtime may then let the closed windows go.
template <class Record>
bool RunWiredHandler(const WindowRecords<Record>& windows, int& running, WindowId window,
                     UnitId control, int event, int x, int y, int keys) {
  Record* record = FindOpenWindow(windows, window);
  if (record == nullptr) return false;
  auto found = record->handlers.find({control, event});
  if (found == record->handlers.end() || found->second == nullptr) return false;
  const EventHandler handler = found->second;
  ++running;
  handler(x, y, keys);
  return --running == 0;
}

// Calls `destroy(id, record)` for each window that is closed (one at a time, each looked up
// anew, since destroying one may change the records): the runtime lets them go.
template <class Record, class Destroy>
void ForEachClosedWindow(const WindowRecords<Record>& windows, Destroy&& destroy) {
  std::vector<WindowId> closed;
  for (const auto& [id, record] : windows) {
    if (record->closed) closed.push_back(id);
  }
  for (WindowId id : closed) {
    auto found = windows.find(id);
    if (found != windows.end()) destroy(id, *found->second);
  }
}

// The runtime ends: the exit routine runs now unless it has run already, and never
// afterwards; `run` records that.
inline void RunExitRoutineOnce(void (*routine)(), bool& run) {
  if (!run && routine != nullptr) {
    run = true;
    routine();
  }
  run = true;
}

// Closes every window with `close(id)`, which may change the records.
template <class Record, class Close>
void CloseEveryWindow(const WindowRecords<Record>& windows, Close&& close) {
  std::vector<WindowId> ids;
  for (const auto& [id, record] : windows) ids.push_back(id);
  for (WindowId id : ids) close(id);
}
