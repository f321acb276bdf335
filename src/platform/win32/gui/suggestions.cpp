// The list of an editable combo box opened as suggestions for what is being typed: the
// focus, the caret and the typing stay in the edit field.

// The Windows headers come first, through the runtime's own header.
#include "combo_box_ctrl.h"
#include "controls.h"
#include "window_builder.h"

void ComboShowSuggestions(WindowId window, UnitId combo) {
  ControlRecord* record = MadeControl(window, combo);
  ComboBoxState* own = record == nullptr ? nullptr : StateOf<ComboBoxState>(*record);
  if (own == nullptr || record->hwnd == nullptr || own->style != ComboStyle::Editable ||
      ComboItemCount(window, combo) == 0) {
    return;
  }
  HWND edit = ComboEditField(record->hwnd);
  if (edit == nullptr) return;
  if (GetFocus() != edit || SendMessageW(record->hwnd, CB_GETDROPPEDSTATE, 0, 0)) return;
  DWORD start = 0, end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  {
    ProgramWrite writing;
    own->suggesting = true;
    SendMessageW(record->hwnd, CB_SHOWDROPDOWN, TRUE, 0);
  }
  // Opening the list selects the whole field; the user's caret goes back.
  SendMessageW(edit, EM_SETSEL, start, end);
}
