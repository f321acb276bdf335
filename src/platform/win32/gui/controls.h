// The control kinds of the Win32 GUI runtime, one file each: how each is created from
// its layout and how it answers the notifications it sends to its parent surface. The
// kinds that keep state of their own declare it in their own header.
#pragma once

#include <string>

#include "runtime_state.h"

// Every Create* makes the control's window as a child of `parent` at the layout's
// position less the record's offset, fills in the record, and returns the window (null
// when it could not be made). Layout positions and sizes are in layout units, made
// pixels at the window's scale; the record's offset is in pixels.

// The window of a control, made as every kind's is: a child window of `windowClass` at
// the layout's position less the record's offset, of the layout's size (a `height` of
// its own, in layout units, where the window is taller than the control, as a combo
// box's with its list).
struct ControlWindow {
  const wchar_t* windowClass = L"";
  DWORD style = 0;
  DWORD extendedStyle = 0;
  std::wstring text{};
  std::optional<int> height{};
  // Whether the control draws in the layout's font, which its window is given.
  bool takesFont = true;
};
HWND CreateControlWindow(HWND parent, const ControlLayout& layout, ControlRecord& record,
                         const ControlWindow& window);

// button_ctrl.cpp: a push button drawn in the scheme's colours.
HWND CreateButton(HWND parent, const ControlLayout& layout, ControlRecord& record);
bool DrawSchemeButton(const DRAWITEMSTRUCT& item);

// check_box_ctrl.cpp: a box that toggles itself.
HWND CreateCheckBox(HWND parent, const ControlLayout& layout, ControlRecord& record);

// shape_box_ctrl.cpp: a borderless, unfilled frame over the window's background.
HWND CreateShapeBox(HWND parent, const ControlLayout& layout, ControlRecord& record);

// edit_ctrl.cpp
HWND CreateEditBox(HWND parent, const ControlLayout& layout, ControlRecord& record);

// accessibility.cpp: the control's accessible object for screen readers: named by the
// record's accessible name (a label by its caption, as static text), a list view a table.
void ExposeToReaders(const ControlRecord& record);
// Screen readers say `notice` once, wherever the focus is, as told by the top-level window
// `window`: its alert object (a child window of it named by the notice) raises the
// system's alert, and where the system has UI Automation's notification event, the window
// raises that too.
void AnnounceToReaders(HWND window, const std::wstring& notice);
// The tab strip shows another page: screen readers hear its new name, the page's title.
void TellPageShown(const ControlRecord& tabs);
// tool_tip_ctrl.cpp: hands the control's tip to its window's tool-tip control (an empty
// tip takes the control out of it).
void AttachToolTip(const ControlRecord& record);

// window_growth.cpp: the window's layout size (remembered once it is made) as its least
// size, and the controls placed by their resize anchors for its present size (its
// ApplyResizeAnchors, platform/common/runtime_core.h).
void RememberLayoutSize(WindowId window, HWND hwnd, SIZE layoutUnits);
void LimitToLayoutSize(WindowId window, MINMAXINFO& limits);
// The client size of the window's layout in layout units (`layoutUnits` above).
SIZE LayoutClientUnits(WindowId window);
