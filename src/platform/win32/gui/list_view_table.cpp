// What the report view does beyond its rows: the sort arrow of its header, a new order of
// its rows, whole-row selection of many rows, its context menu and the menu's keys; and
// the clipboard, where its rows go.

// The Windows headers come first, through the runtime's own header.
#include "controls.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <string>
#include <utility>

#include "gbk_wide.h"
#include "window_builder.h"

namespace {

// The list view's record and its own state, or nulls.
std::pair<ControlRecord*, ListViewState*> ListOf(WindowId window, UnitId list) {
  ControlRecord* record = MadeControl(window, list);
  ListViewState* own = record == nullptr ? nullptr : StateOf<ListViewState>(*record);
  if (own == nullptr || record->hwnd == nullptr) return {nullptr, nullptr};
  return {record, own};
}

HWND HeaderOf(HWND list) {
  return reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
}

std::vector<int> SelectedIndices(HWND list) {
  std::vector<int> rows;
  for (int row = -1;;) {
    row = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, row, LVNI_SELECTED));
    if (row < 0) break;
    rows.push_back(row);
  }
  return rows;
}

void SetRowState(HWND list, int row, UINT state, UINT mask) {
  LVITEMW item{};
  item.stateMask = mask;
  item.state = state;
  SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
}

// The texts of one item of the list's menu: its caption, and its key at the right.
struct MenuItemTexts {
  std::wstring caption;
  std::wstring key;
};

// The menu's items are drawn in the list's own font, as the rest of the window is: the
// system's menu font need not have the program's characters. Each item keeps its whole
// text as well, for the keyboard and for assistive technology.

// The space around an item's texts, and between its caption and its key, for `font`.
struct MenuItemSpacing {
  int pad = 0;
  int gap = 0;
  int indent = 0;  // where the caption starts: past the system's space for a check mark
};
MenuItemSpacing SpacingOf(const TEXTMETRICW& font) {
  const int pad = std::max(2, static_cast<int>(font.tmHeight) / 4);
  return {pad, 2 * font.tmAveCharWidth + 2 * pad, GetSystemMetrics(SM_CXMENUCHECK) + pad};
}

int TextWidth(HDC dc, const std::wstring& text) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

void MeasureMenuItem(HWND list, MEASUREITEMSTRUCT& item) {
  const auto* texts = reinterpret_cast<const MenuItemTexts*>(item.itemData);
  HDC dc = GetDC(list);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const MenuItemSpacing spacing = SpacingOf(metrics);
  int width = spacing.indent + TextWidth(dc, texts->caption) + spacing.pad;
  if (!texts->key.empty()) width += spacing.gap + TextWidth(dc, texts->key);
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  item.itemWidth = static_cast<UINT>(width);
  item.itemHeight = static_cast<UINT>(metrics.tmHeight + 2 * spacing.pad);
}

