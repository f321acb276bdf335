// The GUI runtime over Win32 common controls: start-up and the message loop, windows
// built from their layouts, the surfaces that carry the controls and pass their
// notifications on as events, and the properties common to every control.

// The Windows headers come first, through the runtime's own header.
#include "runtime_state.h"

#include <commctrl.h>
#include <ole2.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "controls.h"
#include "gbk_wide.h"
#include "message_dispatch.h"
#include "platform/common/layout_check.h"
#include "platform/common/window_records.h"
#include "platform/worker_wait.h"
#include "runtime_handles.h"
#include "theme.h"

// ---- Records --------------------------------------------------------------------------

namespace {

// Posted to a closed window: destroy the closed windows if no handler runs.
constexpr UINT kDestroyClosed = WM_APP + 1;

}  // namespace

namespace {
void MakePageControls(WindowRecord& window, const ControlRecord& control);
}  // namespace

RuntimeState& State() {
  static RuntimeState state;
  return state;
}

WindowRecord* FindWindowRecord(WindowId window) {
  return FindOpenWindow(State().windows, window);
}

ControlRecord* FindControl(WindowId window, UnitId control) {
  ControlRecord* found = FindOpenControl(State().windows, window, control);
  // A control whose page has not been shown yet is made now: every call finds a window.
  if (found != nullptr && found->unmade) {
    MakePageControls(*FindWindowRecord(window), *found);
  }
  return found;
}

ControlRecord* ControlOfHandle(HWND hwnd) {
  auto found = State().byHandle.find(hwnd);
  if (found == State().byHandle.end()) return nullptr;
  return FindControl(found->second.first, found->second.second);
}

void Raise(WindowId window, UnitId control, int event, int x, int y, int keys) {
  RuntimeState& state = State();
  if (state.programWrites > 0) return;
  if (!RunWiredHandler(state.windows, state.handlersRunning, window, control, event, x, y, keys))
    return;
  // The windows closed meanwhile go once control is back in a message loop: the code of
  // the control whose message is being dealt with may still use its window after this.
  for (const auto& [id, entry] : state.windows) {
    if (entry->closed && entry->hwnd != nullptr) PostMessageW(entry->hwnd, kDestroyClosed, 0, 0);
  }
}

int KeyStateOfMouseMessage(WPARAM wParam) {
  int keys = 0;
  if (wParam & MK_CONTROL) keys |= kKeyCtrl;
  if (wParam & MK_SHIFT) keys |= kKeyShift;
  if (GetKeyState(VK_MENU) < 0) keys |= kKeyAlt;
  return keys;
}

HCURSOR BusyCursorOrNull() {
  return State().busySections > 0 ? LoadCursorW(nullptr, IDC_APPSTARTING) : nullptr;
}

namespace {

constexpr wchar_t kSurfaceClass[] = L"QuenlorSurface";
constexpr DWORD kMainWindowStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;

WindowId WindowOfHandle(HWND hwnd) {
  for (const auto& [id, window] : State().windows) {
    if (window->hwnd == hwnd) return id;
  }
  return 0;
}

bool AnyWindowOpen() {
  return AnyWindowOpenIn(State().windows);
}

// Drops the records of a window whose windows are being destroyed.
void ForgetWindow(WindowId window) {
  auto found = State().windows.find(window);
  if (found == State().windows.end()) return;
  WindowRecord& record = *found->second;
  for (auto& [id, control] : record.controls) {
    StopTimer(control, record.hwnd);
    CloseBrowser(control);
  }
  for (auto it = State().byHandle.begin(); it != State().byHandle.end();) {
    it = it->second.first == window ? State().byHandle.erase(it) : std::next(it);
  }
  State().windows.erase(found);
}

void DestroyClosedWindows() {
  ForEachClosedWindow(State().windows, [](WindowId id, WindowRecord& record) {
    HWND hwnd = record.hwnd;
    if (hwnd != nullptr && IsWindow(hwnd)) DestroyWindow(hwnd);  // forgets it on WM_DESTROY
    ForgetWindow(id);
  });
}

// The window closes: hidden at once, out of reach of the runtime's calls and raising
// nothing from now on; its windows go at once when no handler runs, else when the last
// one has returned. The last window closing ends the message loop and every wait.
void CloseWindow(WindowId window) {
  RuntimeState& state = State();
  auto found = state.windows.find(window);
  if (found == state.windows.end() || found->second->closed) return;
  WindowRecord& record = *found->second;
  record.closed = true;
  for (auto& [id, control] : record.controls) StopTimer(control, record.hwnd);
  if (record.hwnd != nullptr) ShowWindow(record.hwnd, SW_HIDE);
  if (state.handlersRunning == 0) DestroyClosedWindows();
  if (AnyWindowOpen()) return;
  // The program is ending: the handlers that wait for their replies give up.
  CancelWorkerWaits();
  if (state.loopDepth > 0) PostQuitMessage(0);
}

// The tab body's frame around a page layer, which covers the container below its strip.
void PaintPageFrame(HWND page) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(page, &paint);
  RECT client;
  GetClientRect(page, &client);
  HPEN pen = CreatePen(PS_SOLID, 1, CurrentScheme().edge);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, 0, 0, nullptr);
  LineTo(dc, 0, client.bottom - 1);
  LineTo(dc, client.right - 1, client.bottom - 1);
  LineTo(dc, client.right - 1, -1);
  SelectObject(dc, old);
  DeleteObject(pen);
  EndPaint(page, &paint);
}

