// A check box that toggles itself when clicked, text to the right of the box and
// vertically centred; and the checked state of check boxes and radio buttons.
#include "controls.h"
#include "gbk_wide.h"
#include "window_builder.h"

HWND CreateCheckBox(HWND parent, const ControlLayout& layout, ControlRecord& record) {
  HWND box = CreateControlWindow(parent, layout, record,
                                 {.windowClass = L"BUTTON",
                                  .style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS |
                                           WS_GROUP | BS_AUTOCHECKBOX | BS_VCENTER | BS_MULTILINE,
                                  .text = WideFromGbk(layout.caption)});
  if (box == nullptr) return nullptr;
  SendMessageW(box, BM_SETCHECK, layout.checked ? BST_CHECKED : BST_UNCHECKED, 0);
  return box;
}

bool IsChecked(WindowId window, UnitId control) {
  const ControlRecord* record = MadeControl(window, control);
  if (record == nullptr || record->hwnd == nullptr) return false;
  return SendMessageW(record->hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetChecked(WindowId window, UnitId control, bool checked) {
  ControlRecord* record = MadeControl(window, control);
  if (record == nullptr || record->hwnd == nullptr) return;
  if (record->kind != ControlKind::CheckBox && record->kind != ControlKind::RadioButton) return;
  ProgramWrite writing;
  SendMessageW(record->hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  if (!checked || record->kind != ControlKind::RadioButton) return;
  // Selecting a radio button clears the others of its group, as a click does.
  WindowRecord* owner = FindWindowRecord(window);
  const int group = StateOf<RadioState>(*record)->group;
  for (auto& [id, other] : owner->controls) {
    const RadioState* otherRadio = StateOf<RadioState>(other);
    if (id != control && otherRadio != nullptr && otherRadio->group == group &&
        GetParent(other.hwnd) == GetParent(record->hwnd)) {
      SendMessageW(other.hwnd, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }
}