void DrawMenuItem(HWND list, const DRAWITEMSTRUCT& item) {
  const auto* texts = reinterpret_cast<const MenuItemTexts*>(item.itemData);
  HDC dc = item.hDC;
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  const bool grey = (item.itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
  FillRect(dc, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour = SetTextColor(dc, GetSysColor(grey       ? COLOR_GRAYTEXT
                                                          : selected ? COLOR_HIGHLIGHTTEXT
                                                                     : COLOR_MENUTEXT));
  HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const MenuItemSpacing spacing = SpacingOf(metrics);
  RECT text = item.rcItem;
  text.left += spacing.indent;
  text.right -= spacing.pad;
  constexpr UINT kLine = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
  DrawTextW(dc, texts->caption.c_str(), -1, &text, DT_LEFT | kLine);
  DrawTextW(dc, texts->key.c_str(), -1, &text, DT_RIGHT | kLine);
  SelectObject(dc, oldFont);
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
}

// Shows the list's menu at `screen` and runs the item picked.
void ShowMenu(ControlRecord& record, POINT screen, bool fromKeyboard) {
  ListViewState* own = StateOf<ListViewState>(record);
  if (own == nullptr || record.menu.empty()) return;
  own->menuColumn = fromKeyboard ? -1 : ListViewColumnAt(record.hwnd, screen);
  const WindowId window = record.window;
  const UnitId list = record.id;
  HWND hwnd = record.hwnd;
  HMENU menu = CreatePopupMenu();
  const std::vector<ListMenuItem>& items = record.menu;
  // The items on show, each with its place among all the items (its command is that + 1).
  std::vector<MenuItemTexts> texts;
  std::vector<std::size_t> places;
  for (const int index : ShownMenuItems(record)) {
    const ListMenuItem& item = items[static_cast<std::size_t>(index)];
    texts.push_back({WideFromGbk(item.caption),
                     item.ctrlKey != 0 ? std::wstring(L"Ctrl+") + wchar_t(item.ctrlKey) : L""});
    places.push_back(static_cast<std::size_t>(index));
  }
  if (texts.empty()) {
    DestroyMenu(menu);
    return;
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    std::wstring whole = texts[i].caption;
    if (!texts[i].key.empty()) whole += L"\t" + texts[i].key;
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING | MIIM_DATA;
    info.fType = MFT_OWNERDRAW;
    info.wID = static_cast<UINT>(places[i] + 1);
    info.dwTypeData = whole.data();
    info.dwItemData = reinterpret_cast<ULONG_PTR>(&texts[i]);
    InsertMenuItemW(menu, static_cast<UINT>(i), TRUE, &info);
  }
  const int picked = static_cast<int>(TrackPopupMenu(
      menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, screen.x, screen.y, 0, hwnd, nullptr));
  DestroyMenu(menu);
  if (picked > 0) Raise(window, list, MenuItemEvent(picked - 1));
}

// The menu where the keyboard is: under the focused row when it shows, else at the top of
// the rows.
POINT MenuPointOfKeyboard(HWND list) {
  RECT rows{};
  GetClientRect(list, &rows);
  POINT at{8, 24};
  const int focused = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, -1, LVNI_FOCUSED));
  RECT row{};
  row.left = LVIR_BOUNDS;
  if (focused >= 0 &&
      SendMessageW(list, LVM_GETITEMRECT, focused, reinterpret_cast<LPARAM>(&row)) &&
      row.bottom > 0 && row.top < rows.bottom) {
    at.y = row.bottom;
  }
  ClientToScreen(list, &at);
  return at;
}

