// Builds a window and its controls from the window's layout: makes every control in its
// stacking order, gives it its parent, radio group and Tab-stop style, and binds the
// wiring table.

// The Windows headers come first, through the runtime's own header.
#include "window_builder.h"

#include <algorithm>
#include <map>

#include "controls.h"
#include "focus.h"
#include "gbk_wide.h"
#include "platform/common/layout_check.h"
#include "surface.h"
#include "theme.h"

namespace {

// The window can be resized and maximised; its layout size is its least (window_growth.cpp).
constexpr DWORD kMainWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                                   WS_MAXIMIZEBOX | WS_THICKFRAME | WS_CLIPCHILDREN |
                                   WS_CLIPSIBLINGS;
// The frame the layout's sizes are measured in: a window that keeps its size. The client
// area of the layout is the layout's size less this frame at 96 DPI.
constexpr DWORD kLayoutFrameStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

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

bool OnWindowItself(const WindowLayout& layout, const ControlLayout& control) {
  return control.parent == 0 || control.parent == layout.id;
}

HWND CreateOfKind(HWND parent, const ControlLayout& layout, ControlRecord& record) {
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
      return CreateRadioButton(parent, layout, record);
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
        if (OnWindowItself(layout, control) == onWindow &&
            (control.kind == ControlKind::TransparentLabel) == label) {
          order.push_back(&control);
        }
      }
    }
  }
  return order;
}

// The radio groups of `layout`, numbered from 1: radio buttons next to each other in the
// layout on one parent and page form a group (timers do not count as neighbours). The
// first button of each group in the layout starts it.
std::map<UnitId, RadioState> RadioGroups(const WindowLayout& layout) {
  std::map<UnitId, RadioState> groups;
  std::pair<UnitId, int> previousParent{0, 0};
  bool previousWasRadio = false;
  int group = 0;
  for (const ControlLayout& control : layout.controls) {
    if (IsContainer(control.kind) || control.kind == ControlKind::Timer) continue;
    const std::pair<UnitId, int> parent =
        OnWindowItself(layout, control) ? std::pair<UnitId, int>{0, 0}
                                        : std::pair<UnitId, int>{control.parent, control.page};
    const bool isRadio = control.kind == ControlKind::RadioButton;
    if (isRadio) {
      const bool starts = !(previousWasRadio && previousParent == parent);
      if (starts) ++group;
      groups[control.id] = RadioState{group, starts};
    }
    previousParent = parent;
    previousWasRadio = isRadio;
  }
  return groups;
}

// The parent window of a control's window, and the record's offset from it on a page.
HWND ParentOf(WindowRecord& record, const ControlLayout& layout, ControlRecord& made) {
  if (layout.parent == 0 || layout.parent == record.id) return record.hwnd;
  const ControlRecord& container = record.controls[layout.parent];
  const TabsState* tabs = StateOf<TabsState>(container);
  if (tabs == nullptr) return container.hwnd;
  HWND page = tabs->pages[static_cast<std::size_t>(layout.page - 1)];
  RECT place;
  GetWindowRect(page, &place);
  MapWindowPoints(nullptr, container.hwnd, reinterpret_cast<POINT*>(&place), 2);
  made.offsetX = place.left;
  made.offsetY = place.top;
  return page;
}

// Gives a control's window its group and Tab-stop styles: every control but a radio
// button starts a group, and only the stops of the tab order take the Tab key.
void SetFocusStyles(const WindowRecord& record, const ControlLayout& layout, HWND hwnd) {
  LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  LONG wanted = style;
  if (layout.kind != ControlKind::RadioButton) wanted |= WS_GROUP;
  if (!record.tabOrder.empty()) {
    const bool stop = std::find(record.tabOrder.begin(), record.tabOrder.end(), layout.id) !=
                      record.tabOrder.end();
    wanted = stop ? wanted | WS_TABSTOP : wanted & ~WS_TABSTOP;
  }
  if (wanted != style) SetWindowLongW(hwnd, GWL_STYLE, wanted);
}

// Makes the window of one control from its layout, with the properties the program has
// given it meanwhile, and wires it up: its handle, its group and Tab-stop styles, the
// relay of its mouse events. False when the window could not be made.
bool MakeControl(WindowRecord& record, const ControlLayout& layout, ControlRecord& made) {
  HWND parent = ParentOf(record, layout, made);
  ControlLayout current = layout;
  current.caption = made.caption;
  current.left = made.left;
  HWND hwnd = CreateOfKind(parent, current, made);
  if (hwnd == nullptr) return false;
  made.hwnd = hwnd;
  SetFocusStyles(record, layout, hwnd);
  State().byHandle[hwnd] = {record.id, layout.id};
  if (const TabsState* tabs = StateOf<TabsState>(made)) {
    for (HWND page : tabs->pages) State().byHandle[page] = {record.id, layout.id};
  }
  if (HasHandler(record, layout.id, kEventMouseMove) ||
      HasHandler(record, layout.id, kEventLeftButtonUp) ||
      HasHandler(record, layout.id, kEventMouseLeave)) {
    RelayMouseEvents(hwnd);
  }
  if (!layout.visible) ShowWindow(hwnd, SW_HIDE);
  ExposeToReaders(made);
  if (!made.toolTip.empty()) AttachToolTip(made);
  return true;
}

