// The registry of the runtime's windows and controls, event raising, and the closing of
// windows.

// The Windows headers come first, through the runtime's own header.
#include "runtime_state.h"

#include "controls.h"
#include "platform/common/window_records.h"
#include "platform/worker_wait.h"

RuntimeState& State() {
  static RuntimeState state;
  return state;
}

WindowRecord* FindWindowRecord(WindowId window) {
  return FindOpenWindow(State().windows, window);
}

WindowId WindowOfHandle(HWND hwnd) {
  for (const auto& [id, window] : State().windows) {
    if (window->hwnd == hwnd) return id;
  }
  return 0;
}

bool AnyWindowOpen() {
  return AnyWindowOpenIn(State().windows);
}

ControlRecord* FindControl(WindowId window, UnitId control) {
  return FindOpenControl(State().windows, window, control);
}

ControlRecord* ControlOfHandle(HWND hwnd) {
  auto found = State().byHandle.find(hwnd);
  if (found == State().byHandle.end()) return nullptr;
  return FindControl(found->second.first, found->second.second);
}

namespace {

// The windows closed while the program's code ran go once control is back in a message
// loop: the code of the control whose message is being dealt with may still use its window.
void DestroyClosedLater() {
  for (const auto& [id, entry] : State().windows) {
    if (entry->closed && entry->hwnd != nullptr) PostMessageW(entry->hwnd, kDestroyClosed, 0, 0);
  }
}

}  // namespace

void Raise(WindowId window, UnitId control, int event, int x, int y, int keys) {
  RuntimeState& state = State();
  if (state.programWrites > 0) return;
  if (!RunWiredHandler(state.windows, state.handlersRunning, window, control, event, x, y, keys))
    return;
  DestroyClosedLater();
}

bool CloseGuardAllows(WindowId window) {
  const WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) return false;
  const CloseGuard guard = record->closeGuard;
  if (guard == nullptr) return true;
  RuntimeState& state = State();
  ++state.handlersRunning;
  const bool allowed = guard();
  if (--state.handlersRunning == 0) DestroyClosedLater();
  // The program may have closed the window itself while the guard asked.
  return allowed && FindWindowRecord(window) != nullptr;
}

void SetWindowCloseGuard(WindowId window, CloseGuard guard) {
  if (WindowRecord* record = FindWindowRecord(window)) record->closeGuard = guard;
}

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

void CloseWindow(WindowId window) {
  RuntimeState& state = State();
  WindowRecord* open = FindWindowRecord(window);
  if (open == nullptr) return;
  WindowRecord& record = *open;
  record.closed = true;
  for (auto& [id, control] : record.controls) StopTimer(control, record.hwnd);
  if (record.hwnd != nullptr) ShowWindow(record.hwnd, SW_HIDE);
  if (state.handlersRunning == 0) DestroyClosedWindows();
  if (AnyWindowOpen()) return;
  // The program is ending: the handlers that wait for their replies give up.
  CancelWorkerWaits();
  if (state.loopDepth > 0) PostQuitMessage(0);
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
