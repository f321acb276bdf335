#include "form_keys.h"

#include <commctrl.h>

#include "tabs_ctrl.h"

namespace {

bool Held(int key) {
  return GetKeyState(key) < 0;
}

// The window that the key of `message` was typed in, if it has a record.
WindowRecord* WindowTypedIn(const MSG& message) {
  return FindWindowRecord(WindowOfHandle(GetAncestor(message.hwnd, GA_ROOT)));
}

// The control that the focus is in (a combo box's edit field counts as the combo box).
ControlRecord* FocusedControl(const WindowRecord& window) {
  for (HWND hwnd = GetFocus(); hwnd != nullptr && hwnd != window.hwnd; hwnd = GetParent(hwnd)) {
    ControlRecord* control = ControlOfHandle(hwnd);
    if (control != nullptr && control->window == window.id && control->hwnd == hwnd) {
      return control;
    }
  }
  return nullptr;
}

// Ctrl+Tab and Ctrl+PgDn show the next page of the window's tabbed container, Ctrl+Shift+Tab
// and Ctrl+PgUp the previous one, wrapping round. A focused control that the new page hides
// gives the focus to the tab strip.
bool StepPage(WindowRecord& window, const MSG& message) {
  if (!Held(VK_CONTROL) || Held(VK_MENU)) return false;
  int step = 0;
  if (message.wParam == VK_TAB) step = Held(VK_SHIFT) ? -1 : 1;
  if (message.wParam == VK_NEXT) step = 1;
  if (message.wParam == VK_PRIOR) step = -1;
  if (step == 0) return false;
  for (auto& [id, control] : window.controls) {
    if (StateOf<TabsState>(control) == nullptr || control.hwnd == nullptr) continue;
    const int count = static_cast<int>(SendMessageW(control.hwnd, TCM_GETITEMCOUNT, 0, 0));
    if (count == 0) return true;
    const int current = static_cast<int>(SendMessageW(control.hwnd, TCM_GETCURSEL, 0, 0));
    ShowTabPageKeepingFocus(control, SteppedPage(current, step, count));
    return true;
  }
  return false;
}

// Whether the key of a WM_KEYDOWN was down already: a repeat of a key held down.
bool Repeated(const MSG& message) {
  return (message.lParam & (1 << 30)) != 0;
}

// Enter in a combo box whose list is closed, on a check box or a radio button raises the
// control's Enter event, when a handler takes it; Enter held down presses once, its repeats
// are taken and do nothing.
bool RaiseEnter(WindowRecord& window, bool repeated) {
  ControlRecord* control = FocusedControl(window);
  if (control == nullptr) return false;
  // Enter on a list view's focused row activates the row, where a handler takes it.
  if (control->kind == ControlKind::ListView &&
      window.handlers.count({control->id, kEventRowActivated}) != 0) {
    const int row =
        static_cast<int>(SendMessageW(control->hwnd, LVM_GETNEXTITEM, -1, LVNI_FOCUSED));
    if (row < 0) return false;
    if (!repeated) Raise(window.id, control->id, kEventRowActivated, row, -1, 0);
    return true;
  }
  const bool takesEnter = control->kind == ControlKind::ComboBox ||
                          control->kind == ControlKind::CheckBox ||
                          control->kind == ControlKind::RadioButton;
  if (!takesEnter || window.handlers.count({control->id, kEventEnterPressed}) == 0) return false;
  if (control->kind == ControlKind::ComboBox &&
      SendMessageW(control->hwnd, CB_GETDROPPEDSTATE, 0, 0)) {
    return false;  // Enter picks in the open list
  }
  if (repeated) return true;
  Raise(window.id, control->id, kEventEnterPressed);
  return true;
}

// Delete and Backspace in a combo box whose list is closed raise the box's delete event, when
// a handler takes it.
bool RaiseDelete(WindowRecord& window) {
  ControlRecord* control = FocusedControl(window);
  if (control == nullptr || control->kind != ControlKind::ComboBox) return false;
  if (window.handlers.count({control->id, kEventDeletePressed}) == 0) return false;
  if (SendMessageW(control->hwnd, CB_GETDROPPEDSTATE, 0, 0)) return false;
  Raise(window.id, control->id, kEventDeletePressed);
  return true;
}

// Escape raises the window's escape event, when a handler takes it, unless it closes the
// open list of the focused combo box (suggestions included). An open menu or question box
// takes its Escape in its own loop.
bool RaiseEscape(WindowRecord& window) {
  if (window.handlers.count({window.id, kEventEscapePressed}) == 0) return false;
  const ControlRecord* control = FocusedControl(window);
  if (control != nullptr && control->kind == ControlKind::ComboBox &&
      SendMessageW(control->hwnd, CB_GETDROPPEDSTATE, 0, 0)) {
    return false;
  }
  Raise(window.id, window.id, kEventEscapePressed);
  return true;
}

}  // namespace

bool HandleFormKey(const MSG& message) {
  if (message.message == WM_SYSKEYDOWN) {
    // Alt+F4 closes the window whichever control has the focus: a combo box takes every
    // system key itself, Alt+F4 included, under some systems.
    WindowRecord* window = WindowTypedIn(message);
    if (window == nullptr || message.wParam != VK_F4 || Held(VK_CONTROL) || Held(VK_SHIFT)) {
      return false;
    }
    SendMessageW(window->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    return true;
  }
  if (message.message != WM_KEYDOWN) return false;
  WindowRecord* window = WindowTypedIn(message);
  if (window == nullptr) return false;
  switch (message.wParam) {
    case VK_F5:
      if (Held(VK_CONTROL) || Held(VK_SHIFT) || Held(VK_MENU)) return false;
      // F5 held down presses once.
      if (!Repeated(message)) Raise(window->id, window->id, kEventRefreshPressed);
      return true;
    case VK_RETURN:
      return RaiseEnter(*window, Repeated(message));
    case VK_ESCAPE:
      if (Held(VK_CONTROL) || Held(VK_SHIFT) || Held(VK_MENU)) return false;
      return RaiseEscape(*window);
    case VK_DELETE:
    case VK_BACK:
      if (Held(VK_CONTROL) || Held(VK_MENU)) return false;
      return RaiseDelete(*window);
    case VK_TAB:
    case VK_NEXT:
    case VK_PRIOR:
      return StepPage(*window, message);
    default:
      return false;
  }
}
