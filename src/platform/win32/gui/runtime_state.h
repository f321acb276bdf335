// The Win32 GUI runtime's own records: one per window and one per control, the
// registry that finds them by identifier or by window handle, and event raising.
// Shared by the files of the runtime and of the control kinds; nothing outside this
// folder sees it.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "browser_ctrl.h"
#include "combo_box_ctrl.h"
#include "dpi_scale.h"
#include "hyperlink_ctrl.h"
#include "label_ctrl.h"
#include "list_view_ctrl.h"
#include "platform/gui_layout.h"
#include "platform/gui_runtime.h"
#include "platform/text.h"
#include "radio_button_ctrl.h"
#include "tabs_ctrl.h"
#include "timer_ctrl.h"

// What a control of one kind keeps beyond what every control has; declared beside the
// kind's own file, which fills it in when it makes the control.
using OwnState = std::variant<std::monostate, LabelState, HyperlinkState, ComboBoxState,
                              ListViewState, TabsState, RadioState, TimerState, BrowserState>;

struct ControlRecord {
  WindowId window = 0;
  UnitId id = 0;
  ControlKind kind = ControlKind::TransparentLabel;
  HWND hwnd = nullptr;                           // none for a timer
  int offsetX = 0, offsetY = 0;                  // layout position = window position + offset
  int left = 0, top = 0, width = 0, height = 0;  // the layout's, kept for a timer
  Text caption;
  std::optional<Rgb> textColour;
  std::optional<Rgb> background;
  // On a page not shown yet: its window is not made yet (see WindowRecord::waiting).
  bool waiting = false;
  // The font the control draws with, at the window's DPI, and the layout's choice of it.
  HFONT font = nullptr;
  std::optional<FontChoice> fontChoice;
  // What a screen reader calls the control when it has no caption of its own, and for a
  // label whether its new captions are announced.
  Text accessibleName;
  // The tip shown while the pointer rests on the control; kept before its window is made.
  Text toolTip;
  bool announced = false;
  OwnState own;
};

// The state of the control's own kind, or null when the control is of another kind or
// its window is not made yet.
template <class KindState>
KindState* StateOf(ControlRecord& record) {
  return std::get_if<KindState>(&record.own);
}
template <class KindState>
const KindState* StateOf(const ControlRecord& record) {
  return std::get_if<KindState>(&record.own);
}

struct WindowRecord {
  WindowId id = 0;
  HWND hwnd = nullptr;
  // How the layout's units become the window's pixels: the DPI of its monitor.
  DpiScale scale;
  // Closed by the user or the program: hidden, raising nothing and out of reach of the
  // runtime's calls; its windows are destroyed once no handler runs.
  bool closed = false;
  // Asked before the user's closing of the window closes it; none lets it close.
  CloseGuard closeGuard = nullptr;
  std::unordered_map<UnitId, ControlRecord> controls;
  std::map<std::pair<UnitId, int>, EventHandler> handlers;
  std::vector<UnitId> tabOrder;  // the stops of the Tab key; empty: the order of the windows
  // The controls of the pages not shown yet, in the order they are to be created: their
  // windows are made when their page is first shown, or when a call of the program first
  // reaches one of them (see window_builder.h).
  std::vector<ControlLayout> waiting;
};

struct RuntimeState {
  bool initialised = false;
  bool oleStarted = false;
  void (*exitRoutine)() = nullptr;
  bool exitRoutineRun = false;
  std::map<WindowId, std::unique_ptr<WindowRecord>> windows;
  std::unordered_map<HWND, std::pair<WindowId, UnitId>> byHandle;
  int loopDepth = 0;        // RuntimeRunMessageLoop frames
  int programWrites = 0;    // open ProgramWrite sections
  int handlersRunning = 0;  // handlers on the stack, nested ones included
  int busySections = 0;
};

RuntimeState& State();
// The window if it is open (not closed), else null.
WindowRecord* FindWindowRecord(WindowId window);
// The identifier of the open or closed window whose top-level window is `hwnd`, else 0.
WindowId WindowOfHandle(HWND hwnd);
bool AnyWindowOpen();
// The control of an open window, made or waiting for its page, else null. Finding one
// makes nothing: the calls of the program reach a control through MadeControl
// (window_builder.h).
ControlRecord* FindControl(WindowId window, UnitId control);
// The control whose window is `hwnd` (a page layer counts as its container), or null.
ControlRecord* ControlOfHandle(HWND hwnd);

// Posted to a closed window: destroy the closed windows if no handler runs.
constexpr UINT kDestroyClosed = WM_APP + 1;

// Runs the handler wired to (control, event), if any, unless the program is writing a
// property. Handlers may run nested (a handler waiting on a request keeps dispatching
// messages), so callers hold nothing across the call: the window may even be gone when
// it returns.
void Raise(WindowId window, UnitId control, int event, int x = 0, int y = 0, int keys = 0);

// The window closes: hidden at once, out of reach of the runtime's calls and raising
// nothing from now on; its windows go at once when no handler runs, else when the last
// one has returned. The last window closing ends the message loop and every wait.
void CloseWindow(WindowId window);
// The user closes the window (WM_CLOSE): true when its close guard, if any, lets it close.
// The guard runs as a handler does, so that nothing it closes goes under its feet.
bool CloseGuardAllows(WindowId window);
// Whether `hwnd` is a dialog box of the system's, such as the box of a question (AskUser):
// every loop of the thread hands its keys to the dialog manager, as the box's own loop does.
bool IsSystemDialog(HWND hwnd);
// Gives the controls of a system's message box `box` the program's `font`, the box growing
// where its question needs more room in it (as AskUser's box does).
void UseProgramFontInBox(HWND box, HFONT font);
// Destroys the windows of the closed windows now; only while no handler runs.
void DestroyClosedWindows();
// Drops the records of a window whose windows are being destroyed.
void ForgetWindow(WindowId window);

// Open while the program writes a control property: the notifications that the
// controls send meanwhile are not user actions and raise no event.
struct ProgramWrite {
  ProgramWrite() { ++State().programWrites; }
  ~ProgramWrite() { --State().programWrites; }
  ProgramWrite(const ProgramWrite&) = delete;
  ProgramWrite& operator=(const ProgramWrite&) = delete;
};

// The key-state bits of a mouse message's wParam, with the Alt key's state.
int KeyStateOfMouseMessage(WPARAM wParam);

// The cursor that the busy pointer shows, or null while no busy section is open.
HCURSOR BusyCursorOrNull();
// Shows the busy pointer while a busy section is open, as a window asked for its pointer
// does; false when none is open.
bool ShowBusyPointer();
// Fills the client area of `hwnd` with `brush`, as a window erases its background.
void FillClientArea(HWND hwnd, HDC dc, HBRUSH brush);

// The window rectangle of a control in its parent's client coordinates.
RECT PlaceOf(HWND hwnd);
// The scale of the window that the control belongs to.
DpiScale ScaleOf(const ControlRecord& record);
