// A check box that toggles itself when clicked, text to the right of the box and
// vertically centred; and the checked state of check boxes and radio buttons.
#include "controls.h"
#include "gbk_wide.h"
#include "theme.h"

HWND CreateCheckBox(HWND parent, const ControlLayout& layout, ControlRecord& record) {
  record.font = ControlFont(layout.font);
  const std::wstring caption = WideFromGbk(layout.caption);
  HWND box =
      CreateWindowExW(0, L"BUTTON", caption.c_str(),
                      WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | WS_GROUP |
                          BS_AUTOCHECKBOX | BS_VCENTER | BS_MULTILINE,
                      layout.left - record.offsetX, layout.top - record.offsetY, layout.width,
                      layout.height, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (box == nullptr) return nullptr;
  SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(record.font), 0);
  SendMessageW(box, BM_SETCHECK, layout.checked ? BST_CHECKED : BST_UNCHECKED, 0);
  return box;
}

bool IsChecked(WindowId window, UnitId control) {
  const ControlRecord* record = FindControl(window, control);
  if (record == nullptr || record->hwnd == nullptr) return false;
  return SendMessageW(record->hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetChecked(WindowId window, UnitId control, bool checked) {
  ControlRecord* record = FindControl(window, control);
  if (record == nullptr || record->hwnd == nullptr) return;
  if (record->kind != ControlKind::CheckBox && record->kind != ControlKind::RadioButton) return;
  ProgramWrite writing;
  SendMessageW(record->hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  if (!checked || record->kind != ControlKind::RadioButton) return;
  // Selecting a radio button clears the others of its group, as a click does.
  WindowRecord* owner = FindWindowRecord(window);
  for (auto& [id, other] : owner->controls) {
    if (id != control && other.kind == ControlKind::RadioButton &&
        other.radioGroup == record->radioGroup &&
        GetParent(other.hwnd) == GetParent(record->hwnd)) {
      SendMessageW(other.hwnd, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }
}
