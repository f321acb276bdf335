// The Win32 part of the properties every control has (platform/common/runtime_core.h): its
// place and showing in layout units, which the window's scale turns into its pixels and
// back, and its window's showing of its caption; and the window handles behind the
// controls, for the tests.

// The Windows headers come first, through the runtime's own header.
#include "runtime_state.h"

#include "controls.h"
#include "gbk_wide.h"
#include "runtime_handles.h"
#include "window_builder.h"

CoreControl* PeerControlForProgram(WindowId window, UnitId control) {
  return MadeControl(window, control);
}

bool PeerPlaceOf(CoreControl& control, ControlPlace& place) {
  const ControlRecord& record = RecordOf(control);
  if (record.hwnd == nullptr) return false;
  const RECT pixels = PlaceOf(record.hwnd);
  const DpiScale scale = ScaleOf(record);
  place = {scale.Units(pixels.left + record.offsetX), scale.Units(pixels.top + record.offsetY),
           scale.Units(pixels.right - pixels.left), scale.Units(pixels.bottom - pixels.top)};
  return true;
}

bool PeerMoveLeft(CoreControl& control, int left) {
  const ControlRecord& record = RecordOf(control);
  if (record.hwnd == nullptr) return false;
  const RECT place = PlaceOf(record.hwnd);
  SetWindowPos(record.hwnd, nullptr, ScaleOf(record).Pixels(left) - record.offsetX, place.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

bool PeerVisibleOf(CoreControl& control, bool& visible) {
  const ControlRecord& record = RecordOf(control);
  if (record.hwnd == nullptr) return false;
  visible = (GetWindowLongW(record.hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
  return true;
}

void PeerShowCaption(CoreControl& control) {
  const ControlRecord& record = RecordOf(control);
  if (record.hwnd == nullptr) return;
  switch (record.kind) {
    case ControlKind::TransparentLabel:
      RepaintLabel(record);
      break;
    case ControlKind::HyperlinkBox:
    case ControlKind::Button:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::EditBox:
      SetWindowTextW(record.hwnd, WideFromGbk(record.caption).c_str());
      break;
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
  if (own == nullptr || page < 1 || page > static_cast<int>(own->pages.size())) return nullptr;
  return own->pages[static_cast<std::size_t>(page - 1)];
}
