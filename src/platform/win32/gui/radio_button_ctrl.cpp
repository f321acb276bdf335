// A radio button: radio buttons that follow each other on one parent form a group, and
// selecting one clears the others.
#include "controls.h"
#include "gbk_wide.h"

HWND CreateRadioButton(HWND parent, const ControlLayout& layout, ControlRecord& record) {
  // The group runs from the button with WS_GROUP to the next control that has it; every
  // other kind of control starts a group of its own.
  DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | BS_AUTORADIOBUTTON |
                BS_VCENTER | BS_MULTILINE;
  if (StateOf<RadioState>(record)->startsGroup) style |= WS_GROUP;
  HWND radio = CreateControlWindow(
      parent, layout, record,
      {.windowClass = L"BUTTON", .style = style, .text = WideFromGbk(layout.caption)});
  if (radio == nullptr) return nullptr;
  SendMessageW(radio, BM_SETCHECK, layout.checked ? BST_CHECKED : BST_UNCHECKED, 0);
  return radio;
}