LRESULT CALLBACK ListKeysProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR) {
  switch (message) {
    case WM_CONTEXTMENU: {
      ControlRecord* record = ControlOfHandle(hwnd);
      if (record == nullptr) break;
      POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // From the keyboard (the Menu key, Shift+F10) the point is -1, -1.
      const bool fromKeyboard = at.x == -1 && at.y == -1;
      if (fromKeyboard) at = MenuPointOfKeyboard(hwnd);
      ShowMenu(*record, at, fromKeyboard);
      return 0;
    }
    case WM_KEYDOWN: {
      if (GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0) break;
      if (wParam < 'A' || wParam > 'Z') break;
      ControlRecord* record = ControlOfHandle(hwnd);
      if (record == nullptr || StateOf<ListViewState>(*record) == nullptr) break;
      const int item = MenuItemOfKey(*record, static_cast<char>(wParam));
      if (item < 0) break;
      Raise(record->window, record->id, MenuItemEvent(item));
      return 0;
    }
    case WM_MEASUREITEM: {
      auto& item = *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (item.CtlType != ODT_MENU || item.itemData == 0) break;
      MeasureMenuItem(hwnd, item);
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item.CtlType != ODT_MENU || item.itemData == 0) break;
      DrawMenuItem(hwnd, item);
      return TRUE;
    }
    case WM_NCDESTROY:
      RemoveWindowSubclass(hwnd, ListKeysProc, 0);
      break;
    default:
      break;
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace

void InstallListViewMenu(HWND list) {
  SetWindowSubclass(list, ListKeysProc, 0, 0);
}

void ClearListViewSelection(HWND list) {
  SetRowState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
}

std::vector<Text> ListViewColumnTitles(WindowId window, UnitId list) {
  std::vector<Text> titles;
  if (auto [record, own] = ListOf(window, list); own != nullptr) {
    for (const ListColumn& column : own->table.columns()) titles.push_back(column.title);
  }
  return titles;
}

void ListViewReorderRows(WindowId window, UnitId list, const std::vector<int>& order) {
  auto [record, own] = ListOf(window, list);
  if (record == nullptr) return;
  HWND hwnd = record->hwnd;
  const std::vector<int> selected = SelectedIndices(hwnd);
  const int focused = static_cast<int>(SendMessageW(hwnd, LVM_GETNEXTITEM, -1, LVNI_FOCUSED));
  const std::vector<int> newRowOf = own->table.reorderRows(order);
  if (newRowOf.empty()) return;
  ProgramWrite writing;
  // The selection and the focused row go with their rows.
  const int count = static_cast<int>(newRowOf.size());
  SetRowState(hwnd, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  for (const int row : selected) {
    if (row < count) SetRowState(hwnd, newRowOf[row], LVIS_SELECTED, LVIS_SELECTED);
  }
  if (focused >= 0 && focused < count)
    SetRowState(hwnd, newRowOf[focused], LVIS_FOCUSED, LVIS_FOCUSED);
  InvalidateRect(hwnd, nullptr, FALSE);
}

int PeerColumnCount(CoreControl& list) {
  const ControlRecord& record = RecordOf(list);
  if (StateOf<ListViewState>(record) == nullptr || record.hwnd == nullptr) return -1;
  return static_cast<int>(SendMessageW(HeaderOf(record.hwnd), HDM_GETITEMCOUNT, 0, 0));
}

void PeerShowSortMark(CoreControl& list) {
  const int columns = PeerColumnCount(list);
  const ListSortMark& mark = list.sortMark;
  HWND header = HeaderOf(RecordOf(list).hwnd);
  for (int column = 0; column < columns; ++column) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    SendMessageW(header, HDM_GETITEMW, column, reinterpret_cast<LPARAM>(&item));
    item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    if (column == mark.column) item.fmt |= mark.descending ? HDF_SORTDOWN : HDF_SORTUP;
    SendMessageW(header, HDM_SETITEMW, column, reinterpret_cast<LPARAM>(&item));
  }
}

std::vector<int> ListViewSelectedRows(WindowId window, UnitId list) {
  auto [record, own] = ListOf(window, list);
  return record == nullptr ? std::vector<int>() : SelectedIndices(record->hwnd);
}

void ListViewSelectAllRows(WindowId window, UnitId list) {
  auto [record, own] = ListOf(window, list);
  if (record == nullptr) return;
  ProgramWrite writing;
  SetRowState(record->hwnd, -1, LVIS_SELECTED, LVIS_SELECTED);
}

void SetClipboardText(const Text& text) {
  std::wstring wide;
  for (const wchar_t c : WideFromGbk(text)) {
    if (c == L'\n') wide += L'\r';
    wide += c;
  }
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t));
  if (block == nullptr) return;
  if (void* bytes = GlobalLock(block)) {
    std::copy(wide.c_str(), wide.c_str() + wide.size() + 1, static_cast<wchar_t*>(bytes));
    GlobalUnlock(block);
  }
  if (!OpenClipboard(nullptr)) {
    GlobalFree(block);
    return;
  }
  EmptyClipboard();
  // The clipboard owns the block once it has taken it.
  if (SetClipboardData(CF_UNICODETEXT, block) == nullptr) GlobalFree(block);
  CloseClipboard();
}
