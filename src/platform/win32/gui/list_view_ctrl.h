// A report view in virtual mode over the control's GBK rows (list_view_ctrl.cpp).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/common/cell_table.h"
#include "platform/gui_layout.h"
#include "platform/gui_runtime.h"

struct ControlRecord;
struct DpiScale;

struct ListViewState {
  CellTable table;
  std::wstring cellBuffer;  // the text of the cell the view asked for last
};

HWND CreateListView(HWND parent, const ControlLayout& layout, ControlRecord& record);
LRESULT OnListViewNotify(ControlRecord& record, NMHDR* header);
// Gives the columns their widths at the window's new scale, from those they had at `old`.
void RescaleColumns(const ControlRecord& record, const DpiScale& old);
// list_view_table.cpp: the context menu of the program's items and their Ctrl keys, on a
// list view just made; and the selection of rows that have moved, which start unselected.
void InstallListViewMenu(HWND list);
void ClearListViewSelection(HWND list);
