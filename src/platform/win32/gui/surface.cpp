// The surfaces that carry the controls: they paint the scheme's face, give the controls
// that ask their colours, and pass the controls' notifications on as events.

// The Windows headers come first, through the runtime's own header.
#include "surface.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <vector>

#include "controls.h"
#include "theme.h"
#include "window_builder.h"

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

namespace {

constexpr wchar_t kSurfaceClass[] = L"QuenlorSurface";

// The tab body's frame around a page layer, which covers the container below its strip.
void PaintPageFrame(HWND page) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(page, &paint);
  RECT client;
  GetClientRect(page, &client);
  const ControlRecord* tabs = ControlOfHandle(page);
  const int line = tabs == nullptr ? 1 : ScaleOf(*tabs).Line();
  HPEN pen = CreatePen(PS_SOLID, line, CurrentScheme().edge);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, 0, 0, nullptr);
  LineTo(dc, 0, client.bottom - 1);
  LineTo(dc, client.right - 1, client.bottom - 1);
  LineTo(dc, client.right - 1, -1);
  SelectObject(dc, old);
  DeleteObject(pen);
  EndPaint(page, &paint);
}

// A page layer paints the frame round its page; other surfaces paint as every window.
bool PaintedAsPage(HWND hwnd) {
  const ControlRecord* record = ControlOfHandle(hwnd);
  if (record == nullptr || record->kind != ControlKind::TabbedContainer || record->hwnd == hwnd) {
    return false;
  }
  PaintPageFrame(hwnd);
  return true;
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

// A command from a child control; false when it is none of the runtime's.
bool OnCommand(WPARAM wParam, LPARAM lParam) {
  const HWND from = reinterpret_cast<HWND>(lParam);
  ControlRecord* record = from == nullptr ? nullptr : ControlOfHandle(from);
  if (record == nullptr) return false;
  const WORD code = HIWORD(wParam);
  switch (record->kind) {
    case ControlKind::Button:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
      if (code == BN_CLICKED) Raise(record->window, record->id, kEventClicked);
      return true;
    case ControlKind::ComboBox:
      OnComboCommand(*record, code);
      return true;
    default:
      return false;
  }
}

// A notification from a child control; empty when it is none of the runtime's.
std::optional<LRESULT> OnNotify(LPARAM lParam) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  ControlRecord* record = ControlOfHandle(header->hwndFrom);
  if (record == nullptr) return std::nullopt;
  if (record->kind == ControlKind::ListView) return OnListViewNotify(*record, header);
  if (record->kind == ControlKind::TabbedContainer) OnTabsNotify(*record, header);
  return 0;
}

// Raises the pointer-left event of every control of `window` that handles it.
void RaiseMouseLeaveAll(WindowId window) {
  const WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) return;
  std::vector<UnitId> controls;
  for (const auto& [key, handler] : record->handlers) {
    if (key.second == kEventMouseLeave) controls.push_back(key.first);
  }
  for (UnitId control : controls) Raise(window, control, kEventMouseLeave);
}

// The messages about the window itself: its size, its timers, its activation, its move to
// a monitor of another DPI, its closing and its end. Empty for a message it leaves to the
// system.
std::optional<LRESULT> OnWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DPICHANGED: {
      WindowRecord* window = FindWindowRecord(WindowOfHandle(hwnd));
      if (window == nullptr) return std::nullopt;
      RescaleWindow(*window, HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    }
    case WM_GETMINMAXINFO: {
      const WindowId window = WindowOfHandle(hwnd);
      if (window == 0) return std::nullopt;
      LimitToLayoutSize(window, *reinterpret_cast<MINMAXINFO*>(lParam));
      return 0;
    }
    case WM_WINDOWPOSCHANGING: {
      // Never below the layout's size, whoever sizes the window.
      const WindowId window = WindowOfHandle(hwnd);
      if (window == 0) return std::nullopt;
      auto* place = reinterpret_cast<WINDOWPOS*>(lParam);
      if (!(place->flags & SWP_NOSIZE)) {
        MINMAXINFO limits{};
        LimitToLayoutSize(window, limits);
        place->cx = std::max<int>(place->cx, limits.ptMinTrackSize.x);
        place->cy = std::max<int>(place->cy, limits.ptMinTrackSize.y);
      }
      return std::nullopt;
    }
    case WM_SIZE: {
      const WindowId window = WindowOfHandle(hwnd);
      if (window == 0) return std::nullopt;
      ApplyResizeAnchors(window);
      return 0;
    }
    case WM_TIMER:
      OnTimerMessage(WindowOfHandle(hwnd), wParam);
      return 0;
    case WM_CLOSE: {
      const WindowId window = WindowOfHandle(hwnd);
      if (window == 0) return std::nullopt;
      // The close button, Alt+F4 and the system menu's Close come here; the program's own
      // closing does not.
      if (CloseGuardAllows(window)) CloseWindow(window);
      return 0;
    }
    case WM_ACTIVATE:
      // A window no longer active has the pointer over none of its controls.
      if (LOWORD(wParam) == WA_INACTIVE) RaiseMouseLeaveAll(WindowOfHandle(hwnd));
      return std::nullopt;
    case kDestroyClosed:
      if (Core().handlersRunning == 0) DestroyClosedWindows();
      return 0;
    case WM_DESTROY: {
      const WindowId window = WindowOfHandle(hwnd);
      if (window != 0) ForgetWindow(window);
      return 0;
    }
    default:
      return std::nullopt;
  }
}

