// The properties common to every control that handlers read and write, and the window
// handles behind the controls for the tests. Writing a property never raises an event.

// The Windows headers come first, through the runtime's own header.
#include "runtime_state.h"

#include "controls.h"
#include "gbk_wide.h"
#include "runtime_handles.h"
#include "window_builder.h"

// Until the control has a window its place is the one in the record; afterwards the window is
// asked, and the offset turns its position into the program's. A window at 97 with an offset of 3
// reads as 100. An unknown control reads as 0.
int ControlLeft(WindowId window, UnitId control) {
  const ControlRecord* record = MadeControl(window, control);
  if (record == nullptr) return 0;
  return record->hwnd ? PlaceOf(record->hwnd).left + record->offsetX : record->left;
}

int ControlTop(WindowId window, UnitId control) {
  const ControlRecord* record = MadeControl(window, control);
  if (record == nullptr) return 0;
  return record->hwnd ? PlaceOf(record->hwnd).top + record->offsetY : record->top;
}

// No offset enters here: it shifts both edges alike and drops out of the difference.
int ControlWidth(WindowId window, UnitId control) {
  const ControlRecord* record = MadeControl(window, control);
  if (record == nullptr) return 0;
  if (record->hwnd == nullptr) return record->width;
  const RECT place = PlaceOf(record->hwnd);
  return place.right - place.left;
}

int ControlHeight(WindowId window, UnitId control) {
  const ControlRecord* record = MadeControl(window, control);
  if (record == nullptr) return 0;
  if (record->hwnd == nullptr) return record->height;
  const RECT place = PlaceOf(record->hwnd);
  return place.bottom - place.top;
}

// The reverse of ControlLeft: with an offset of 3, writing 100 puts the window at 97, which reads
// back as 100.
void SetControlLeft(WindowId window, UnitId control, int left) {
  ControlRecord* record = MadeControl(window, control);
  if (record == nullptr) return;
  if (record->hwnd == nullptr) {
    record->left = left;
    return;
  }
  // Must be in place before the window is touched, and it lasts to the end of the function, so
  // messages sent during the move fall within it.
  ProgramWrite writing;
  // SetWindowPos takes both coordinates, so the present top is read and passed back unchanged. The
  // record's own `left` is not updated on this path.
  const RECT place = PlaceOf(record->hwnd);
  SetWindowPos(record->hwnd, nullptr, left - record->offsetX, place.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Reads the control's own style bit, not IsWindowVisible, so a control on a hidden page still
// counts as visible. One without a window does not.
bool ControlVisible(WindowId window, UnitId control) {
  const ControlRecord* record = MadeControl(window, control);
  if (record == nullptr || record->hwnd == nullptr) return false;
  return (GetWindowLongW(record->hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

Text ControlCaption(WindowId window, UnitId control) {
  const ControlRecord* record = MadeControl(window, control);
  return record == nullptr ? Text() : record->caption;
}

void SetControlCaption(WindowId window, UnitId control, const Text& caption) {
  ControlRecord* record = MadeControl(window, control);
  if (record == nullptr) return;
  // Compared before the record is overwritten, or the answer would always be false.
  const bool changed = record->caption != caption;
  // Stored before the window is looked for, so a control without one keeps the caption too, and
  // RepaintLabel, which gets only the record, finds the new text there.
  record->caption = caption;
  if (record->hwnd == nullptr) return;
  ProgramWrite writing;
  switch (record->kind) {
    case ControlKind::TransparentLabel:
      RepaintLabel(*record);
      TellCaptionWritten(*record, changed);
      break;
    case ControlKind::HyperlinkBox:
    case ControlKind::Button:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::EditBox:
      SetWindowTextW(record->hwnd, WideFromGbk(caption).c_str());
      break;
    // Other kinds keep the caption in the record alone, where ControlCaption reads it.
    default:
      break;
  }
}

HWND RuntimeWindowHandle(WindowId window) {
  WindowRecord* record = FindWindowRecord(window);
  return record == nullptr ? nullptr : record->hwnd;
}

HWND RuntimeControlHandle(WindowId window, UnitId control) {
  ControlRecord* record = MadeControl(window, control);
  return record == nullptr ? nullptr : record->hwnd;
}

HWND RuntimeTabPageHandle(WindowId window, UnitId tabs, int page) {
  ControlRecord* record = MadeControl(window, tabs);
  const TabsState* own = record == nullptr ? nullptr : StateOf<TabsState>(*record);
  // Pages count from 1: with three pages, 1 gives pages[0], and 0 or 4 gives null.
  if (own == nullptr || page < 1 || page > static_cast<int>(own->pages.size())) return nullptr;
  return own->pages[static_cast<std::size_t>(page - 1)];
}
