// The Win32 part of the registry of windows and controls (finding them by window handle)
// and of the lifecycle of windows (platform/common/runtime_core.h).

// The Windows headers come first, through the runtime's own header.
#include "runtime_state.h"

#include "controls.h"

RuntimeState& State() {
  static RuntimeState state;
  return state;
}

WindowRecord* AnyWindowRecord(WindowId window) {
  auto found = Core().windows.find(window);
  return found == Core().windows.end() ? nullptr : static_cast<WindowRecord*>(found->second.get());
}

WindowId WindowOfHandle(HWND hwnd) {
  for (const auto& [id, window] : Core().windows) {
    if (static_cast<const WindowRecord&>(*window).hwnd == hwnd) return id;
  }
  return 0;
}

ControlRecord* ControlOfHandle(HWND hwnd) {
  auto found = State().byHandle.find(hwnd);
  if (found == State().byHandle.end()) return nullptr;
  return FindControl(found->second.first, found->second.second);
}

void PeerHideWindow(CoreWindow& window) {
  HWND hwnd = static_cast<WindowRecord&>(window).hwnd;
  if (hwnd != nullptr) ShowWindow(hwnd, SW_HIDE);
}

void PeerLetGo(CoreWindow& window, LetGo when) {
  HWND hwnd = static_cast<WindowRecord&>(window).hwnd;
  if (when == LetGo::kAfterEvent) {
    // Once control is back in a message loop: the code of the control whose message is
    // being dealt with may still use its window.
    if (hwnd != nullptr) PostMessageW(hwnd, kDestroyClosed, 0, 0);
    return;
  }
  const WindowId id = window.id;
  if (hwnd != nullptr && IsWindow(hwnd)) DestroyWindow(hwnd);  // forgets it on WM_DESTROY
  ForgetWindow(id);
}

void PeerForgetting(CoreWindow& window) {
  window.forEachControl([](CoreControl& control) { CloseBrowser(RecordOf(control)); });
  const WindowId id = window.id;
  for (auto it = State().byHandle.begin(); it != State().byHandle.end();) {
    it = it->second.first == id ? State().byHandle.erase(it) : std::next(it);
  }
}

void PeerEndLoops() {
  if (State().loopDepth > 0) PostQuitMessage(0);
}

int KeyStateOfMouseMessage(WPARAM wParam) {
  int keys = 0;
  if (wParam & MK_CONTROL) keys |= kKeyCtrl;
  if (wParam & MK_SHIFT) keys |= kKeyShift;
  if (GetKeyState(VK_MENU) < 0) keys |= kKeyAlt;
  return keys;
}

HCURSOR BusyCursorOrNull() {
  return Core().busySections > 0 ? LoadCursorW(nullptr, IDC_APPSTARTING) : nullptr;
}

bool ShowBusyPointer() {
  HCURSOR busy = BusyCursorOrNull();
  if (busy == nullptr) return false;
  SetCursor(busy);
  return true;
}

void FillClientArea(HWND hwnd, HDC dc, HBRUSH brush) {
  RECT client;
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, brush);
}

DpiScale ScaleOf(const ControlRecord& record) {
  return ScaleOfWindow(record.window);
}

RECT PlaceOf(HWND hwnd) {
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}