LRESULT CALLBACK SurfaceProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      FillClientArea(hwnd, reinterpret_cast<HDC>(wParam), FaceBrush());
      return 1;
    case WM_PAINT:
      if (PaintedAsPage(hwnd)) return 0;
      break;
    case WM_COMMAND:
      if (OnCommand(wParam, lParam)) return 0;
      break;
    case WM_NOTIFY:
      if (std::optional<LRESULT> result = OnNotify(lParam)) return *result;
      break;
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
    case WM_SETCURSOR:
      if (ShowBusyPointer()) return TRUE;
      break;
    default:
      if (std::optional<LRESULT> result = OnWindowMessage(hwnd, message, wParam, lParam))
        return *result;
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Reports pointer moves and left-button releases over one control, in its client
// coordinates (in layout units), and the pointer leaving it. Mouse messages reach only the
// window under the pointer, so a move over a label is never reported to the frame under it
// as well.
LRESULT CALLBACK MouseRelayProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR) {
  if (message == WM_MOUSELEAVE) {
    auto found = State().byHandle.find(hwnd);
    if (found != State().byHandle.end()) {
      const auto [window, control] = found->second;
      Raise(window, control, kEventMouseLeave);
      if (!IsWindow(hwnd)) return 0;
    }
  } else if (message == WM_MOUSEMOVE || message == WM_LBUTTONUP) {
    auto found = State().byHandle.find(hwnd);
    if (found != State().byHandle.end()) {
      const auto [window, control] = found->second;
      if (message == WM_MOUSEMOVE) {
        // Asks for the WM_MOUSELEAVE of the pointer leaving the control.
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, hwnd, 0};
        TrackMouseEvent(&track);
      }
      const DpiScale scale = ScaleOfWindow(window);
      Raise(window, control, message == WM_MOUSEMOVE ? kEventMouseMove : kEventLeftButtonUp,
            scale.Units(GET_X_LPARAM(lParam)), scale.Units(GET_Y_LPARAM(lParam)),
            KeyStateOfMouseMessage(wParam));
      if (!IsWindow(hwnd)) return 0;
    }
  } else if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(hwnd, MouseRelayProc, 0);
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace

const wchar_t* SurfaceClassName() {
  return kSurfaceClass;
}

void RegisterSurfaceClass() {
  WNDCLASSEXW surface{};
  surface.cbSize = sizeof(surface);
  surface.lpfnWndProc = SurfaceProc;
  surface.hInstance = GetModuleHandleW(nullptr);
  surface.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // The program's icon (resource 1 of the executable), large and small, for the title bar,
  // the taskbar and Alt+Tab; the system's own when the executable has none.
  surface.hIcon = static_cast<HICON>(LoadImageW(surface.hInstance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                GetSystemMetrics(SM_CXICON),
                                                GetSystemMetrics(SM_CYICON), LR_SHARED));
  surface.hIconSm = static_cast<HICON>(LoadImageW(surface.hInstance, MAKEINTRESOURCEW(1),
                                                  IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                  GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  if (surface.hIcon == nullptr) surface.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  surface.lpszClassName = kSurfaceClass;
  RegisterClassExW(&surface);
}

void RelayMouseEvents(HWND hwnd) {
  SetWindowSubclass(hwnd, MouseRelayProc, 0, 0);
}
