// The core of the GUI runtime, the same over every toolkit: the registry of the program's
// windows and their controls, what the program reads back of each control's properties,
// the table of handlers, and the one order in which windows raise events, close and go.
// A backend adds only its toolkit's part: its records derive from CoreWindow and
// CoreControl, and it supplies the peer calls declared at the end of this header, each
// kind's in the file of that kind.
//
// A closed window is gone for the program: none of the runtime's calls finds it or its
// controls, and it raises nothing. Handlers may run nested (a handler waiting on a request
// keeps dispatching events), so nothing is held across a handler: its window may even be
// closed when it returns. The windows closed meanwhile go only once the outermost handler
// has returned, since the code below it may still use them.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/gui_layout.h"
#include "platform/gui_runtime.h"
#include "platform/text.h"

// What the program reads back of a control, whatever the toolkit shows of it. The toolkit's
// own state of the control lives in the backend's record, derived from this one.
struct CoreControl {
  WindowId window = 0;
  UnitId id = 0;
  ControlKind kind = ControlKind::TransparentLabel;
  // The layout's place and showing, which stand for the control while it has no window of
  // the toolkit's (a timer has none).
  int left = 0, top = 0, width = 0, height = 0;
  bool visible = true;
  Text caption;
  // The tip shown while the pointer rests on the control; kept before its window is made.
  Text toolTip;
  // What a screen reader calls the control when it has no caption of its own, and for a
  // label whether screen readers announce its new captions.
  Text accessibleName;
  bool announced = false;
  Text linkTarget;                 // hyperlink box: where it leads; its caption when empty
  Text browserAddress;             // browser: the address of the last navigation
  int interval = 0;                // timer: milliseconds; 0 while stopped
  ListSortMark sortMark;           // list view: the arrow its header shows
  std::vector<ListMenuItem> menu;  // list view: the items of its context menu
  // How the control follows the window's growth beyond its layout size (ResizeAnchor bits).
  int anchors = kAnchorNone;
};

// The record of a control as its layout gives it, before the toolkit makes anything.
void FillFromLayout(CoreControl& control, const WindowLayout& window, const ControlLayout& layout);

// A place of a control, in the layout's units or the toolkit's pixels.
struct ControlPlace {
  int left = 0, top = 0, width = 0, height = 0;
};
// The place of a control that follows the window's growth by `anchors`, in a window
// (extraWidth, extraHeight) larger than its layout size, from its place at the layout size.
ControlPlace GrownPlace(ControlPlace place, int anchors, int extraWidth, int extraHeight);

// A stop of the Tab key: a control of the layout's tab order, or the tab strip of the
// tabbed container `control`.
struct TabStop {
  UnitId control = 0;
  bool strip = false;
};
// The stops in the order of the Tab key: the layout's tab order, where the strip of a
// tabbed container is the stop just before the first of the container's controls.
std::vector<TabStop> TabStops(const WindowLayout& layout);
// The page `step` pages on from page `shown` of `count` (0-based), wrapping round.
int SteppedPage(int shown, int step, int count);

// The event under which the handler of item `index` of a list's context menu is kept
// with the window's wired handlers, so that it runs as they do.
constexpr int MenuItemEvent(int index) {
  return 1000 + index;
}

// The item of a list's context menu that Ctrl with `letter` (an upper-case letter) runs
// from the keyboard, -1 for none.
int MenuItemOfKey(const CoreControl& list, char letter);
// The items that the menu shows as it opens (those whose `shown` lets them), by index.
std::vector<int> ShownMenuItems(const CoreControl& list);

struct CoreWindow {
  virtual ~CoreWindow() = default;
  WindowId id = 0;
  // Closed by the user or the program: hidden, raising nothing and out of reach of the
  // runtime's calls; it goes once no handler runs.
  bool closed = false;
  // Asked before the user's closing of the window closes it; none lets it close.
  CloseGuard closeGuard = nullptr;
  std::map<std::pair<UnitId, int>, EventHandler> handlers;

  // The control's record, made by the toolkit or not yet; null when the window has none.
  virtual CoreControl* control(UnitId unit) = 0;
  virtual void forEachControl(const std::function<void(CoreControl&)>& visit) = 0;
};

// A window whose controls are the backend's records of type Control.
template <class Control>
struct CoreWindowOf : CoreWindow {
  std::unordered_map<UnitId, Control> controls;

  CoreControl* control(UnitId unit) override {
    auto found = controls.find(unit);
    return found == controls.end() ? nullptr : &found->second;
  }
  void forEachControl(const std::function<void(CoreControl&)>& visit) override {
    for (auto& [unit, record] : controls) visit(record);
  }
};

struct CoreState {
  std::map<WindowId, std::unique_ptr<CoreWindow>> windows;
  int handlersRunning = 0;  // handlers on the stack, nested ones included
  int programWrites = 0;    // open ProgramWrite sections
  int busySections = 0;
  void (*exitRoutine)() = nullptr;
  bool exitRoutineRun = false;
  // The seams of the tests (gui_runtime.h).
  std::function<void(const Text&)> navigationRecorder;
  std::function<void(const Text&)> openAddressRecorder;
  std::function<bool(const Text&)> questionAnswerer;
};
CoreState& Core();

// ---- The registry ----------------------------------------------------------------------

