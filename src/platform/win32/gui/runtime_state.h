// The Win32 GUI runtime's own records: one per window and one per control, the
// registry that finds them by identifier or by window handle, and event raising.
// Shared by the files of the runtime and of the control kinds; nothing outside this
// folder sees it.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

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
#include "platform/common/runtime_core.h"
#include "platform/gui_layout.h"
#include "platform/gui_runtime.h"
#include "platform/text.h"
#include "radio_button_ctrl.h"
#include "tabs_ctrl.h"
#include "timer_ctrl.h"

// What a control of one kind keeps beyond what every control has; declared beside the
// kind's own file, which fills it in when it makes the control.
using OwnState = std::variant<std::monostate, LabelState, ComboBoxState, ListViewState, TabsState,
                              RadioState, TimerState, BrowserState>;

// A control: what the core keeps of it, and its windows and drawing.
struct ControlRecord : CoreControl {
  HWND hwnd = nullptr;           // none for a timer
  int offsetX = 0, offsetY = 0;  // layout position = window position + offset
  std::optional<Rgb> textColour;
  std::optional<Rgb> background;
  // On a page not shown yet: its window is not made yet (see WindowRecord::waiting).
  bool waiting = false;
  // The font the control draws with, at the window's DPI, and the layout's choice of it.
  HFONT font = nullptr;
  std::optional<FontChoice> fontChoice;
  // What a screen reader calls the control when it has no caption of its own.
  Text accessibleName;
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

struct WindowRecord : CoreWindowOf<ControlRecord> {
  HWND hwnd = nullptr;
  // How the layout's units become the window's pixels: the DPI of its monitor.
  DpiScale scale;
  std::vector<UnitId> tabOrder;  // the stops of the Tab key; empty: the order of the windows
  // The controls of the pages not shown yet, in the order they are to be created: their
  // windows are made when their page is first shown, or when a call of the program first
  // reaches one of them (see window_builder.h).
  std::vector<ControlLayout> waiting;
};

struct RuntimeState {
  bool initialised = false;
  bool oleStarted = false;
  std::unordered_map<HWND, std::pair<WindowId, UnitId>> byHandle;
  int loopDepth = 0;  // RuntimeRunMessageLoop frames
};

RuntimeState& State();
// The window if it is open (not closed), else null.
inline WindowRecord* FindWindowRecord(WindowId window) {
  return static_cast<WindowRecord*>(FindOpenWindow(window));
}
// The window, open or closed, else null.
WindowRecord* AnyWindowRecord(WindowId window);
// The identifier of the open or closed window whose top-level window is `hwnd`, else 0.
WindowId WindowOfHandle(HWND hwnd);
// The control of an open window, made or waiting for its page, else null. Finding one
// makes nothing: the calls of the program reach a control through MadeControl
// (window_builder.h).
inline ControlRecord* FindControl(WindowId window, UnitId control) {
  return static_cast<ControlRecord*>(FindOpenControl(window, control));
}
// The core's record of a control of this runtime, as this runtime's.
inline ControlRecord& RecordOf(CoreControl& control) {
  return static_cast<ControlRecord&>(control);
}
// The control whose window is `hwnd` (a page layer counts as its container), or null.
ControlRecord* ControlOfHandle(HWND hwnd);

// Posted to a closed window: destroy the closed windows if no handler runs.
constexpr UINT kDestroyClosed = WM_APP + 1;

// Whether `hwnd` is a dialog box of the system's, such as the box of a question (AskUser):
// every loop of the thread hands its keys to the dialog manager, as the box's own loop does.
bool IsSystemDialog(HWND hwnd);
// Gives the controls of a system's message box `box` the program's `font`, the box growing
// where its question needs more room in it (as AskUser's box does).
void UseProgramFontInBox(HWND box, HFONT font);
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
