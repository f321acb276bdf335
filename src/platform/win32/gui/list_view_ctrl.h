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
  std::wstring tipBuffer;   // the tip of the cell the view asked for last
  int menuColumn = -1;      // the column its menu opened on last (ListViewMenuColumn)
};

HWND CreateListView(HWND parent, const ControlLayout& layout, ControlRecord& record);
// Puts the table's columns into the view, at `scale`.
void InsertColumns(HWND list, const CellTable& table, const DpiScale& scale);
// list_view_looks.cpp: the cells' backgrounds and tips, and a double click on a row; true when
// `header` was one of those, with the answer in `result`.
bool OnListViewLooksNotify(ControlRecord& record, ListViewState& own, NMHDR* header,
                           LRESULT& result);
// The column of the cell at `screen` (-1 off the cells).
int ListViewColumnAt(HWND list, POINT screen);
LRESULT OnListViewNotify(ControlRecord& record, NMHDR* header);
// Gives the columns their widths at the window's new scale, from those they had at `old`.
void RescaleColumns(const ControlRecord& record, const DpiScale& old);
// list_view_table.cpp: the context menu of the program's items and their Ctrl keys, on a
// list view just made; and the selection of rows that have moved, which start unselected.
void InstallListViewMenu(HWND list);
void ClearListViewSelection(HWND list);
