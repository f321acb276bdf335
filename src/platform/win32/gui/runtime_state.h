// The Win32 GUI runtime's own records: one per window and one per control, the
// registry that finds them by identifier or by window handle, and event raising.
// Shared by the runtime and the files of the control kinds; nothing outside this
// folder sees it.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/gui_layout.h"
#include "platform/gui_runtime.h"
#include "platform/text.h"

class BrowserSite;

struct ControlRecord {
  WindowId window = 0;
  UnitId id = 0;
  ControlKind kind = ControlKind::TransparentLabel;
  HWND hwnd = nullptr;                           // none for a timer
  int offsetX = 0, offsetY = 0;                  // layout position = window position + offset
  int left = 0, top = 0, width = 0, height = 0;  // the layout's, kept for a timer
  Text caption;
  Text linkTarget;
  Text browserAddress;
  std::optional<Rgb> textColour;
  std::optional<Rgb> background;
  HBRUSH backgroundBrush = nullptr;
  bool handPointer = false;
  ComboStyle comboStyle = ComboStyle::PickOnly;
  // Editable combo box: emptied by ComboRemoveAllItems but not yet on the screen, where
  // `emptiedText` still stands (see combo_box_ctrl.cpp).
  bool editEmptied = false;
  Text emptiedText;
  // Combo box: the selection and the edit text when its list last opened, which the box
  // gets back when the list closes without a pick; and a pick just raised, whose trailing
  // selection change raises nothing more.
  int selectionAtDrop = -1;
  Text editTextAtDrop;
  bool justPicked = false;
  // Combo box: items are being put into or taken out of its closed list, which lays
  // itself out once when they are done (see combo_box_ctrl.cpp).
  bool listHeld = false;
  // Radio button: the group it belongs to (radio buttons in a row on one parent), and
  // whether it is the group's first.
  int radioGroup = 0;
  bool startsRadioGroup = false;
  // On a page not shown yet: its window is not made yet (see WindowRecord::unmade).
  bool unmade = false;
  // Timer.
  int interval = 0;
  UINT_PTR timerId = 0;
  // List view: GBK cells, row after row, `rowWidth` of them a row (the column count, at
  // least one), converted only when a cell is drawn.
  std::vector<ListColumn> columns;
  std::size_t rowWidth = 1;
  std::vector<Text> cells;
  std::wstring cellBuffer;
  // Tabbed container: one layer window per page.
  std::vector<HWND> pages;
  // Web browser.
  BrowserSite* browser = nullptr;
  // The font the control draws with; a transparent label draws in cells of
  // `cellHeight` pixels.
  HFONT font = nullptr;
  int cellHeight = 12;
  // What a screen reader calls the control when it has no caption of its own, and for a
  // label whether its new captions are announced.
  Text accessibleName;
  bool announced = false;
};

struct WindowRecord {
  WindowId id = 0;
  HWND hwnd = nullptr;
  // Closed by the user or the program: hidden, raising nothing and out of reach of the
  // runtime's calls; its windows are destroyed once no handler runs.
  bool closed = false;
  std::unordered_map<UnitId, ControlRecord> controls;
  std::map<std::pair<UnitId, int>, EventHandler> handlers;
  std::vector<UnitId> tabOrder;  // the stops of the Tab key; empty: the order of the windows
  // The controls of the pages not shown yet, in the order they are to be created: their
  // windows are made when their page is first shown, or when anything first asks for one
  // of them (see FindControl).
  std::vector<ControlLayout> unmade;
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
  UINT_PTR nextTimerId = 1;
  std::function<void(const Text&)> navigationRecorder;
  std::function<void(const Text&)> openAddressRecorder;
};

RuntimeState& State();
// The window if it is open (not closed), else null.
WindowRecord* FindWindowRecord(WindowId window);
ControlRecord* FindControl(WindowId window, UnitId control);
// Makes the windows of the controls on page `page` (1-based) of the tabbed container
// `container` that wait for that page to be shown.
void MakeUnmadePage(WindowRecord& window, UnitId container, int page);
// The control whose window is `hwnd` (a page layer counts as its container), or null.
ControlRecord* ControlOfHandle(HWND hwnd);

// Runs the handler wired to (control, event), if any, unless the program is writing a
// property. Handlers may run nested (a handler waiting on a request keeps dispatching
// messages), so callers hold nothing across the call: the window may even be gone when
// it returns.
void Raise(WindowId window, UnitId control, int event, int x = 0, int y = 0, int keys = 0);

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

// The window class of the main window, the page layers and the shape box: a plain
// surface in the scheme's face colour that hands its children's notifications to the
// runtime.
const wchar_t* SurfaceClassName();
