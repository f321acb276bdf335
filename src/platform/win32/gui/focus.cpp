// The focus keys. Only the controls whose windows are made take part: the controls of a
// page not shown yet cannot take the focus.
#include "focus.h"

#include <vector>

#include "window_builder.h"

namespace {

// The control of the window `window` that `hwnd` belongs to (a combo box's edit field
// belongs to the combo box), or null.
ControlRecord* OwningControl(WindowRecord& window, HWND hwnd) {
  for (; hwnd != nullptr && hwnd != window.hwnd; hwnd = GetParent(hwnd)) {
    auto found = State().byHandle.find(hwnd);
    if (found == State().byHandle.end() || found->second.first != window.id) continue;
    ControlRecord* control = FindControl(window.id, found->second.second);
    if (control != nullptr && control->hwnd == hwnd) return control;
  }
  return nullptr;
}

// The made radio buttons of the group of `radio` that the window's tab order lists, in
// its order.
std::vector<const ControlRecord*> ListedGroup(const WindowRecord& window,
                                              const ControlRecord& radio) {
  std::vector<const ControlRecord*> group;
  const RadioState* own = StateOf<RadioState>(radio);
  if (own == nullptr) return group;
  for (UnitId id : window.tabOrder) {
    const ControlRecord* member = FindControl(window.id, id);
    const RadioState* memberOwn = member == nullptr ? nullptr : StateOf<RadioState>(*member);
    if (memberOwn == nullptr || memberOwn->group != own->group || member->hwnd == nullptr) {
      continue;
    }
    group.push_back(member);
  }
  return group;
}

// Whether `control`, listed in the window's tab order, is a stop of the Tab key: a radio
// button is one only for its group, as the group's checked button, or as its first
// listed one when none is checked.
bool IsTabStop(const WindowRecord& window, const ControlRecord& control) {
  if (control.kind != ControlKind::RadioButton) return true;
  const std::vector<const ControlRecord*> group = ListedGroup(window, control);
  for (const ControlRecord* member : group) {
    if (SendMessageW(member->hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED) return member == &control;
  }
  return !group.empty() && group.front() == &control;
}

// The window that the key of `message` was typed in, if it has a record.
WindowRecord* WindowTypedIn(const MSG& message) {
  return FindWindowRecord(WindowOfHandle(GetAncestor(message.hwnd, GA_ROOT)));
}

// Tab and Shift+Tab in a window with a tab order: the focus goes to the next (previous)
// stop of the order that is shown, round from the last to the first. False when the key
// is not for that.
bool MoveFocusByTab(const MSG& message) {
  if (message.message != WM_KEYDOWN || message.wParam != VK_TAB) return false;
  WindowRecord* window = WindowTypedIn(message);
  if (window == nullptr || window->tabOrder.empty()) return false;
  const std::vector<UnitId>& order = window->tabOrder;
  const int count = static_cast<int>(order.size());
  const ControlRecord* current = OwningControl(*window, GetFocus());
  int at = -1;
  for (int i = 0; current != nullptr && i < count; ++i) {
    if (order[i] == current->id) at = i;
  }
  const int step = GetKeyState(VK_SHIFT) < 0 ? -1 : 1;
  if (at < 0) at = step > 0 ? -1 : 0;
  for (int tried = 0; tried < count; ++tried) {
    at = ((at + step) % count + count) % count;
    const ControlRecord* next = FindControl(window->id, order[at]);
    if (next != nullptr && next->hwnd != nullptr && IsWindowVisible(next->hwnd) &&
        IsWindowEnabled(next->hwnd) && IsTabStop(*window, *next)) {
      SetFocus(next->hwnd);
      return true;
    }
  }
  return true;
}

// The step of an arrow key in a radio group: 1 for Right and Down, -1 for Left and Up,
// 0 for every other key.
int ArrowStep(const MSG& message) {
  if (message.message != WM_KEYDOWN) return 0;
  switch (message.wParam) {
    case VK_RIGHT:
    case VK_DOWN:
      return 1;
    case VK_LEFT:
    case VK_UP:
      return -1;
    default:
      return 0;
  }
}

// The arrow keys on a radio button listed in the window's tab order: the focus moves to
// the next (Right, Down) or previous (Left, Up) listed button of its group, round from the
// last to the first, and checks it as a click does. False when the key is not for that.
bool MoveInRadioGroup(const MSG& message) {
  const int step = ArrowStep(message);
  if (step == 0) return false;
  WindowRecord* window = WindowTypedIn(message);
  if (window == nullptr) return false;
  const ControlRecord* current = OwningControl(*window, GetFocus());
  if (current == nullptr || current->kind != ControlKind::RadioButton) return false;
  const std::vector<const ControlRecord*> group = ListedGroup(*window, *current);
  int at = -1;
  for (std::size_t i = 0; i < group.size(); ++i) {
    if (group[i] == current) at = static_cast<int>(i);
  }
  if (at < 0) return false;
  const int count = static_cast<int>(group.size());
  for (int tried = 1; tried < count; ++tried) {
    HWND next =
        group[static_cast<std::size_t>(((at + step * tried) % count + count) % count)]->hwnd;
    if (!IsWindowVisible(next) || !IsWindowEnabled(next)) continue;
    SetFocus(next);
    SendMessageW(next, BM_CLICK, 0, 0);
    break;
  }
  return true;
}

}  // namespace

bool MoveFocusByKey(const MSG& message) {
  return MoveFocusByTab(message) || MoveInRadioGroup(message);
}

void FocusFirstStop(const WindowRecord& window) {
  // The first control: a tab strip before it is a stop, not where the window opens.
  for (const UnitId id : window.tabOrder) {
    const ControlRecord* first = MadeControl(window.id, id);
    if (first == nullptr || first->kind == ControlKind::TabbedContainer) continue;
    if (first->hwnd != nullptr) SetFocus(first->hwnd);
    return;
  }
}
