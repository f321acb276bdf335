// An edit box of several lines: read-only and wrapping at its width where the layout says
// so, on the layout's background.
#include "controls.h"
#include "gbk_wide.h"

HWND CreateEditBox(HWND parent, const ControlLayout& layout, ControlRecord& record) {
  DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | ES_LEFT | ES_MULTILINE |
                ES_AUTOVSCROLL;
  if (!layout.wordWrap) style |= ES_AUTOHSCROLL;
  if (layout.readOnly) style |= ES_READONLY;
  if (layout.verticalScrollBar) style |= WS_VSCROLL;
  // The font first, then the text: the text is broken into lines once, in its own font.
  HWND edit = CreateControlWindow(
      parent, layout, record,
      {.windowClass = L"EDIT", .style = style, .extendedStyle = WS_EX_CLIENTEDGE});
  if (edit == nullptr) return nullptr;
  SetWindowTextW(edit, WideFromGbk(layout.caption).c_str());
  return edit;
}
