// A radio button: radio buttons that follow each other on one parent form a group, and
// selecting one clears the others.
#include "controls.h"
#include "gbk_wide.h"
#include "theme.h"

HWND CreateRadioButton(HWND parent, const ControlLayout& layout, ControlRecord& record,
                       bool startsGroup) {
  record.font = ControlFont(layout.font);
  const std::wstring caption = WideFromGbk(layout.caption);
  // The group runs from the button with WS_GROUP to the next control that has it; every
  // other kind of control starts a group of its own.
  DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | BS_AUTORADIOBUTTON |
                BS_VCENTER | BS_MULTILINE;
  if (startsGroup) style |= WS_GROUP;
  HWND radio = CreateWindowExW(0, L"BUTTON", caption.c_str(), style, layout.left - record.offsetX,
                               layout.top - record.offsetY, layout.width, layout.height, parent,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
  if (radio == nullptr) return nullptr;
  SendMessageW(radio, WM_SETFONT, reinterpret_cast<WPARAM>(record.font), 0);
  SendMessageW(radio, BM_SETCHECK, layout.checked ? BST_CHECKED : BST_UNCHECKED, 0);
  return radio;
}
