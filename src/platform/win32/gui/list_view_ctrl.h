// A report view in virtual mode over the control's GBK rows (list_view_ctrl.cpp).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/common/cell_table.h"
#include "platform/gui_layout.h"
#include "platform/gui_runtime.h"

struct ControlRecord;

struct ListViewState {
  CellTable table;
  std::wstring cellBuffer;         // the text of the cell the view asked for last
  std::vector<ListMenuItem> menu;  // its context menu (list_view_table.cpp)
  ListSortMark sortMark;           // the arrow its header shows
};

HWND CreateListView(HWND parent, const ControlLayout& layout, ControlRecord& record);
LRESULT OnListViewNotify(ControlRecord& record, NMHDR* header);
// list_view_table.cpp: the context menu of the program's items and their Ctrl keys, on a
// list view just made; and the selection of rows that have moved, which start unselected.
void InstallListViewMenu(HWND list);
void ClearListViewSelection(HWND list);