// The record of a control as its layout gives it, before its window is made.
ControlRecord RecordFromLayout(const WindowLayout& window, const ControlLayout& control) {
  ControlRecord made;
  FillFromLayout(made, window, control);
  made.textColour = control.textColour;
  made.background = control.background;
  return made;
}

// Whether the control lies on a page of a tabbed container other than its first, the
// page shown when the window opens.
bool OnHiddenPage(const WindowLayout& layout, const ControlLayout& control) {
  if (OnWindowItself(layout, control) || control.page == 1) return false;
  for (const ControlLayout& container : layout.controls) {
    if (container.id == control.parent) return container.kind == ControlKind::TabbedContainer;
  }
  return false;
}

// Creates every control of `layout` on `window`, in the order of CreationOrder; the
// controls of the pages not shown wait (MakeWaitingPage). False when a control could not
// be made.
bool CreateControls(WindowRecord& record, const WindowLayout& layout) {
  const std::map<UnitId, RadioState> radioGroups = RadioGroups(layout);
  for (const ControlLayout* entry : CreationOrder(layout)) {
    const ControlLayout& control = *entry;
    ControlRecord& made = record.controls[control.id] = RecordFromLayout(layout, control);
    if (auto radio = radioGroups.find(control.id); radio != radioGroups.end()) {
      made.own = radio->second;
    }
    if (control.kind == ControlKind::Timer) {
      CreateTimer(record.hwnd, control, made);
      continue;
    }
    if (OnHiddenPage(layout, control)) {
      made.waiting = true;
      record.waiting.push_back(control);
      continue;
    }
    if (!MakeControl(record, control, made)) return false;
  }
  return true;
}

// The client size of a layout, in layout units: its outer size less the layout's frame.
SIZE LayoutClientUnits(const WindowLayout& layout) {
  const SIZE frame =
      WindowSizeForClient({0, 0}, kLayoutFrameStyle, WS_EX_CONTROLPARENT, kLayoutDpi);
  return SIZE{layout.width - frame.cx, layout.height - frame.cy};
}

