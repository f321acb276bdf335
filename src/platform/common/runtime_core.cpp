// The core of the GUI runtime (runtime_core.h): the registry, the lifecycle of windows and
// the layout's rules that hold whatever the toolkit; the contract's property calls are in
// control_properties.cpp.
#include "platform/common/runtime_core.h"

#include <algorithm>

#include "platform/worker_wait.h"

CoreState& Core() {
  static CoreState state;
  return state;
}

void FillFromLayout(CoreControl& control, const WindowLayout& window, const ControlLayout& layout) {
  control.window = window.id;
  control.id = layout.id;
  control.kind = layout.kind;
  control.left = layout.left;
  control.top = layout.top;
  control.width = layout.width;
  control.height = layout.height;
  control.visible = layout.visible && layout.kind != ControlKind::Timer;
  control.caption = layout.caption;
  control.linkTarget = layout.linkTarget;
  control.interval =
      layout.kind == ControlKind::Timer && layout.timerInterval > 0 ? layout.timerInterval : 0;
  for (const AccessibleName& named : window.accessibleNames) {
    if (named.control == layout.id) control.accessibleName = named.name;
  }
  control.announced = layout.kind == ControlKind::TransparentLabel &&
                      std::find(window.announcedLabels.begin(), window.announcedLabels.end(),
                                layout.id) != window.announcedLabels.end();
}

ControlPlace GrownPlace(ControlPlace place, int anchors, int extraWidth, int extraHeight) {
  if (anchors & kAnchorGrowWidth) place.width += extraWidth;
  if (anchors & kAnchorGrowHeight) place.height += extraHeight;
  if (anchors & kAnchorMoveDown) place.top += extraHeight;
  return place;
}

std::vector<TabStop> TabStops(const WindowLayout& layout) {
  std::vector<TabStop> stops;
  std::vector<UnitId> strips;
  for (const UnitId id : layout.tabOrder) {
    for (const ControlLayout& control : layout.controls) {
      if (control.id != id || control.parent == 0 || control.parent == layout.id) continue;
      const bool inTabs = std::any_of(
          layout.controls.begin(), layout.controls.end(), [&](const ControlLayout& container) {
            return container.id == control.parent && container.kind == ControlKind::TabbedContainer;
          });
      if (inTabs && std::find(strips.begin(), strips.end(), control.parent) == strips.end()) {
        strips.push_back(control.parent);
        stops.push_back({control.parent, true});
      }
    }
    stops.push_back({id, false});
  }
  return stops;
}

int SteppedPage(int shown, int step, int count) {
  return count <= 0 ? 0 : ((shown + step) % count + count) % count;
}

int MenuItemOfKey(const CoreControl& list, char letter) {
  for (std::size_t i = 0; i < list.menu.size(); ++i) {
    if (letter != 0 && list.menu[i].ctrlKey == letter) return static_cast<int>(i);
  }
  return -1;
}

std::vector<int> ShownMenuItems(const CoreControl& list) {
  std::vector<int> shown;
  for (std::size_t i = 0; i < list.menu.size(); ++i) {
    if (list.menu[i].shown == nullptr || list.menu[i].shown()) shown.push_back(static_cast<int>(i));
  }
  return shown;
}

// ---- The registry ----------------------------------------------------------------------

CoreWindow* FindOpenWindow(WindowId window) {
  auto found = Core().windows.find(window);
  if (found == Core().windows.end() || found->second->closed) return nullptr;
  return found->second.get();
}

CoreControl* FindOpenControl(WindowId window, UnitId control) {
  CoreWindow* record = FindOpenWindow(window);
  return record == nullptr ? nullptr : record->control(control);
}

bool AnyWindowOpen() {
  for (const auto& [id, record] : Core().windows) {
    if (!record->closed) return true;
  }
  return false;
}

bool HasHandler(const CoreWindow& window, UnitId control, int event) {
  return window.handlers.count({control, event}) > 0;
}

bool CanOpenWindow(WindowId window) {
  if (Core().windows.count(window) == 0) return true;
  // A closed window of the same identifier goes first, if no handler still runs.
  if (FindOpenWindow(window) != nullptr || Core().handlersRunning > 0) return false;
  DestroyClosedWindows();
  return Core().windows.count(window) == 0;
}

void WireHandlers(CoreWindow& window, const std::vector<WiringRow>& wiring) {
  for (const WiringRow& row : wiring) window.handlers[{row.control, row.event}] = row.handler;
}

void RegisterWindow(std::unique_ptr<CoreWindow> record) {
  const WindowId id = record->id;
  Core().windows[id] = std::move(record);
  // A window open again: the waits given up when the last one closed may wait again.
  ResumeWorkerWaits();
}

bool RaiseCreated(WindowId window) {
  Raise(window, window, kEventCreated);
  return FindOpenWindow(window) != nullptr;  // else the created handler closed it
}

// ---- Events and the lifecycle of windows ----------------------------------------------

