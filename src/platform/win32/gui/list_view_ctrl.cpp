// A report view in virtual mode: the rows live in the runtime as GBK cells, and the
// control asks for a cell's text only when it draws it.

// The Windows headers come first, through the runtime's own header.
#include "controls.h"

#include <commctrl.h>

#include <utility>

#include "gbk_wide.h"
#include "theme.h"
#include "window_builder.h"

namespace {

// The list view's record and its cells, or nulls.
std::pair<ControlRecord*, CellTable*> ListOf(WindowId window, UnitId list) {
  // A missing control and a control of another kind both end as a pair of nulls, so callers need
  // to test only the record before they use the table.
  ControlRecord* record = MadeControl(window, list);
  ListViewState* own = record == nullptr ? nullptr : StateOf<ListViewState>(*record);
  if (own == nullptr) return {nullptr, nullptr};
  return {record, &own->table};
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

// Tells the control how many rows there are; it draws again what it shows. Rows in a new
// place start unselected.
void RowsChanged(const ControlRecord& record, const CellTable& table) {
  // Without a window only the table has changed, and there is nothing to tell.
  if (record.hwnd == nullptr) return;
  // A virtual list keeps its selection by row index, so without this the old indices would stay
  // selected over whatever rows now stand there.
  ClearListViewSelection(record.hwnd);
  SendMessageW(record.hwnd, LVM_SETITEMCOUNT, table.rows(), LVSICF_NOSCROLL);
  InvalidateRect(record.hwnd, nullptr, FALSE);
}

}  // namespace

// The view must have no columns yet: each goes in at its table index, counted from 0.
void InsertColumns(HWND list, const CellTable& table, const DpiScale& scale) {
  // Each column would lay the view and its scroll bars out again: the view does that once,
  // when the last one is in.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  for (int i = 0; i < table.columnCount(); ++i) {
    const ListColumn& shown = table.columns()[static_cast<std::size_t>(i)];
    // The title needs a writable buffer that lives until the insert message returns, since the
    // column structure only points at it.
    std::wstring title = WideFromGbk(shown.title);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    column.fmt = FormatOf(table.shownAlignment(i));
    column.cx = scale.Pixels(shown.width);
    column.pszText = title.data();
    // The subitem number equals the table's column index. OnListViewNotify relies on this when it
    // looks up a cell or reports a clicked column.
    column.iSubItem = i;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i),
                 reinterpret_cast<LPARAM>(&column));
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

HWND CreateListView(HWND parent, const ControlLayout& layout, ControlRecord& record) {
  // The table is put into the record before the window exists, so the state is in place for
  // InsertColumns and for the notifications that read it.
  const CellTable& table = record.own.emplace<ListViewState>(CellTable(layout.columns)).table;
  HWND list = CreateControlWindow(parent, layout, record,
                                  {.windowClass = WC_LISTVIEWW,
                                   .style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS |
                                            LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS,
                                   .extendedStyle = WS_EX_CLIENTEDGE});
  if (list == nullptr) return nullptr;
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES,
               LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  const COLORREF text = layout.textColour ? ColourRefOf(*layout.textColour) : RGB(0, 0, 0);
  const COLORREF back = layout.background ? ColourRefOf(*layout.background) : RGB(255, 255, 255);
  SendMessageW(list, LVM_SETTEXTCOLOR, 0, text);
  // This colour fills the cells, the next one the area around them. OnListViewLooksNotify reads it
  // back as the background of cells that have none of their own.
  SendMessageW(list, LVM_SETTEXTBKCOLOR, 0, back);
  SendMessageW(list, LVM_SETBKCOLOR, 0, back);
  InsertColumns(list, table, ScaleOf(record));
  InstallListViewMenu(list);
  return list;
}

