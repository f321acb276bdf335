// A report view in virtual mode over the control's GBK rows (list_view_ctrl.cpp).
#pragma once

#include <windows.h>

#include <string>

#include "platform/common/cell_table.h"
#include "platform/gui_layout.h"

struct ControlRecord;

struct ListViewState {
  CellTable table;
  std::wstring cellBuffer;  // the text of the cell the view asked for last
};

HWND CreateListView(HWND parent, const ControlLayout& layout, ControlRecord& record);
LRESULT OnListViewNotify(ControlRecord& record, NMHDR* header);