// The window if it is open, else null.
CoreWindow* FindOpenWindow(WindowId window);
// The control of an open window, made by the toolkit or not yet, else null.
CoreControl* FindOpenControl(WindowId window, UnitId control);
bool AnyWindowOpen();
bool HasHandler(const CoreWindow& window, UnitId control, int event);
// Whether a window of that identifier may be built: not while one is open, or closed while
// a handler still runs; a closed one goes first.
bool CanOpenWindow(WindowId window);
void WireHandlers(CoreWindow& window, const std::vector<WiringRow>& wiring);
// Registers a window just built.
void RegisterWindow(std::unique_ptr<CoreWindow> record);
// Raises the window's created event; true when the window is still open afterwards, to be
// shown.
bool RaiseCreated(WindowId window);

// Open while the program writes a control property: the notifications that the controls
// send meanwhile are not user actions and raise no event.
struct ProgramWrite {
  ProgramWrite() { ++Core().programWrites; }
  ~ProgramWrite() { --Core().programWrites; }
  ProgramWrite(const ProgramWrite&) = delete;
  ProgramWrite& operator=(const ProgramWrite&) = delete;
};

// ---- Events and the lifecycle of windows ----------------------------------------------

// Runs the handler wired to (control, event) of an open window, if any, unless the program
// is writing a property. When the outermost handler returns, the windows closed meanwhile
// go as soon as the event that raised it has been dealt with.
void Raise(WindowId window, UnitId control, int event, int x = 0, int y = 0, int keys = 0);
// The user closes the window: true when its close guard, if any, lets it close. The guard
// runs as a handler does, counted among them, so that nothing it closes (it may ask the
// user, and events go on meanwhile) goes under its feet.
bool CloseGuardAllows(WindowId window);
// The window closes: its timers stop, it is hidden at once, out of reach of the runtime's
// calls and raising nothing from now on; it goes at once when no handler runs, else when
// the last one has returned. The last window closing ends the message loop and every wait.
void CloseWindow(WindowId window);
// Lets the closed windows go now; only while no handler runs.
void DestroyClosedWindows();
// Drops the record of a window whose toolkit window is gone; the loop ends with the last.
void ForgetWindow(WindowId window);
// The program's own closing of a window (no guard asks): it closes, and goes at once unless
// a handler runs.
void CloseWindowByProgram(WindowId window);
// The message loop: false when it is not to run (no window open). Each side lets the
// windows closed meanwhile go, if no handler runs.
bool BeforeMessageLoop();
void AfterMessageLoop();
// The runtime ends: the exit routine runs now unless it has run already, and never
// afterwards.
void RunExitRoutineOnce();
// Every window closes and goes.
void CloseEveryWindow();

// ---- What each backend supplies ----------------------------------------------------------
//
// The toolkit's part of the calls above and of the contract's properties. A peer gets the
// backend's own record as the core's; it may take it for its own type.

// The control of an open window for a call of the program, made by the toolkit if it was
// waiting to be made (a control of a page not shown yet), else null.
CoreControl* PeerControlForProgram(WindowId window, UnitId control);
// The control's caption, or its tool tip, has been written: the toolkit shows it.
void PeerShowCaption(CoreControl& control);
void PeerShowToolTip(CoreControl& control);
// Runs the timer at `milliseconds` from now on (0 stops it); false for a control that has
// no timer.
bool PeerRunTimer(CoreControl& control, int milliseconds);
// A combo box's items (0 for a box the toolkit has not made), one item's text (of an index
// in the list), and the selection of an index in the list or -1 for none.
int PeerComboItemCount(CoreControl& combo);
Text PeerComboItemText(CoreControl& combo, int index);
void PeerSelectComboItem(CoreControl& combo, int index);
// A list view's number of columns (-1 when it has no header), and the showing of its mark.
int PeerColumnCount(CoreControl& list);
void PeerShowSortMark(CoreControl& list);
// A browser loads `address`.
void PeerNavigate(CoreControl& browser, const Text& address);
// The user's web browser opens `address`.
void PeerOpenAddress(const Text& address);
// Asks the question in the toolkit's modal box (AskUser).
bool PeerAskUser(WindowId window, const Text& question, const Text& accept, const Text& decline);
// A tabbed container's page count and shown page (0-based), and the showing of another.
int PeerPageCount(CoreControl& tabs);
int PeerShownPage(CoreControl& tabs);
void PeerShowPage(CoreControl& tabs, int index);
// The position of a control with a window of the toolkit's, in layout units; false for one
// without (then the layout's place stands for it).
bool PeerPlaceOf(CoreControl& control, ControlPlace& place);
bool PeerMoveLeft(CoreControl& control, int left);
bool PeerVisibleOf(CoreControl& control, bool& visible);
// The controls with resize anchors take their places for the window's present size.
void ApplyResizeAnchors(WindowId window);
// A window has closed: it is hidden now.
void PeerHideWindow(CoreWindow& window);
// Screen readers hear that the label's name has changed, or hear `caption` announced once
// wherever the focus is.
void PeerTellNameChanged(CoreControl& label);
void PeerAnnounceCaption(CoreControl& label);
// A closed window goes, and is forgotten as it goes (ForgetWindow): kNow at once; kClosed
// just after it has closed, with no handler running, as soon as the toolkit may; kAfterEvent
// once the toolkit is back in its event loop, since the event being dealt with (whose
// handler closed it) may still use it.
enum class LetGo { kNow, kClosed, kAfterEvent };
void PeerLetGo(CoreWindow& window, LetGo when);
// The toolkit window of a window being forgotten is going: the toolkit lets go of what the
// window's controls hold.
void PeerForgetting(CoreWindow& window);
// The last window has closed: the message loops end.
void PeerEndLoops();
// The busy pointer shows, or no longer does.
void PeerShowBusyPointer(bool busy);
