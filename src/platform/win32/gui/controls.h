// The control kinds of the Win32 GUI runtime, one file each: how each is created from
// its layout and how it answers the notifications it sends to its parent surface.
#pragma once

#include "runtime_state.h"

// Every Create* makes the control's window as a child of `parent` at the layout's
// position less the record's offset, fills in the record, and returns the window (null
// when it could not be made).

// label_ctrl.cpp: a transparent label drawn in character cells.
HWND CreateTransparentLabel(HWND parent, const ControlLayout& layout, ControlRecord& record);
void RepaintLabel(const ControlRecord& record);

// button_ctrl.cpp: a push button drawn in the scheme's colours.
HWND CreateButton(HWND parent, const ControlLayout& layout, ControlRecord& record);
bool DrawSchemeButton(const DRAWITEMSTRUCT& item);

// check_box_ctrl.cpp and radio_button_ctrl.cpp: boxes that toggle themselves. A radio
// button that `startsGroup` begins a new group of radio buttons.
HWND CreateCheckBox(HWND parent, const ControlLayout& layout, ControlRecord& record);
HWND CreateRadioButton(HWND parent, const ControlLayout& layout, ControlRecord& record,
                       bool startsGroup);

// combo_box_ctrl.cpp
HWND CreateComboBox(HWND parent, const ControlLayout& layout, ControlRecord& record);
void OnComboCommand(ControlRecord& record, WORD code);

// list_view_ctrl.cpp: a report view in virtual mode over the record's GBK rows.
HWND CreateListView(HWND parent, const ControlLayout& layout, ControlRecord& record);
LRESULT OnListViewNotify(ControlRecord& record, NMHDR* header);
// list_view_table.cpp: the context menu of the program's items, with their Ctrl keys, on a
// list view just made; and the selection of new rows, which start unselected.
void InstallListViewMenu(WindowId window, UnitId list, HWND hwnd);
void ClearListViewSelection(HWND list);

// tabs_ctrl.cpp: a tab strip with one layer window per page; the layers are the
// parents of the page's controls.
HWND CreateTabs(HWND parent, const ControlLayout& layout, ControlRecord& record);
void OnTabsNotify(ControlRecord& record, NMHDR* header);
// Draws one tab in the scheme's colours; false for an item that is not a tab.
bool DrawSchemeTab(const DRAWITEMSTRUCT& item);
// Lets the tabs of `tabs` through `shape` where the shape lies over the tab strip.
void LetTabsThrough(const ControlRecord& tabs, HWND shape);

// shape_box_ctrl.cpp: a borderless, unfilled frame over the window's background.
HWND CreateShapeBox(HWND parent, const ControlLayout& layout, ControlRecord& record);

// edit_ctrl.cpp
HWND CreateEditBox(HWND parent, const ControlLayout& layout, ControlRecord& record);

// hyperlink_ctrl.cpp
HWND CreateHyperlinkBox(HWND parent, const ControlLayout& layout, ControlRecord& record);

// timer_ctrl.cpp: a timer on the main window's message queue.
void CreateTimer(HWND window, const ControlLayout& layout, ControlRecord& record);
void OnTimerMessage(WindowId window, UINT_PTR timerId);
void StopTimer(ControlRecord& record, HWND owner);

// browser_ctrl.cpp: the system's web browser control in a host window.
HWND CreateBrowser(HWND parent, const ControlLayout& layout, ControlRecord& record);
void CloseBrowser(ControlRecord& record);

// window_growth.cpp: the window's layout size (remembered once it is made) as its least
// size, and the controls placed by their resize anchors for its present size.
void RememberLayoutSize(WindowId window, HWND hwnd);
void LimitToLayoutSize(WindowId window, MINMAXINFO& limits);
void ApplyResizeAnchors(WindowId window);
