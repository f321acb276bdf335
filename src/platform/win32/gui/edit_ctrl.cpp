// An edit box of several lines: read-only and wrapping at its width where the layout says
// so, on the layout's background.
#include "controls.h"
#include "gbk_wide.h"
#include "theme.h"

HWND CreateEditBox(HWND parent, const ControlLayout& layout, ControlRecord& record) {
  record.font = ControlFont(layout.font);
  DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | ES_LEFT | ES_MULTILINE |
                ES_AUTOVSCROLL;
  if (!layout.wordWrap) style |= ES_AUTOHSCROLL;
  if (layout.readOnly) style |= ES_READONLY;
  if (layout.verticalScrollBar) style |= WS_VSCROLL;
  HWND edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", style, layout.left - record.offsetX,
                              layout.top - record.offsetY, layout.width, layout.height, parent,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
  if (edit == nullptr) return nullptr;
  // The font first, then the text: the text is broken into lines once, in its own font.
  SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(record.font), 0);
  SetWindowTextW(edit, WideFromGbk(layout.caption).c_str());
  return edit;
}
