// The list view's columns set at run time, the looks of single cells (their backgrounds
// through custom draw, their tips through the view's info tips), the column of the context
// menu, and a double click on a row.

// The Windows headers come first, through the runtime's own header.
#include "controls.h"

#include <commctrl.h>

#include <utility>

#include "gbk_wide.h"
#include "platform/caption_lines.h"
#include "theme.h"
#include "window_builder.h"

namespace {

std::pair<ControlRecord*, ListViewState*> ListOf(WindowId window, UnitId list) {
  // A record without a window still counts here, so the setters below change the table first and
  // test the handle before they send anything to the view.
  ControlRecord* record = MadeControl(window, list);
  ListViewState* own = record == nullptr ? nullptr : StateOf<ListViewState>(*record);
  if (own == nullptr) return {nullptr, nullptr};
  return {record, own};
}

// The cell under the pointer now: its row and column, or -1s.
std::pair<int, int> CellUnderPointer(HWND list) {
  POINT at{};
  GetCursorPos(&at);
  LVHITTESTINFO hit{};
  hit.pt = at;
  // The pointer's position is in screen coordinates, but the hit test expects those of the list's
  // client area.
  ScreenToClient(list, &hit.pt);
  if (SendMessageW(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)) < 0 ||
      hit.iItem < 0)
    return {-1, -1};
  return {hit.iItem, hit.iSubItem};
}

// The control asks in stages, and each answer requests the next: the whole list, then each row,
// then each cell. Leaving out one of the first two answers would keep the cell stage from coming.
LRESULT CustomDraw(const ListViewState& own, NMLVCUSTOMDRAW& draw, COLORREF background) {
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
      return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      const ListCellLook* look =
          own.table.look(static_cast<int>(draw.nmcd.dwItemSpec), draw.iSubItem);
      // The colour is set for plain cells too, because the one given to a cell can carry over to
      // the next cells of its row.
      draw.clrTextBk =
          look != nullptr && look->background ? ColourRefOf(*look->background) : background;
      return CDRF_NEWFONT;
    }
    default:
      return CDRF_DODEFAULT;
  }
}

}  // namespace

int ListViewColumnAt(HWND list, POINT screen) {
  if (list == nullptr) return -1;
  LVHITTESTINFO hit{};
  hit.pt = screen;
  ScreenToClient(list, &hit.pt);
  // A point beside the columns or below the last row hits no cell and gives -1.
  if (SendMessageW(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)) < 0 ||
      hit.iItem < 0)
    return -1;
  return hit.iSubItem;
}

bool OnListViewLooksNotify(ControlRecord& record, ListViewState& own, NMHDR* header,
                           LRESULT& result) {
  switch (header->code) {
    case NM_CUSTOMDRAW: {
      // Lists without looks draw as the control does.
      if (own.table.look(0, 0) == nullptr) return false;
      const auto background =
          static_cast<COLORREF>(SendMessageW(record.hwnd, LVM_GETTEXTBKCOLOR, 0, 0));
      result = CustomDraw(own, *reinterpret_cast<NMLVCUSTOMDRAW*>(header), background);
      return true;
    }
    case LVN_GETINFOTIPW: {
      auto& tip = *reinterpret_cast<NMLVGETINFOTIPW*>(header);
      // The view names the row only; the column is the one under the pointer.
      const auto [row, column] = CellUnderPointer(record.hwnd);
      // With the pointer off the cells, the tip falls back to the row the view named and its first
      // column: for row 5 that is the look of cell 5, 0.
      const ListCellLook* look = own.table.look(row < 0 ? tip.iItem : row, column < 0 ? 0 : column);
      if (tip.pszText == nullptr || tip.cchTextMax <= 0) return true;
      // A cell without a look writes an empty text over whatever the view had put in the buffer.
      own.tipBuffer = look == nullptr ? std::wstring() : WideFromGbk(ShownHead(look->toolTip));
      lstrcpynW(tip.pszText, own.tipBuffer.c_str(), tip.cchTextMax);
      return true;
    }
    case NM_DBLCLK: {
      const auto& activated = *reinterpret_cast<NMITEMACTIVATE*>(header);
      // A double click on the empty area names no row and raises nothing.
      if (activated.iItem < 0) return false;
      // Enter on the focused row raises the same event with column -1, so a handler must not take
      // the column for granted.
      Raise(record.window, record.id, kEventRowActivated, activated.iItem, activated.iSubItem, 0);
      return true;
    }
    default:
      return false;
  }
}

void SetListViewColumns(WindowId window, UnitId list, std::vector<ListColumn> columns) {
  auto [record, own] = ListOf(window, list);
  if (record == nullptr) return;
  ProgramWrite writing;
  own->table.setColumns(std::move(columns));
  // The old mark names a column of the set just replaced, so it is dropped even when there is no
  // window yet.
  record->sortMark = ListSortMark();
  if (record->hwnd == nullptr) return;
  SetListViewSortMark(window, list, ListSortMark());
  ClearListViewSelection(record->hwnd);
  // The view has no rows to ask about while its columns are taken out and put back. The count
  // stays 0 here until a row method such as ListViewSetRows sends a new one, so set the columns
  // before the rows.
  SendMessageW(record->hwnd, LVM_SETITEMCOUNT, 0, LVSICF_NOSCROLL);
  // The columns behind a deleted one move down, so index 0 is deleted until the message fails:
  // three columns take three deletions and a fourth call that ends the loop.
  while (SendMessageW(record->hwnd, LVM_DELETECOLUMN, 0, 0)) {
  }
  InsertColumns(record->hwnd, own->table, ScaleOf(*record));
  // The background is erased as well, since the new columns may cover less than the old ones did.
  InvalidateRect(record->hwnd, nullptr, TRUE);
}

void SetListViewCellLooks(WindowId window, UnitId list, std::vector<ListCellLook> looks,
                          int width) {
  auto [record, own] = ListOf(window, list);
  if (record == nullptr) return;
  own->table.setLooks(std::move(looks), width);
  if (record->hwnd == nullptr) return;
  // The view asks for tips only with this style. The mask names that bit alone, so the full-row
  // selection and grid lines from CreateListView stay on.
  SendMessageW(record->hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_INFOTIP, LVS_EX_INFOTIP);
  InvalidateRect(record->hwnd, nullptr, FALSE);
}

void SetListViewCellLook(WindowId window, UnitId list, int row, int column, ListCellLook look) {
  auto [record, own] = ListOf(window, list);
  if (record == nullptr || !own->table.setLook(row, column, std::move(look))) return;
  if (record->hwnd == nullptr) return;
  // This may be the list's first look, so the tip style is switched on here too; setting it again
  // changes nothing.
  SendMessageW(record->hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_INFOTIP, LVS_EX_INFOTIP);
  InvalidateRect(record->hwnd, nullptr, FALSE);
}

ListCellLook ListViewCellLook(WindowId window, UnitId list, int row, int column) {
  auto [record, own] = ListOf(window, list);
  const ListCellLook* look = own == nullptr ? nullptr : own->table.look(row, column);
  // The caller gets a copy, and a default look when the list or the cell's look is missing.
  return look == nullptr ? ListCellLook() : *look;
}

// The column is stored before the menu opens and kept after it closes, so the handler of the
// picked item can read it. It is -1 without a list, before the first menu, after one opened from
// the keyboard, and off the cells. A Ctrl key leaves it unchanged, so its handler sees the column
// of the last menu.
int ListViewMenuColumn(WindowId window, UnitId list) {
  auto [record, own] = ListOf(window, list);
  return own == nullptr ? -1 : own->menuColumn;
}