// The widths are read from the control and not from the table, so columns the user has dragged
// keep their size. If 150 pixels were 100 units at the old scale and 100 units are 200 pixels now,
// the column becomes 200 wide. The record must already give the new scale.
void RescaleColumns(const ControlRecord& record, const DpiScale& old) {
  const ListViewState* own = StateOf<ListViewState>(record);
  if (own == nullptr || record.hwnd == nullptr) return;
  const DpiScale scale = ScaleOf(record);
  for (int i = 0; i < own->table.columnCount(); ++i) {
    const int width = static_cast<int>(SendMessageW(record.hwnd, LVM_GETCOLUMNWIDTH, i, 0));
    SendMessageW(record.hwnd, LVM_SETCOLUMNWIDTH, i, scale.Pixels(old.Units(width)));
  }
}

LRESULT OnListViewNotify(ControlRecord& record, NMHDR* header) {
  ListViewState* own = StateOf<ListViewState>(record);
  if (own == nullptr) return 0;
  if (header->code == LVN_COLUMNCLICK) {
    Raise(record.window, record.id, kEventColumnClicked,
          reinterpret_cast<NMLISTVIEW*>(header)->iSubItem, 0, 0);
    return 0;
  }
  // The result starts at 0, so a notification that is handled without setting it, such as a tip or
  // a double click, answers 0.
  if (LRESULT result = 0; OnListViewLooksNotify(record, *own, header, result)) return result;
  if (header->code != LVN_GETDISPINFOW) return 0;
  auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
  LVITEMW& item = info->item;
  // The view may ask for something other than text, and then its buffer is left alone.
  if (!(item.mask & LVIF_TEXT) || item.pszText == nullptr || item.cchTextMax <= 0) return 0;
  if (!own->table.contains(item.iItem, item.iSubItem)) {
    // A cell outside the table gets an empty text, so that nothing left in the view's buffer is
    // drawn.
    item.pszText[0] = L'\0';
    return 0;
  }
  own->cellBuffer = WideFromGbk(own->table.shownCell(item.iItem, item.iSubItem));
  // The copy always ends in a null and cuts what does not fit: a buffer of 260 takes at most 259
  // characters of the cell.
  lstrcpynW(item.pszText, own->cellBuffer.c_str(), item.cchTextMax);
  return 0;
}

void ListViewDeleteAllRows(WindowId window, UnitId list) {
  auto [record, table] = ListOf(window, list);
  if (record == nullptr) return;
  ProgramWrite writing;
  table->clear();
  RowsChanged(*record, *table);
}

// Gives the row's index as the table reports it, or -1 without a list. Each call clears the
// selection and redraws the view, so many rows are better set at once with ListViewSetRows.
int ListViewInsertRow(WindowId window, UnitId list, int position, Text firstCell) {
  auto [record, table] = ListOf(window, list);
  if (record == nullptr) return -1;
  const int inserted = table->insertRow(position, std::move(firstCell));
  ProgramWrite writing;
  RowsChanged(*record, *table);
  return inserted;
}

void ListViewSetCell(WindowId window, UnitId list, int row, int column, Text text) {
  auto [record, table] = ListOf(window, list);
  if (record == nullptr || !table->setCell(row, column, std::move(text))) return;
  // The view holds no texts of its own, so drawing again is enough to make it ask for the new one.
  // The row count and the selection stay as they are.
  if (record->hwnd != nullptr) InvalidateRect(record->hwnd, nullptr, FALSE);
}

void ListViewSetRows(WindowId window, UnitId list, std::vector<Text> cells, int width) {
  auto [record, table] = ListOf(window, list);
  if (record == nullptr) return;
  table->setRows(std::move(cells), width);
  ProgramWrite writing;
  RowsChanged(*record, *table);
}

int ListViewRowCount(WindowId window, UnitId list) {
  auto [record, table] = ListOf(window, list);
  return record == nullptr ? 0 : table->rows();
}

Text ListViewCell(WindowId window, UnitId list, int row, int column) {
  auto [record, table] = ListOf(window, list);
  // This reads the stored cell, while drawing goes through shownCell, so the two need not be the
  // same text.
  return record == nullptr ? Text() : table->cell(row, column);
}