// Colours of the controls that ask their parent: boxes on the surface's face, combo
// fields and lists black on white, the read-only edit box on its own background.
LRESULT ControlColours(HDC dc, HWND control) {
  const ControlRecord* record = ControlOfHandle(control);
  if (record == nullptr) {
    // A combo box's edit field or list asks through the combo box.
    record = ControlOfHandle(GetParent(control));
  }
  SetTextColor(dc, RGB(0, 0, 0));
  if (record != nullptr && record->kind == ControlKind::ComboBox) {
    SetBkColor(dc, RGB(255, 255, 255));
    return reinterpret_cast<LRESULT>(WhiteBrush());
  }
  if (record != nullptr && record->background) {
    const COLORREF colour = ColourRefOf(*record->background);
    SetBkColor(dc, colour);
    return reinterpret_cast<LRESULT>(SolidBrushOf(colour));
  }
  if (record != nullptr && record->textColour) SetTextColor(dc, ColourRefOf(*record->textColour));
  SetBkColor(dc, CurrentScheme().face);
  return reinterpret_cast<LRESULT>(FaceBrush());
}

LRESULT CALLBACK SurfaceProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(hwnd, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, FaceBrush());
      return 1;
    }
    case WM_PAINT: {
      const ControlRecord* record = ControlOfHandle(hwnd);
      if (record != nullptr && record->kind == ControlKind::TabbedContainer &&
          record->hwnd != hwnd) {
        PaintPageFrame(hwnd);
        return 0;
      }
      break;
    }
    case WM_COMMAND: {
      const HWND from = reinterpret_cast<HWND>(lParam);
      ControlRecord* record = from == nullptr ? nullptr : ControlOfHandle(from);
      if (record == nullptr) break;
      const WORD code = HIWORD(wParam);
      switch (record->kind) {
        case ControlKind::Button:
        case ControlKind::CheckBox:
        case ControlKind::RadioButton:
          if (code == BN_CLICKED) Raise(record->window, record->id, kEventClicked);
          return 0;
        case ControlKind::ComboBox:
          OnComboCommand(*record, code);
          return 0;
        default:
          break;
      }
      break;
    }
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      ControlRecord* record = ControlOfHandle(header->hwndFrom);
      if (record == nullptr) break;
      if (record->kind == ControlKind::ListView) return OnListViewNotify(*record, header);
      if (record->kind == ControlKind::TabbedContainer) OnTabsNotify(*record, header);
      return 0;
    }
    case WM_DRAWITEM:
      if (DrawSchemeButton(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam)) ||
          DrawSchemeTab(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam))) {
        return TRUE;
      }
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      return ControlColours(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_TIMER:
      OnTimerMessage(WindowOfHandle(hwnd), wParam);
      return 0;
    case WM_CLOSE: {
      const WindowId window = WindowOfHandle(hwnd);
      if (window == 0) break;
      CloseWindow(window);
      return 0;
    }
    case kDestroyClosed:
      if (State().handlersRunning == 0) DestroyClosedWindows();
      return 0;
    case WM_SETCURSOR:
      if (HCURSOR busy = BusyCursorOrNull()) {
        SetCursor(busy);
        return TRUE;
      }
      break;
    case WM_DESTROY: {
      const WindowId window = WindowOfHandle(hwnd);
      if (window != 0) ForgetWindow(window);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Reports pointer moves and left-button releases over one control, in its client
// coordinates. Mouse messages reach only the window under the pointer, so a move over
// a label is never reported to the frame under it as well.
LRESULT CALLBACK MouseRelayProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR) {
  if (message == WM_MOUSEMOVE || message == WM_LBUTTONUP) {
    auto found = State().byHandle.find(hwnd);
    if (found != State().byHandle.end()) {
      const auto [window, control] = found->second;
      Raise(window, control, message == WM_MOUSEMOVE ? kEventMouseMove : kEventLeftButtonUp,
            GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), KeyStateOfMouseMessage(wParam));
      if (!IsWindow(hwnd)) return 0;
    }
  } else if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(hwnd, MouseRelayProc, 0);
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

// A layout this runtime builds: a sound one (see common/layout_check.h) whose containers
// sit on the window itself, since they are made first, before the controls on them.
bool LayoutIsBuildable(const WindowLayout& layout) {
  if (!LayoutIsSound(layout)) return false;
  for (const ControlLayout& control : layout.controls) {
    if (IsContainer(control.kind) && control.parent != 0 && control.parent != layout.id)
      return false;
  }
  return true;
}

HWND CreateOfKind(HWND parent, const ControlLayout& layout, ControlRecord& record,
                  bool startsRadioGroup) {
  switch (layout.kind) {
    case ControlKind::TransparentLabel:
      return CreateTransparentLabel(parent, layout, record);
    case ControlKind::HyperlinkBox:
      return CreateHyperlinkBox(parent, layout, record);
    case ControlKind::ShapeBox:
      return CreateShapeBox(parent, layout, record);
    case ControlKind::EditBox:
      return CreateEditBox(parent, layout, record);
    case ControlKind::Timer:
      return nullptr;
    case ControlKind::WebBrowser:
      return CreateBrowser(parent, layout, record);
    case ControlKind::Button:
      return CreateButton(parent, layout, record);
    case ControlKind::ListView:
      return CreateListView(parent, layout, record);
    case ControlKind::CheckBox:
      return CreateCheckBox(parent, layout, record);
    case ControlKind::RadioButton:
      return CreateRadioButton(parent, layout, record, startsRadioGroup);
    case ControlKind::ComboBox:
      return CreateComboBox(parent, layout, record);
    case ControlKind::TabbedContainer:
      return CreateTabs(parent, layout, record);
  }
  return nullptr;
}

bool HasHandler(const WindowRecord& record, UnitId control, int event) {
  return record.handlers.count({control, event}) > 0;
}

// The controls of `layout` in the order they are created, which is also the order they
// lie in, top first: a new child window goes below its siblings. Earlier controls of the
// layout lie above later ones and transparent labels lie behind every box, so that the
// boxes fill the room their blanks leave; the order of the windows is also the order of
// Tab-key navigation. The controls on the window itself come first, for the containers
// among them hold the others.
std::vector<const ControlLayout*> CreationOrder(const WindowLayout& layout) {
  std::vector<const ControlLayout*> order;
  for (const bool onWindow : {true, false}) {
    for (const bool label : {false, true}) {
      for (const ControlLayout& control : layout.controls) {
        const bool isOnWindow = control.parent == 0 || control.parent == layout.id;
        if (isOnWindow == onWindow && (control.kind == ControlKind::TransparentLabel) == label) {
          order.push_back(&control);
        }
      }
    }
  }
  return order;
}

// The radio groups of `layout`, numbered from 1: radio buttons next to each other in the
// layout on one parent and page form a group (timers do not count as neighbours).
std::map<UnitId, int> RadioGroups(const WindowLayout& layout) {
  std::map<UnitId, int> groups;
  std::pair<UnitId, int> previousParent{0, 0};
  bool previousWasRadio = false;
  int group = 0;
  for (const ControlLayout& control : layout.controls) {
    if (IsContainer(control.kind) || control.kind == ControlKind::Timer) continue;
    const std::pair<UnitId, int> parent =
        control.parent == 0 || control.parent == layout.id
            ? std::pair<UnitId, int>{0, 0}
            : std::pair<UnitId, int>{control.parent, control.page};
    const bool isRadio = control.kind == ControlKind::RadioButton;
    if (isRadio) {
      if (!(previousWasRadio && previousParent == parent)) ++group;
      groups[control.id] = group;
    }
    previousParent = parent;
    previousWasRadio = isRadio;
  }
  return groups;
}

// Makes the window of one control from its layout, with the properties the program has
// given it meanwhile, and wires it up: its handle, its group and Tab-stop styles, the
// relay of its mouse events. False when the window could not be made.
bool MakeControl(WindowRecord& record, const ControlLayout& layout, ControlRecord& made) {
  HWND parent = record.hwnd;
  if (layout.parent != 0 && layout.parent != record.id) {
    const ControlRecord& container = record.controls[layout.parent];
    if (container.kind == ControlKind::TabbedContainer) {
      parent = container.pages[static_cast<std::size_t>(layout.page - 1)];
      RECT page;
      GetWindowRect(parent, &page);
      MapWindowPoints(nullptr, container.hwnd, reinterpret_cast<POINT*>(&page), 2);
      made.offsetX = page.left;
      made.offsetY = page.top;
    } else {
      parent = container.hwnd;
    }
  }
  ControlLayout current = layout;
  current.caption = made.caption;
  current.left = made.left;
  HWND hwnd = CreateOfKind(parent, current, made, made.startsRadioGroup);
  if (hwnd == nullptr) return false;
  made.hwnd = hwnd;
  LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  LONG wanted = style;
  if (layout.kind != ControlKind::RadioButton) wanted |= WS_GROUP;
  // Only the stops of the tab order take the Tab key.
  if (!record.tabOrder.empty()) {
    const bool stop = std::find(record.tabOrder.begin(), record.tabOrder.end(), layout.id) !=
                      record.tabOrder.end();
    wanted = stop ? wanted | WS_TABSTOP : wanted & ~WS_TABSTOP;
  }
  if (wanted != style) SetWindowLongW(hwnd, GWL_STYLE, wanted);
  State().byHandle[hwnd] = {record.id, layout.id};
  for (HWND page : made.pages) State().byHandle[page] = {record.id, layout.id};
  if (HasHandler(record, layout.id, kEventMouseMove) ||
      HasHandler(record, layout.id, kEventLeftButtonUp)) {
    SetWindowSubclass(hwnd, MouseRelayProc, 0, 0);
  }
  if (!layout.visible) ShowWindow(hwnd, SW_HIDE);
  ExposeToReaders(made);
  return true;
}

}  // namespace

