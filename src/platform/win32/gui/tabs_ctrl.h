// A tab strip with one layer window per page, the parents of the page's controls
// (tabs_ctrl.cpp).
#pragma once

#include <windows.h>

#include <vector>

#include "platform/gui_layout.h"

struct ControlRecord;

struct TabsState {
  std::vector<HWND> pages;  // one layer window per page
};

HWND CreateTabs(HWND parent, const ControlLayout& layout, ControlRecord& record);
void OnTabsNotify(ControlRecord& record, NMHDR* header);
// Makes page `index` (0-based) the current one, as a click on its tab does.
void ShowTabPage(ControlRecord& record, int index);
// The same, and a focused control that the new page hides gives the focus to the tab strip.
void ShowTabPageKeepingFocus(ControlRecord& record, int index);
// Draws one tab in the scheme's colours; false for an item that is not a tab.
bool DrawSchemeTab(const DRAWITEMSTRUCT& item);
// Lays the page layers out again below the strip, after the container or its font changed.
void PlacePages(const ControlRecord& record);
// Lets the tabs of `tabs` through `shape` where the shape lies over the tab strip.
void LetTabsThrough(const ControlRecord& tabs, HWND shape);
