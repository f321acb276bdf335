// A tabbed container: the tab strip, and one layer window per page below it that holds
// the page's controls. Only the current page's layer is shown.

// The Windows headers come first, through the runtime's own header.
#include "controls.h"

#include <commctrl.h>

#include "gbk_wide.h"
#include "surface.h"
#include "theme.h"
#include "window_builder.h"

namespace {

// The top of the page layers: just below the tab strip, whose height follows its font.
int PageTop(HWND tabs) {
  RECT strip{};
  SendMessageW(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&strip));
  return strip.bottom + 1;
}

}  // namespace

HWND CreateTabs(HWND parent, const ControlLayout& layout, ControlRecord& record) {
  TabsState& own = record.own.emplace<TabsState>();
  HWND tabs = CreateControlWindow(
      parent, layout, record,
      {.windowClass = WC_TABCONTROLW,
       .style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | TCS_OWNERDRAWFIXED});
  if (tabs == nullptr) return nullptr;
  for (std::size_t i = 0; i < layout.pageCaptions.size(); ++i) {
    std::wstring caption = WideFromGbk(layout.pageCaptions[i]);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption.data();
    SendMessageW(tabs, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
  }
  // The layers cover the container below the strip; their children's layout positions
  // count from the container's top-left corner.
  const DpiScale scale = ScaleOf(record);
  const int pageTop = PageTop(tabs);
  for (std::size_t i = 0; i < layout.pageCaptions.size(); ++i) {
    HWND page =
        CreateWindowExW(WS_EX_CONTROLPARENT, SurfaceClassName(), L"",
                        WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | (i == 0 ? WS_VISIBLE : 0), 0,
                        pageTop, scale.Pixels(layout.width), scale.Pixels(layout.height) - pageTop,
                        tabs, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (page == nullptr) return nullptr;
    own.pages.push_back(page);
  }
  SendMessageW(tabs, TCM_SETCURSEL, 0, 0);
  return tabs;
}

void ShowTabPage(ControlRecord& record, int index) {
  SendMessageW(record.hwnd, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  NMHDR changed{record.hwnd, 0, static_cast<UINT>(TCN_SELCHANGE)};
  OnTabsNotify(record, &changed);
}

void ShowTabPageKeepingFocus(ControlRecord& record, int index) {
  ShowTabPage(record, index);
  HWND focused = GetFocus();
  if (focused == nullptr || !IsWindowVisible(focused)) SetFocus(record.hwnd);
}

void OnTabsNotify(ControlRecord& record, NMHDR* header) {
  if (header->code != TCN_SELCHANGE) return;
  const LRESULT current = SendMessageW(record.hwnd, TCM_GETCURSEL, 0, 0);
  if (WindowRecord* window = FindWindowRecord(record.window)) {
    MakeWaitingPage(*window, record.id, static_cast<int>(current) + 1);
  }
  const std::vector<HWND>& pages = StateOf<TabsState>(record)->pages;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    ShowWindow(pages[i], static_cast<LRESULT>(i) == current ? SW_SHOW : SW_HIDE);
  }
  TellPageShown(record);
}

int PeerPageCount(CoreControl& tabs) {
  const ControlRecord& record = RecordOf(tabs);
  if (StateOf<TabsState>(record) == nullptr) return 0;
  return static_cast<int>(SendMessageW(record.hwnd, TCM_GETITEMCOUNT, 0, 0));
}

int PeerShownPage(CoreControl& tabs) {
  const ControlRecord& record = RecordOf(tabs);
  if (StateOf<TabsState>(record) == nullptr) return -1;
  return static_cast<int>(SendMessageW(record.hwnd, TCM_GETCURSEL, 0, 0));
}

void PeerShowPage(CoreControl& tabs, int index) {
  ShowTabPageKeepingFocus(RecordOf(tabs), index);
}

bool DrawSchemeTab(const DRAWITEMSTRUCT& item) {
  if (item.CtlType != ODT_TAB) return false;
  const ControlRecord* record = ControlOfHandle(item.hwndItem);
  if (record == nullptr || StateOf<TabsState>(*record) == nullptr) return false;
  // As the system draws its tabs: the current one stands out in front, raised and light,
  // joined to its page; the others lie behind it in the page's face, raised a little.
  const Scheme& scheme = CurrentScheme();
  const bool current = (item.itemState & ODS_SELECTED) != 0;
  RECT face = item.rcItem;
  FillRect(item.hDC, &face, SolidBrushOf(current ? scheme.buttonTop : scheme.face));
  DrawEdge(item.hDC, &face, current ? EDGE_RAISED : BDR_RAISEDINNER,
           BF_LEFT | BF_TOP | BF_RIGHT | (current ? 0 : BF_BOTTOM));
  wchar_t caption[64] = L"";
  TCITEMW tab{};
  tab.mask = TCIF_TEXT;
  tab.pszText = caption;
  tab.cchTextMax = 64;
  SendMessageW(item.hwndItem, TCM_GETITEMW, item.itemID, reinterpret_cast<LPARAM>(&tab));
  HGDIOBJ oldFont = SelectObject(item.hDC, record->font);
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, scheme.text);
  RECT text = item.rcItem;
  if (!current) OffsetRect(&text, 0, 1);
  DrawTextW(item.hDC, caption, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  // The tab strip's own focus mark, on the current tab, while the strip has the focus.
  if (current && (item.itemState & ODS_FOCUS) && GetFocus() == item.hwndItem) {
    RECT focus = item.rcItem;
    InflateRect(&focus, -3, -3);
    DrawFocusRect(item.hDC, &focus);
  }
  SelectObject(item.hDC, oldFont);
  return true;
}

void PlacePages(const ControlRecord& record) {
  const TabsState* own = StateOf<TabsState>(record);
  if (own == nullptr || record.hwnd == nullptr) return;
  RECT client;
  GetClientRect(record.hwnd, &client);
  const int pageTop = PageTop(record.hwnd);
  for (HWND page : own->pages) {
    SetWindowPos(page, nullptr, 0, pageTop, client.right, client.bottom - pageTop,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void LetTabsThrough(const ControlRecord& tabs, HWND shape) {
  if (tabs.hwnd == nullptr || shape == nullptr || GetParent(tabs.hwnd) != GetParent(shape)) return;
  const int count = static_cast<int>(SendMessageW(tabs.hwnd, TCM_GETITEMCOUNT, 0, 0));
  RECT all{};
  for (int i = 0; i < count; ++i) {
    RECT item{};
    SendMessageW(tabs.hwnd, TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&item));
    UnionRect(&all, &all, &item);
  }
  // The current tab is drawn a little larger than its item.
  const int margin = ScaleOf(tabs).Pixels(2);
  InflateRect(&all, margin, margin);
  MapWindowPoints(tabs.hwnd, shape, reinterpret_cast<POINT*>(&all), 2);
  RECT whole;
  GetClientRect(shape, &whole);
  HRGN region = CreateRectRgnIndirect(&whole);
  HRGN hole = CreateRectRgnIndirect(&all);
  CombineRgn(region, region, hole, RGN_DIFF);
  DeleteObject(hole);
  SetWindowRgn(shape, region, TRUE);  // the window owns the region now
}
