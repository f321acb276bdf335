// A report view in virtual mode: the rows live in the runtime as GBK cells, and the
// control asks for a cell's text only when it draws it.

// The Windows headers come first, through the runtime's own header.
#include "controls.h"

#include <commctrl.h>

#include <algorithm>

#include "gbk_wide.h"
#include "theme.h"

namespace {

ControlRecord* ListOf(WindowId window, UnitId list) {
  ControlRecord* record = FindControl(window, list);
  return record != nullptr && record->kind == ControlKind::ListView ? record : nullptr;
}

int FormatOf(Alignment alignment) {
  switch (alignment) {
    case Alignment::Centre:
      return LVCFMT_CENTER;
    case Alignment::Right:
      return LVCFMT_RIGHT;
    case Alignment::Left:
      break;
  }
  return LVCFMT_LEFT;
}

int RowCount(const ControlRecord& record) {
  return static_cast<int>(record.cells.size() / record.rowWidth);
}

bool InTable(const ControlRecord& record, int row, int column) {
  return row >= 0 && row < RowCount(record) && column >= 0 &&
         column < static_cast<int>(record.columns.size());
}

Text& CellAt(ControlRecord& record, int row, int column) {
  return record.cells[static_cast<std::size_t>(row) * record.rowWidth + column];
}

// Tells the control how many rows there are; it draws again what it shows. Rows in
// another place start unselected.
void RowsChanged(const ControlRecord& record, bool rowsMoved = true) {
  if (record.hwnd == nullptr) return;
  if (rowsMoved) ClearListViewSelection(record.hwnd);
  SendMessageW(record.hwnd, LVM_SETITEMCOUNT, RowCount(record), LVSICF_NOSCROLL);
  InvalidateRect(record.hwnd, nullptr, FALSE);
}

}  // namespace

HWND CreateListView(HWND parent, const ControlLayout& layout, ControlRecord& record) {
  record.font = ControlFont(layout.font);
  record.columns = layout.columns;
  record.rowWidth = std::max<std::size_t>(1, layout.columns.size());
  HWND list =
      CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                      WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | LVS_REPORT |
                          LVS_OWNERDATA | LVS_SHOWSELALWAYS,
                      layout.left - record.offsetX, layout.top - record.offsetY, layout.width,
                      layout.height, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (list == nullptr) return nullptr;
  SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(record.font), 0);
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES,
               LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  const COLORREF text = layout.textColour ? ColourRefOf(*layout.textColour) : RGB(0, 0, 0);
  const COLORREF back = layout.background ? ColourRefOf(*layout.background) : RGB(255, 255, 255);
  SendMessageW(list, LVM_SETTEXTCOLOR, 0, text);
  SendMessageW(list, LVM_SETTEXTBKCOLOR, 0, back);
  SendMessageW(list, LVM_SETBKCOLOR, 0, back);
  // Each column would lay the view and its scroll bars out again: the view does that once,
  // when the last one is in.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  for (std::size_t i = 0; i < layout.columns.size(); ++i) {
    std::wstring title = WideFromGbk(layout.columns[i].title);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    // The first column of a report view is always left-aligned.
    column.fmt = i == 0 ? LVCFMT_LEFT : FormatOf(layout.columns[i].alignment);
    column.cx = layout.columns[i].width;
    column.pszText = title.data();
    column.iSubItem = static_cast<int>(i);
    SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InstallListViewMenu(record.window, layout.id, list);
  return list;
}

LRESULT OnListViewNotify(ControlRecord& record, NMHDR* header) {
  if (header->code == LVN_COLUMNCLICK) {
    Raise(record.window, record.id, kEventColumnClicked,
          reinterpret_cast<NMLISTVIEW*>(header)->iSubItem, 0, 0);
    return 0;
  }
  if (header->code != LVN_GETDISPINFOW) return 0;
  auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
  LVITEMW& item = info->item;
  if (!(item.mask & LVIF_TEXT) || item.pszText == nullptr || item.cchTextMax <= 0) return 0;
  if (!InTable(record, item.iItem, item.iSubItem)) {
    item.pszText[0] = L'\0';
    return 0;
  }
  record.cellBuffer = WideFromGbk(CellAt(record, item.iItem, item.iSubItem));
  lstrcpynW(item.pszText, record.cellBuffer.c_str(), item.cchTextMax);
  return 0;
}

void ListViewDeleteAllRows(WindowId window, UnitId list) {
  ControlRecord* record = ListOf(window, list);
  if (record == nullptr) return;
  ProgramWrite writing;
  record->cells.clear();
  RowsChanged(*record);
}

int ListViewInsertRow(WindowId window, UnitId list, int position, Text firstCell) {
  ControlRecord* record = ListOf(window, list);
  if (record == nullptr) return -1;
  const int count = RowCount(*record);
  if (position < 0 || position > count) position = count;
  const auto first = record->cells.insert(
      record->cells.begin() +
          static_cast<std::ptrdiff_t>(static_cast<std::size_t>(position) * record->rowWidth),
      record->rowWidth, Text());
  *first = std::move(firstCell);
  ProgramWrite writing;
  RowsChanged(*record);
  return position;
}

void ListViewSetCell(WindowId window, UnitId list, int row, int column, Text text) {
  ControlRecord* record = ListOf(window, list);
  if (record == nullptr || !InTable(*record, row, column)) return;
  CellAt(*record, row, column) = std::move(text);
  if (record->hwnd != nullptr) InvalidateRect(record->hwnd, nullptr, FALSE);
}

void ListViewSetRows(WindowId window, UnitId list, std::vector<Text> cells, int width) {
  ControlRecord* record = ListOf(window, list);
  if (record == nullptr) return;
  const std::size_t stride = record->rowWidth;
  if (width < 1) {
    record->cells.clear();
  } else if (static_cast<std::size_t>(width) == stride) {
    cells.resize((cells.size() + stride - 1) / stride * stride);
    record->cells = std::move(cells);
  } else {
    // Laid out anew: each row's texts to its columns, the rest empty.
    const std::size_t given = static_cast<std::size_t>(width);
    const std::size_t rows = (cells.size() + given - 1) / given;
    const std::size_t kept = std::min(given, stride);
    std::vector<Text> laid(rows * stride);
    for (std::size_t row = 0; row < rows; ++row) {
      for (std::size_t column = 0; column < kept && row * given + column < cells.size(); ++column)
        laid[row * stride + column] = std::move(cells[row * given + column]);
    }
    record->cells = std::move(laid);
  }
  ProgramWrite writing;
  RowsChanged(*record);
}

int ListViewRowCount(WindowId window, UnitId list) {
  ControlRecord* record = ListOf(window, list);
  return record == nullptr ? 0 : RowCount(*record);
}

Text ListViewCell(WindowId window, UnitId list, int row, int column) {
  ControlRecord* record = ListOf(window, list);
  if (record == nullptr || !InTable(*record, row, column)) return Text();
  return CellAt(*record, row, column);
}
