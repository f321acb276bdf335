// A push button, drawn by the runtime in the scheme's colours: a vertical gradient in a
// rounded frame, pressed buttons darker at the top.
// The Windows headers come first, through the runtime's own header.
#include "controls.h"

#include <commctrl.h>

#include <string>

#include "gbk_wide.h"
#include "theme.h"

namespace {

COLORREF Blend(COLORREF from, COLORREF to, int step, int steps) {
  auto mix = [&](int a, int b) { return a + (b - a) * step / (steps > 0 ? steps : 1); };
  return RGB(mix(GetRValue(from), GetRValue(to)), mix(GetGValue(from), GetGValue(to)),
             mix(GetBValue(from), GetBValue(to)));
}

// An owner-drawn button reports the second click of a double click as a double click
// only, and never as a click; so that every click of the user is one, as with a plain
// push button, that click goes down as a press.
LRESULT CALLBACK EveryClickProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR) {
  if (message == WM_LBUTTONDBLCLK) message = WM_LBUTTONDOWN;
  if (message == WM_NCDESTROY) RemoveWindowSubclass(button, EveryClickProc, 3);
  return DefSubclassProc(button, message, wParam, lParam);
}

}  // namespace

HWND CreateButton(HWND parent, const ControlLayout& layout, ControlRecord& record) {
  HWND button = CreateControlWindow(parent, layout, record,
                                    {.windowClass = L"BUTTON",
                                     .style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS |
                                              WS_GROUP | BS_PUSHBUTTON | BS_OWNERDRAW,
                                     .text = WideFromGbk(layout.caption)});
  if (button == nullptr) return nullptr;
  SetWindowSubclass(button, EveryClickProc, 3, 0);
  return button;
}

bool DrawSchemeButton(const DRAWITEMSTRUCT& item) {
  if (item.CtlType != ODT_BUTTON) return false;
  const ControlRecord* record = ControlOfHandle(item.hwndItem);
  if (record == nullptr || record->kind != ControlKind::Button) return false;
  const Scheme& scheme = CurrentScheme();
  const DpiScale scale = ScaleOf(*record);
  HDC dc = item.hDC;
  const RECT area = item.rcItem;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  const int height = area.bottom - area.top;
  FillRect(dc, &area, FaceBrush());
  const COLORREF top = pressed ? scheme.buttonBottom : scheme.buttonTop;
  const COLORREF bottom = pressed ? scheme.buttonTop : scheme.buttonBottom;
  for (int y = 1; y < height - 1; ++y) {
    RECT row{area.left + 1, area.top + y, area.right - 1, area.top + y + 1};
    FillRect(dc, &row, SolidBrushOf(Blend(top, bottom, y, height - 2)));
  }
  HPEN pen = CreatePen(PS_SOLID, scale.Line(), scheme.edge);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  RoundRect(dc, area.left, area.top, area.right, area.bottom, scale.Pixels(5), scale.Pixels(5));
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);

  wchar_t caption[256];
  const int length = GetWindowTextW(item.hwndItem, caption, 256);
  HGDIOBJ oldFont = SelectObject(dc, record->font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, scheme.text);
  RECT text = area;
  if (pressed) OffsetRect(&text, scale.Line(), scale.Line());
  DrawTextW(dc, caption, length, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, oldFont);
  if (item.itemState & ODS_FOCUS) {
    RECT focus = area;
    InflateRect(&focus, -scale.Pixels(3), -scale.Pixels(3));
    DrawFocusRect(dc, &focus);
  }
  return true;
}
