// The core of the GUI runtime (runtime_core.h): the registry, the lifecycle of windows, and
// the contract's calls whose rules hold whatever the toolkit.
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

// ---- Common properties ---------------------------------------------------------------

namespace {

// One number of the control's place: the toolkit's where it has a window of the control,
// else the layout's.
int PlaceNumber(WindowId window, UnitId control, int ControlPlace::*number) {
  CoreControl* record = PeerControlForProgram(window, control);
  if (record == nullptr) return 0;
  ControlPlace place{record->left, record->top, record->width, record->height};
  PeerPlaceOf(*record, place);
  return place.*number;
}

}  // namespace

int ControlLeft(WindowId window, UnitId control) {
  return PlaceNumber(window, control, &ControlPlace::left);
}

int ControlTop(WindowId window, UnitId control) {
  return PlaceNumber(window, control, &ControlPlace::top);
}

int ControlWidth(WindowId window, UnitId control) {
  return PlaceNumber(window, control, &ControlPlace::width);
}

int ControlHeight(WindowId window, UnitId control) {
  return PlaceNumber(window, control, &ControlPlace::height);
}

void SetControlLeft(WindowId window, UnitId control, int left) {
  CoreControl* record = PeerControlForProgram(window, control);
  if (record == nullptr) return;
  ProgramWrite writing;
  if (!PeerMoveLeft(*record, left)) record->left = left;
}

bool ControlVisible(WindowId window, UnitId control) {
  CoreControl* record = PeerControlForProgram(window, control);
  if (record == nullptr) return false;
  bool visible = record->visible;
  PeerVisibleOf(*record, visible);
  return visible;
}

Text ControlCaption(WindowId window, UnitId control) {
  const CoreControl* record = PeerControlForProgram(window, control);
  return record == nullptr ? Text() : record->caption;
}

void SetControlCaption(WindowId window, UnitId control, const Text& caption) {
  CoreControl* record = PeerControlForProgram(window, control);
  if (record == nullptr) return;
  const bool changed = record->caption != caption;
  record->caption = caption;
  ProgramWrite writing;
  PeerShowCaption(*record);
  if (record->kind != ControlKind::TransparentLabel) return;
  // Screen readers hear of a label's new name, and an announced label's new caption is
  // said once each time it is written.
  if (changed) PeerTellNameChanged(*record);
  if (record->announced) PeerAnnounceCaption(*record);
}

Text ControlToolTip(WindowId window, UnitId control) {
  const CoreControl* record = FindOpenControl(window, control);
  return record == nullptr ? Text() : record->toolTip;
}

void SetControlToolTip(WindowId window, UnitId control, const Text& tip) {
  // A control waiting for its page keeps the tip until it is made.
  CoreControl* record = FindOpenControl(window, control);
  if (record == nullptr) return;
  record->toolTip = tip;
  PeerShowToolTip(*record);
}

void SetControlResizeAnchors(WindowId window, UnitId control, int anchors) {
  CoreControl* record = PeerControlForProgram(window, control);
  if (record == nullptr) return;
  record->anchors = anchors;
  ApplyResizeAnchors(window);
}

// ---- Combo boxes ---------------------------------------------------------------------------

namespace {

CoreControl* ComboFor(WindowId window, UnitId combo) {
  CoreControl* record = PeerControlForProgram(window, combo);
  return record == nullptr || record->kind != ControlKind::ComboBox ? nullptr : record;
}

}  // namespace

int ComboItemCount(WindowId window, UnitId combo) {
  CoreControl* record = ComboFor(window, combo);
  return record == nullptr ? 0 : PeerComboItemCount(*record);
}

Text ComboItemText(WindowId window, UnitId combo, int index) {
  CoreControl* record = ComboFor(window, combo);
  if (record == nullptr || index < 0 || index >= PeerComboItemCount(*record)) return Text();
  return PeerComboItemText(*record, index);
}

void SetComboSelection(WindowId window, UnitId combo, int index) {
  CoreControl* record = ComboFor(window, combo);
  if (record == nullptr) return;
  // Past the last item: the last; below 0, or in an empty list: none.
  const int count = PeerComboItemCount(*record);
  if (index >= count) index = count - 1;
  if (index < 0) index = -1;
  ProgramWrite writing;
  PeerSelectComboItem(*record, index);
}

// ---- Timer ---------------------------------------------------------------------------------