// The main window, not shown yet, with its record registered.
WindowRecord* OpenWindow(const WindowLayout& layout, const std::vector<WiringRow>& wiring) {
  auto owned = std::make_unique<WindowRecord>();
  WindowRecord& record = *owned;
  record.id = layout.id;
  WireHandlers(record, wiring);
  const std::wstring title = WideFromGbk(layout.title);
  record.hwnd =
      CreateWindowExW(WS_EX_CONTROLPARENT, SurfaceClassName(), title.c_str(), kMainWindowStyle,
                      layout.left, layout.top, layout.width, layout.height, nullptr, nullptr,
                      GetModuleHandleW(nullptr), nullptr);
  if (record.hwnd == nullptr) return nullptr;
  // The layout's size is that of the window at 96 DPI; at another, its client area is the
  // layout's scaled, in the frame the system draws at that DPI. Where that would not fit the
  // work area of the window's monitor, the whole layout is scaled down until it does.
  const SIZE clientUnits = LayoutClientUnits(layout);
  RECT opened{};
  GetWindowRect(record.hwnd, &opened);
  const RECT work = WorkAreaOf(opened);
  record.scale.monitorDpi = DpiOfWindow(record.hwnd);
  record.scale.dpi =
      FittingDpi(clientUnits, record.scale.monitorDpi, work, kMainWindowStyle, WS_EX_CONTROLPARENT);
  // At 96 DPI, where it fits, the window keeps the layout's own outer size.
  if (record.scale.dpi != kLayoutDpi || record.scale.monitorDpi != kLayoutDpi) {
    const SIZE size = WindowSizeForClient(
        {record.scale.Pixels(clientUnits.cx), record.scale.Pixels(clientUnits.cy)},
        kMainWindowStyle, WS_EX_CONTROLPARENT, record.scale.monitorDpi);
    const RECT place = PlaceInWorkArea({opened.left, opened.top}, size, work);
    SetWindowPos(record.hwnd, nullptr, place.left, place.top, size.cx, size.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Only the stops of the tab order take the Tab key; the window opens on the first. A tab
  // strip is the stop before the first control of its pages.
  // (The strip stands in the order as its container.)
  for (const TabStop& stop : TabStops(layout)) record.tabOrder.push_back(stop.control);
  RegisterWindow(std::move(owned));
  return &record;
}

// A shape over a tab strip lets the tabs through.
void LetTabsThroughShapes(WindowRecord& record) {
  for (const auto& [shapeId, shape] : record.controls) {
    if (shape.kind != ControlKind::ShapeBox) continue;
    for (const auto& [tabsId, tabs] : record.controls) {
      if (tabs.kind == ControlKind::TabbedContainer) LetTabsThrough(tabs, shape.hwnd);
    }
  }
}

// Lays a made control out again at the window's new scale: its place and size, which it
// keeps in layout units, its font, and what its kind sizes by either.
void RescaleControl(const WindowRecord& window, ControlRecord& control, const DpiScale& old) {
  const DpiScale scale = window.scale;
  const RECT place = PlaceOf(control.hwnd);
  const int left = old.Units(place.left + control.offsetX);
  const int top = old.Units(place.top + control.offsetY);
  const int width = old.Units(place.right - place.left);
  const int height = old.Units(place.bottom - place.top);
  // A control on a page counts from the container's corner, and the page layer's top
  // follows the tab strip's new height.
  HWND parent = GetParent(control.hwnd);
  const ControlRecord* holder = ControlOfHandle(parent);
  if (holder != nullptr && holder->kind == ControlKind::TabbedContainer && holder->hwnd != parent) {
    const RECT layer = PlaceOf(parent);
    control.offsetX = layer.left;
    control.offsetY = layer.top;
  }
  if (control.font != nullptr) {
    control.font = ControlFont(control.fontChoice, scale);
    SendMessageW(control.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(control.font), FALSE);
  }
  const int windowHeight =
      control.kind == ControlKind::ComboBox ? ComboWindowHeight(height) : height;
  SetWindowPos(control.hwnd, nullptr, scale.Pixels(left) - control.offsetX,
               scale.Pixels(top) - control.offsetY, scale.Pixels(width), scale.Pixels(windowHeight),
               SWP_NOZORDER | SWP_NOACTIVATE);
  switch (control.kind) {
    case ControlKind::ComboBox:
      FitComboField(control, height);
      break;
    case ControlKind::TabbedContainer:
      PlacePages(control);
      break;
    case ControlKind::ListView:
      RescaleColumns(control, old);
      break;
    default:
      break;
  }
  InvalidateRect(control.hwnd, nullptr, TRUE);
}

}  // namespace

void MakeWaitingPage(WindowRecord& window, UnitId container, int page) {
  std::vector<ControlLayout> due;
  std::vector<ControlLayout> rest;
  for (ControlLayout& control : window.waiting) {
    (control.parent == container && control.page == page ? due : rest)
        .push_back(std::move(control));
  }
  window.waiting = std::move(rest);
  for (const ControlLayout& control : due) {
    ControlRecord& made = window.controls[control.id];
    made.waiting = false;
    MakeControl(window, control, made);
  }
}

ControlRecord* MadeControl(WindowId window, UnitId control) {
  ControlRecord* found = FindControl(window, control);
  if (found == nullptr || !found->waiting) return found;
  WindowRecord& record = *FindWindowRecord(window);
  for (const ControlLayout& waiting : record.waiting) {
    if (waiting.id == control) {
      MakeWaitingPage(record, waiting.parent, waiting.page);
      break;
    }
  }
  return found;
}

void RescaleWindow(WindowRecord& window, int dpi, const RECT& suggested) {
  if (dpi <= 0 || dpi == window.scale.monitorDpi) return;
  ProgramWrite writing;
  const DpiScale old = window.scale;
  // The place the system suggests, unless the layout at the new DPI would not fit the new
  // monitor's work area: then the layout scaled down to fit it, moved into it.
  const RECT work = WorkAreaOf(suggested);
  const SIZE units = LayoutClientUnits(window.id);
  window.scale.monitorDpi = dpi;
  window.scale.dpi = FittingDpi(units, dpi, work, kMainWindowStyle, WS_EX_CONTROLPARENT);
  RECT place = suggested;
  if (window.scale.dpi != dpi) {
    const SIZE size =
        WindowSizeForClient({window.scale.Pixels(units.cx), window.scale.Pixels(units.cy)},
                            kMainWindowStyle, WS_EX_CONTROLPARENT, dpi);
    place = PlaceInWorkArea({suggested.left, suggested.top}, size, work);
  }
  SetWindowPos(window.hwnd, nullptr, place.left, place.top, place.right - place.left,
               place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
  // The containers first: the controls on their pages count from them.
  for (const bool containers : {true, false}) {
    for (auto& [id, control] : window.controls) {
      if (control.hwnd != nullptr && IsContainer(control.kind) == containers) {
        RescaleControl(window, control, old);
      }
    }
  }
  LetTabsThroughShapes(window);
  // A grown window keeps its growth at the new scale.
  ApplyResizeAnchors(window.id);
  InvalidateRect(window.hwnd, nullptr, TRUE);
}

bool RuntimeLoadWindow(const WindowLayout& layout, const std::vector<WiringRow>& wiring) {
  if (!State().initialised || !CanOpenWindow(layout.id)) return false;
  if (!LayoutIsBuildable(layout)) return false;
  WindowRecord* record = OpenWindow(layout, wiring);
  if (record == nullptr) return false;
  if (!CreateControls(*record, layout)) {
    DestroyWindow(record->hwnd);
    ForgetWindow(layout.id);
    return false;
  }
  LetTabsThroughShapes(*record);
  RememberLayoutSize(layout.id, record->hwnd, LayoutClientUnits(layout));

  const WindowId id = layout.id;
  HWND window = record->hwnd;
  if (!RaiseCreated(id)) return true;
  record = FindWindowRecord(id);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  FocusFirstStop(*record);
  return true;
}