namespace {

// The closed windows, each to go as `when` says; each is looked up anew, since letting one
// go may change the records.
void LetClosedWindowsGo(LetGo when) {
  std::vector<WindowId> closed;
  for (const auto& [id, record] : Core().windows) {
    if (record->closed) closed.push_back(id);
  }
  for (WindowId id : closed) {
    auto found = Core().windows.find(id);
    if (found != Core().windows.end()) PeerLetGo(*found->second, when);
  }
}

// Runs `body` counted as a handler; when it was the outermost one, the windows closed
// meanwhile go once the event being dealt with is over.
template <class Body>
auto RunCounted(Body&& body) {
  CoreState& core = Core();
  ++core.handlersRunning;
  struct Uncount {
    ~Uncount() {
      if (--Core().handlersRunning == 0) LetClosedWindowsGo(LetGo::kAfterEvent);
    }
  } uncount;
  return body();
}

void StopTimers(CoreWindow& window) {
  window.forEachControl([](CoreControl& control) {
    if (control.kind != ControlKind::Timer || control.interval == 0) return;
    PeerRunTimer(control, 0);
    control.interval = 0;
  });
}

// No window is open any more: the program is ending, and the handlers that wait for their
// replies give up.
void EndWhenNoneOpen() {
  if (AnyWindowOpen()) return;
  CancelWorkerWaits();
  PeerEndLoops();
}

}  // namespace

void Raise(WindowId window, UnitId control, int event, int x, int y, int keys) {
  if (Core().programWrites > 0) return;
  CoreWindow* record = FindOpenWindow(window);
  if (record == nullptr) return;
  auto found = record->handlers.find({control, event});
  if (found == record->handlers.end() || found->second == nullptr) return;
  const EventHandler handler = found->second;
  RunCounted([&] { handler(x, y, keys); });
}

bool CloseGuardAllows(WindowId window) {
  const CoreWindow* record = FindOpenWindow(window);
  if (record == nullptr) return false;
  const CloseGuard guard = record->closeGuard;
  if (guard == nullptr) return true;
  const bool allowed = RunCounted([&] { return guard(); });
  // The program may have closed the window itself while the guard asked.
  return allowed && FindOpenWindow(window) != nullptr;
}

void CloseWindow(WindowId window) {
  CoreWindow* record = FindOpenWindow(window);
  if (record == nullptr) return;
  record->closed = true;
  StopTimers(*record);
  PeerHideWindow(*record);
  if (Core().handlersRunning == 0) PeerLetGo(*record, LetGo::kClosed);
  EndWhenNoneOpen();
}

void DestroyClosedWindows() {
  LetClosedWindowsGo(LetGo::kNow);
}

void ForgetWindow(WindowId window) {
  auto found = Core().windows.find(window);
  if (found == Core().windows.end()) return;
  CoreWindow& record = *found->second;
  const bool wasOpen = !record.closed;
  StopTimers(record);
  PeerForgetting(record);
  Core().windows.erase(window);
  // A window gone without closing first ends the loop as its closing would have.
  if (wasOpen) EndWhenNoneOpen();
}

void CloseWindowByProgram(WindowId window) {
  CloseWindow(window);
  if (Core().handlersRunning == 0) DestroyClosedWindows();
}

bool BeforeMessageLoop() {
  if (Core().handlersRunning == 0) DestroyClosedWindows();
  return AnyWindowOpen();
}

void AfterMessageLoop() {
  // The loop ends when the last window closes; its windows go now that every handler has
  // returned, so that none is left when the loop has.
  if (Core().handlersRunning == 0) DestroyClosedWindows();
}

void RunExitRoutineOnce() {
  CoreState& core = Core();
  if (!core.exitRoutineRun && core.exitRoutine != nullptr) {
    core.exitRoutineRun = true;
    core.exitRoutine();
  }
  core.exitRoutineRun = true;
}

void CloseEveryWindow() {
  std::vector<WindowId> ids;
  for (const auto& [id, record] : Core().windows) ids.push_back(id);
  for (WindowId id : ids) CloseWindow(id);
  DestroyClosedWindows();
}

void RuntimeSetExitRoutine(void (*routine)()) {
  Core().exitRoutine = routine;
}

void SetWindowCloseGuard(WindowId window, CloseGuard guard) {
  if (CoreWindow* record = FindOpenWindow(window)) record->closeGuard = guard;
}

bool AskUser(WindowId window, const Text& question, const Text& accept, const Text& decline) {
  if (Core().questionAnswerer) return Core().questionAnswerer(question);
  return PeerAskUser(window, question, accept, decline);
}

void SetQuestionAnswerer(std::function<bool(const Text& question)> answerer) {
  Core().questionAnswerer = std::move(answerer);
}

void BeginBusyPointer() {
  if (Core().busySections++ == 0) PeerShowBusyPointer(true);
}

void EndBusyPointer() {
  if (Core().busySections == 0) return;
  if (--Core().busySections == 0) PeerShowBusyPointer(false);
}