int TimerInterval(WindowId window, UnitId timer) {
  const CoreControl* record = FindOpenControl(window, timer);
  return record == nullptr || record->kind != ControlKind::Timer ? 0 : record->interval;
}

void SetTimerInterval(WindowId window, UnitId timer, int milliseconds) {
  CoreControl* record = FindOpenControl(window, timer);
  if (record == nullptr || record->kind != ControlKind::Timer) return;
  if (milliseconds < 0) milliseconds = 0;
  if (milliseconds == record->interval) return;  // a running timer keeps its phase
  // Another interval starts the timer afresh.
  if (PeerRunTimer(*record, milliseconds)) record->interval = milliseconds;
}

// ---- List view -----------------------------------------------------------------------------

ListSortMark ListViewSortMark(WindowId window, UnitId list) {
  const CoreControl* record = PeerControlForProgram(window, list);
  return record == nullptr || record->kind != ControlKind::ListView ? ListSortMark()
                                                                    : record->sortMark;
}

void SetListViewSortMark(WindowId window, UnitId list, ListSortMark mark) {
  CoreControl* record = PeerControlForProgram(window, list);
  if (record == nullptr || record->kind != ControlKind::ListView) return;
  const int columns = PeerColumnCount(*record);
  if (columns < 0) return;
  if (mark.column < 0 || mark.column >= columns) mark = ListSortMark();
  record->sortMark = mark;
  ProgramWrite writing;
  PeerShowSortMark(*record);
}

void SetListViewMenu(WindowId window, UnitId list, std::vector<ListMenuItem> items) {
  CoreWindow* owner = FindOpenWindow(window);
  CoreControl* record = PeerControlForProgram(window, list);
  if (owner == nullptr || record == nullptr || record->kind != ControlKind::ListView) return;
  for (std::size_t i = 0; i < record->menu.size(); ++i) {
    owner->handlers.erase({list, MenuItemEvent(static_cast<int>(i))});
  }
  record->menu = std::move(items);
  for (std::size_t i = 0; i < record->menu.size(); ++i) {
    owner->handlers[{list, MenuItemEvent(static_cast<int>(i))}] = record->menu[i].handler;
  }
}

// ---- Tabbed containers ---------------------------------------------------------------------

int TabbedPage(WindowId window, UnitId tabs) {
  CoreControl* record = PeerControlForProgram(window, tabs);
  if (record == nullptr || record->kind != ControlKind::TabbedContainer) return 0;
  return PeerShownPage(*record) + 1;
}

void SetTabbedPage(WindowId window, UnitId tabs, int page) {
  CoreControl* record = PeerControlForProgram(window, tabs);
  if (record == nullptr || record->kind != ControlKind::TabbedContainer) return;
  // A click on the tab already shown changes nothing.
  if (page < 1 || page > PeerPageCount(*record) || page == PeerShownPage(*record) + 1) return;
  ProgramWrite writing;
  PeerShowPage(*record, page - 1);
}

// ---- Web browser and hyperlink -------------------------------------------------------------

void BrowserNavigate(WindowId window, UnitId browser, const Text& address) {
  CoreControl* record = PeerControlForProgram(window, browser);
  if (record == nullptr || record->kind != ControlKind::WebBrowser) return;
  record->browserAddress = address;
  if (Core().navigationRecorder) {
    Core().navigationRecorder(address);
    return;
  }
  PeerNavigate(*record, address);
}

Text BrowserAddress(WindowId window, UnitId browser) {
  const CoreControl* record = FindOpenControl(window, browser);
  return record == nullptr ? Text() : record->browserAddress;
}

void OpenHyperlink(WindowId window, UnitId hyperlink) {
  const CoreControl* record = PeerControlForProgram(window, hyperlink);
  if (record == nullptr || record->kind != ControlKind::HyperlinkBox) return;
  const Text address = record->linkTarget.empty() ? record->caption : record->linkTarget;
  if (address.empty()) return;
  if (Core().openAddressRecorder) {
    Core().openAddressRecorder(address);
    return;
  }
  PeerOpenAddress(address);
}

void SetBrowserNavigationRecorder(std::function<void(const Text& address)> recorder) {
  Core().navigationRecorder = std::move(recorder);
}

void SetOpenAddressRecorder(std::function<void(const Text& address)> recorder) {
  Core().openAddressRecorder = std::move(recorder);
}