// Makes the windows of the controls that wait for the page `control` lies on (the
// container's page `page` when `control` is a tabbed container).
void MakeUnmadePage(WindowRecord& window, UnitId container, int page) {
  std::vector<ControlLayout> waiting;
  std::vector<ControlLayout> rest;
  for (ControlLayout& control : window.unmade) {
    (control.parent == container && control.page == page ? waiting : rest)
        .push_back(std::move(control));
  }
  window.unmade = std::move(rest);
  for (const ControlLayout& control : waiting) {
    ControlRecord& made = window.controls[control.id];
    made.unmade = false;
    MakeControl(window, control, made);
  }
}

namespace {

void MakePageControls(WindowRecord& window, const ControlRecord& control) {
  for (const ControlLayout& waiting : window.unmade) {
    if (waiting.id == control.id) {
      MakeUnmadePage(window, waiting.parent, waiting.page);
      return;
    }
  }
}

// Creates every control of `layout` on `window`, in the order of CreationOrder; the
// controls of a tabbed container's pages other than its first, which is the one shown,
// wait until their page is shown (MakePageControls). False when a control could not be
// made.
bool CreateControls(WindowRecord& record, const WindowLayout& layout) {
  const std::map<UnitId, int> radioGroups = RadioGroups(layout);
  std::map<int, UnitId> firstOfGroup;  // a group's first radio button in the layout
  for (const ControlLayout& control : layout.controls) {
    auto group = radioGroups.find(control.id);
    if (group != radioGroups.end()) firstOfGroup.emplace(group->second, control.id);
  }
  std::map<UnitId, ControlKind> kinds;
  for (const ControlLayout& control : layout.controls) kinds[control.id] = control.kind;
  for (const ControlLayout* entry : CreationOrder(layout)) {
    const ControlLayout& control = *entry;
    ControlRecord& made = record.controls[control.id];
    made.window = layout.id;
    made.id = control.id;
    made.kind = control.kind;
    made.left = control.left;
    made.top = control.top;
    made.width = control.width;
    made.height = control.height;
    made.caption = control.caption;
    made.linkTarget = control.linkTarget;
    made.textColour = control.textColour;
    made.background = control.background;
    made.handPointer = control.handPointer;
    for (const AccessibleName& named : layout.accessibleNames) {
      if (named.control == control.id) made.accessibleName = named.name;
    }
    made.announced = control.kind == ControlKind::TransparentLabel &&
                     std::find(layout.announcedLabels.begin(), layout.announcedLabels.end(),
                               control.id) != layout.announcedLabels.end();
    if (control.kind == ControlKind::RadioButton) {
      made.radioGroup = radioGroups.at(control.id);
      made.startsRadioGroup = firstOfGroup.at(made.radioGroup) == control.id;
    }
    if (control.kind == ControlKind::Timer) {
      CreateTimer(record.hwnd, control, made);
      continue;
    }
    const bool onHiddenPage = control.parent != 0 && control.parent != layout.id &&
                              kinds[control.parent] == ControlKind::TabbedContainer &&
                              control.page != 1;
    if (onHiddenPage) {
      made.unmade = true;
      record.unmade.push_back(control);
      continue;
    }
    if (!MakeControl(record, control, made)) return false;
  }
  return true;
}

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

// Whether `control`, listed in the window's tab order, is a stop of the Tab key: a radio
// button is one only for its group, as the group's checked button, or as its first
// listed one when none is checked.
bool IsTabStop(const WindowRecord& window, const ControlRecord& control) {
  if (control.kind != ControlKind::RadioButton) return true;
  const ControlRecord* first = nullptr;
  for (UnitId id : window.tabOrder) {
    const ControlRecord* member = FindControl(window.id, id);
    if (member == nullptr || member->kind != ControlKind::RadioButton ||
        member->radioGroup != control.radioGroup || member->hwnd == nullptr) {
      continue;
    }
    if (first == nullptr) first = member;
    if (SendMessageW(member->hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED) return member == &control;
  }
  return first == &control;
}

// Tab and Shift+Tab in a window with a tab order: the focus goes to the next (previous)
// stop of the order that is shown, round from the last to the first. False when the key
// is not for that.
bool MoveFocusByTab(const MSG& message) {
  if (message.message != WM_KEYDOWN || message.wParam != VK_TAB) return false;
  HWND top = GetAncestor(message.hwnd, GA_ROOT);
  WindowRecord* window = FindWindowRecord(WindowOfHandle(top));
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

// The arrow keys on a radio button listed in the window's tab order: the focus moves to
// the next (Right, Down) or previous (Left, Up) listed button of its group, round from the
// last to the first, and checks it as a click does. False when the key is not for that.
bool MoveInRadioGroup(const MSG& message) {
  if (message.message != WM_KEYDOWN) return false;
  int step = 0;
  switch (message.wParam) {
    case VK_RIGHT:
    case VK_DOWN:
      step = 1;
      break;
    case VK_LEFT:
    case VK_UP:
      step = -1;
      break;
    default:
      return false;
  }
  HWND top = GetAncestor(message.hwnd, GA_ROOT);
  WindowRecord* window = FindWindowRecord(WindowOfHandle(top));
  if (window == nullptr) return false;
  const ControlRecord* current = OwningControl(*window, GetFocus());
  if (current == nullptr || current->kind != ControlKind::RadioButton) return false;
  std::vector<HWND> group;
  int at = -1;
  for (UnitId id : window->tabOrder) {
    const ControlRecord* member = FindControl(window->id, id);
    if (member == nullptr || member->kind != ControlKind::RadioButton ||
        member->radioGroup != current->radioGroup || member->hwnd == nullptr) {
      continue;
    }
    if (member == current) at = static_cast<int>(group.size());
    group.push_back(member->hwnd);
  }
  if (at < 0) return false;
  const int count = static_cast<int>(group.size());
  for (int tried = 1; tried < count; ++tried) {
    HWND next = group[static_cast<std::size_t>(((at + step * tried) % count + count) % count)];
    if (!IsWindowVisible(next) || !IsWindowEnabled(next)) continue;
    SetFocus(next);
    SendMessageW(next, BM_CLICK, 0, 0);
    break;
  }
  return true;
}

// Hands one message to its window; keys that move between controls (Tab, the arrows in
// a group of radio buttons) move the focus in the window they were typed in. Every loop
// of the thread dispatches through this, the waits for worker threads included.
void Dispatch(MSG& message) {
  if (MoveFocusByTab(message) || MoveInRadioGroup(message)) return;
  HWND top = message.hwnd == nullptr ? nullptr : GetAncestor(message.hwnd, GA_ROOT);
  if (top != nullptr && WindowOfHandle(top) != 0 && IsDialogMessageW(top, &message)) {
    return;
  }
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

// The window rectangle of a control in its parent's client coordinates.
RECT PlaceOf(HWND hwnd) {
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

}  // namespace

const wchar_t* SurfaceClassName() {
  return kSurfaceClass;
}

// ---- Start, run, stop ----------------------------------------------------------------

void RuntimeInit(int&, char**, const RuntimeOptions&) {
  RuntimeState& state = State();
  if (state.initialised) return;
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_TAB_CLASSES |
                                                      ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES |
                                                      ICC_LINK_CLASS};
  InitCommonControlsEx(&controls);
  // The browser control is an OLE object: the thread must be a single-threaded apartment.
  state.oleStarted = SUCCEEDED(OleInitialize(nullptr));
  WNDCLASSEXW surface{};
  surface.cbSize = sizeof(surface);
  surface.lpfnWndProc = SurfaceProc;
  surface.hInstance = GetModuleHandleW(nullptr);
  surface.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  surface.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  surface.lpszClassName = kSurfaceClass;
  RegisterClassExW(&surface);
  SetMessageDispatcher(Dispatch);
  state.initialised = true;
  state.exitRoutineRun = false;
}

void RuntimeSetExitRoutine(void (*routine)()) {
  State().exitRoutine = routine;
}

bool RuntimeLoadWindow(const WindowLayout& layout, const std::vector<WiringRow>& wiring) {
  RuntimeState& state = State();
  if (!state.initialised) return false;
  if (state.windows.count(layout.id) > 0) {
    // A closed window of the same identifier goes first, if no handler still runs.
    if (FindWindowRecord(layout.id) != nullptr || state.handlersRunning > 0) return false;
    DestroyClosedWindows();
  }
  if (!LayoutIsBuildable(layout)) return false;

  auto owned = std::make_unique<WindowRecord>();
  WindowRecord& record = *owned;
  record.id = layout.id;
  for (const WiringRow& row : wiring) record.handlers[{row.control, row.event}] = row.handler;

  const std::wstring title = WideFromGbk(layout.title);
  HWND window = CreateWindowExW(WS_EX_CONTROLPARENT, kSurfaceClass, title.c_str(), kMainWindowStyle,
                                layout.left, layout.top, layout.width, layout.height, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  if (window == nullptr) return false;
  record.hwnd = window;
  // Only the stops of the tab order take the Tab key; the window opens on the first.
  record.tabOrder = layout.tabOrder;
  state.windows[layout.id] = std::move(owned);
  // A window open again: the waits given up when the last one closed may wait again.
  ResumeWorkerWaits();

  if (!CreateControls(record, layout)) {
    DestroyWindow(window);
    ForgetWindow(layout.id);
    return false;
  }
  // A shape over a tab strip lets the tabs through.
  for (const ControlLayout& shape : layout.controls) {
    if (shape.kind != ControlKind::ShapeBox) continue;
    for (const ControlLayout& tabs : layout.controls) {
      if (tabs.kind != ControlKind::TabbedContainer) continue;
      LetTabsThrough(record.controls[tabs.id], record.controls[shape.id].hwnd);
    }
  }

  const WindowId id = layout.id;

  Raise(id, id, kEventCreated);
  if (FindWindowRecord(id) == nullptr) return true;  // the created handler closed it
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  if (!layout.tabOrder.empty()) {
    if (const ControlRecord* first = FindControl(id, layout.tabOrder.front())) {
      if (first->hwnd != nullptr) SetFocus(first->hwnd);
    }
  }
  return true;
}

void RuntimeRunMessageLoop() {
  RuntimeState& state = State();
  if (!state.initialised) return;
  if (state.handlersRunning == 0) DestroyClosedWindows();
  if (!AnyWindowOpen()) return;
  ++state.loopDepth;
  MSG message;
  while (AnyWindowOpen() && GetMessageW(&message, nullptr, 0, 0) > 0) Dispatch(message);
  --state.loopDepth;
  // The loop ends when the last window closes; its windows go now that every handler
  // has returned, so that none is left when the loop has.
  if (state.handlersRunning == 0) DestroyClosedWindows();
}

void RuntimeShutdown() {
  RuntimeState& state = State();
  RunExitRoutineOnce(state.exitRoutine, state.exitRoutineRun);
  if (!state.initialised) return;
  CloseEveryWindow(state.windows, [](WindowId id) { CloseWindow(id); });
  DestroyClosedWindows();
  if (state.oleStarted) OleUninitialize();
  state.oleStarted = false;
  SetMessageDispatcher(nullptr);
  state.initialised = false;
}

void RuntimeProcessPendingEvents() {
  if (!State().initialised) return;
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // The loop that is waiting for it gets it back.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    Dispatch(message);
  }
}

void RuntimeFatalError(const Text& message) {
  const std::wstring shown = WideFromGbk(message);
  std::fprintf(stderr, "Quenlor: fatal error\n");
  std::fflush(stderr);
  MessageBoxW(nullptr, shown.c_str(), L"Quenlor", MB_OK | MB_ICONERROR | MB_TASKMODAL);
  std::exit(EXIT_FAILURE);
}

// ---- The pointer ------------------------------------------------------------------------

void BeginBusyPointer() {
  if (State().busySections++ == 0) SetCursor(LoadCursorW(nullptr, IDC_APPSTARTING));
}

void EndBusyPointer() {
  if (State().busySections == 0) return;
  if (--State().busySections > 0) return;
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  // The window under the pointer chooses its own shape again at once.
  POINT at;
  if (GetCursorPos(&at)) SetCursorPos(at.x, at.y);
}

// ---- Common properties ------------------------------------------------------------------

int ControlLeft(WindowId window, UnitId control) {
  const ControlRecord* record = FindControl(window, control);
  if (record == nullptr) return 0;
  return record->hwnd ? PlaceOf(record->hwnd).left + record->offsetX : record->left;
}

int ControlTop(WindowId window, UnitId control) {
  const ControlRecord* record = FindControl(window, control);
  if (record == nullptr) return 0;
  return record->hwnd ? PlaceOf(record->hwnd).top + record->offsetY : record->top;
}

int ControlWidth(WindowId window, UnitId control) {
  const ControlRecord* record = FindControl(window, control);
  if (record == nullptr) return 0;
  if (record->hwnd == nullptr) return record->width;
  const RECT place = PlaceOf(record->hwnd);
  return place.right - place.left;
}

int ControlHeight(WindowId window, UnitId control) {
  const ControlRecord* record = FindControl(window, control);
  if (record == nullptr) return 0;
  if (record->hwnd == nullptr) return record->height;
  const RECT place = PlaceOf(record->hwnd);
  return place.bottom - place.top;
}

void SetControlLeft(WindowId window, UnitId control, int left) {
  ControlRecord* record = FindControl(window, control);
  if (record == nullptr) return;
  if (record->hwnd == nullptr) {
    record->left = left;
    return;
  }
  ProgramWrite writing;
  const RECT place = PlaceOf(record->hwnd);
  SetWindowPos(record->hwnd, nullptr, left - record->offsetX, place.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool ControlVisible(WindowId window, UnitId control) {
  const ControlRecord* record = FindControl(window, control);
  if (record == nullptr || record->hwnd == nullptr) return false;
  return (GetWindowLongW(record->hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

Text ControlCaption(WindowId window, UnitId control) {
  const ControlRecord* record = FindControl(window, control);
  return record == nullptr ? Text() : record->caption;
}

void SetControlCaption(WindowId window, UnitId control, const Text& caption) {
  ControlRecord* record = FindControl(window, control);
  if (record == nullptr) return;
  const bool changed = record->caption != caption;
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
    default:
      break;
  }
}

// ---- Window handles for tests -----------------------------------------------------------

HWND RuntimeWindowHandle(WindowId window) {
  WindowRecord* record = FindWindowRecord(window);
  return record == nullptr ? nullptr : record->hwnd;
}

HWND RuntimeControlHandle(WindowId window, UnitId control) {
  ControlRecord* record = FindControl(window, control);
  return record == nullptr ? nullptr : record->hwnd;
}

HWND RuntimeTabPageHandle(WindowId window, UnitId tabs, int page) {
  ControlRecord* record = FindControl(window, tabs);
  if (record == nullptr || page < 1 || page > static_cast<int>(record->pages.size())) {
    return nullptr;
  }
  return record->pages[static_cast<std::size_t>(page - 1)];
}

void RuntimeDestroyWindow(WindowId window) {
  CloseWindow(window);
  if (State().handlersRunning == 0) DestroyClosedWindows();
}
