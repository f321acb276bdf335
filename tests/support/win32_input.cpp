#include "support/win32_input.h"

#include <iterator>
#include <utility>
#include <vector>

#include "platform/gui_runtime.h"

void PumpFor(int milliseconds) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(milliseconds);
  for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
    RuntimeProcessPendingEvents();
    // With no handles to wait for, this sleeps up to 10 ms but wakes early when a message arrives.
    MsgWaitForMultipleObjects(0, nullptr, FALSE,
                              static_cast<DWORD>(std::min<ULONGLONG>(end - now, 10)), QS_ALLINPUT);
  }
  // One last pass, so that even PumpFor(0) dispatches what is pending.
  RuntimeProcessPendingEvents();
}

namespace {

// How long the helpers wait, at most, for the system to take their input and for the
// thread to handle what followed: far beyond what it takes even on a loaded machine.
constexpr int kInputLimitMs = 5000;

// What a thread has still to handle: input, posted and sent messages, windows to paint.
// Timers are left out: one that runs on would never let the queue be empty.
constexpr UINT kPendingWork = QS_INPUT | QS_POSTMESSAGE | QS_SENDMESSAGE | QS_PAINT | QS_HOTKEY;

bool QueueHoldsWork() {
  return HIWORD(GetQueueStatus(kPendingWork)) != 0;
}

}  // namespace

bool PumpUntilDrained(int milliseconds) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(milliseconds);
  // The queue counts as drained when it is found empty twice in a row, the second time
  // after the window system's own pending events (Wine's from its X server) were taken in
  // by a wait that does not block.
  for (int emptyLooks = 0; emptyLooks < 2;) {
    RuntimeProcessPendingEvents();
    const bool work = QueueHoldsWork() || MsgWaitForMultipleObjects(0, nullptr, FALSE, 0,
                                                                    kPendingWork) == WAIT_OBJECT_0;
    emptyLooks = work ? 0 : emptyLooks + 1;
    if (GetTickCount64() >= end) return false;
  }
  return true;
}

bool PumpUntil(const std::function<bool()>& done, int milliseconds) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(milliseconds);
  // The condition is tested before the clock, so one that already holds succeeds even with a limit
  // of 0.
  while (!done()) {
    if (GetTickCount64() >= end) return false;
    RuntimeProcessPendingEvents();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

POINT ScreenPoint(HWND hwnd, int x, int y) {
  POINT point{x, y};
  ClientToScreen(hwnd, &point);
  return point;
}

namespace {

INPUT MouseAt(POINT screen, DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  // Normalised to 0..65535, rounded up: the system scales back down and truncates.
  input.mi.dx = static_cast<LONG>((screen.x * 65536LL + width - 1) / width);
  input.mi.dy = static_cast<LONG>((screen.y * 65536LL + height - 1) / height);
  input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
  return input;
}

INPUT Key(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

std::vector<INPUT> KeyPress(WORD key, std::initializer_list<WORD> held) {
  std::vector<INPUT> inputs;
  for (WORD down : held) inputs.push_back(Key(down, false));
  inputs.push_back(Key(key, false));
  inputs.push_back(Key(key, true));
  // Held keys are released in reverse, the last one pressed first.
  for (auto up = std::rbegin(held); up != std::rend(held); ++up) inputs.push_back(Key(*up, true));
  return inputs;
}

// Sends the input and dispatches until the thread has taken all of it and has handled
// what the controls posted or sent in answer.
void Send(std::vector<INPUT> inputs) {
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  PumpUntil([] { return HIWORD(GetQueueStatus(QS_INPUT)) == 0; }, kInputLimitMs);
  PumpUntilDrained();
}

}  // namespace

void MoveMouse(HWND hwnd, int x, int y) {
  const POINT target = ScreenPoint(hwnd, x, y);
  POINT from;
  GetCursorPos(&from);
  constexpr int kSteps = 4;
  for (int step = 1; step <= kSteps; ++step) {
    // Multiplying before dividing makes the last step hit the target exactly: from 0 to 10 the
    // steps are 2, 5, 7 and 10.
    const POINT at{from.x + (target.x - from.x) * step / kSteps,
                   from.y + (target.y - from.y) * step / kSteps};
    Send({MouseAt(at, MOUSEEVENTF_MOVE)});
  }
}

void JumpMouse(HWND hwnd, int x, int y) {
  Send({MouseAt(ScreenPoint(hwnd, x, y), MOUSEEVENTF_MOVE)});
}

void Click(HWND hwnd, int x, int y, bool right, std::initializer_list<WORD> held) {
  MoveMouse(hwnd, x, y);
  const POINT at = ScreenPoint(hwnd, x, y);
  std::vector<INPUT> inputs;
  for (WORD key : held) inputs.push_back(Key(key, false));
  inputs.push_back(MouseAt(at, right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN));
  inputs.push_back(MouseAt(at, right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP));
  for (WORD key : held) inputs.push_back(Key(key, true));
  Send(inputs);
}

void TypeKeys(const std::string& keys) {
  for (char key : keys)
    Send({Key(static_cast<WORD>(key), false), Key(static_cast<WORD>(key), true)});
}

void BringToFront(HWND window) {
  SetForegroundWindow(window);
  SetActiveWindow(window);
  PumpUntil([&] { return GetForegroundWindow() == window; }, kInputLimitMs);
  PumpUntilDrained();
}

void PressKey(WORD key, std::initializer_list<WORD> held) {
  Send(KeyPress(key, held));
}

void TypeText(const std::wstring& text) {
  for (wchar_t unit : text) {
    INPUT press[2] = {};
    for (INPUT& input : press) {
      input.type = INPUT_KEYBOARD;
      input.ki.wScan = unit;
      input.ki.dwFlags = KEYEVENTF_UNICODE;
    }
    press[1].ki.dwFlags |= KEYEVENTF_KEYUP;
    Send({press[0], press[1]});
  }
}

void QueueKey(WORD key, std::initializer_list<WORD> held) {
  // Nothing is dispatched here, unlike in PressKey, so the keys stay for whichever loop runs next.
  std::vector<INPUT> inputs = KeyPress(key, held);
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void HoldKey(WORD key, int repeats) {
  std::vector<INPUT> inputs(static_cast<std::size_t>(repeats) + 1, Key(key, false));
  inputs.push_back(Key(key, true));
  Send(inputs);
}

void QueueKeyDown(WORD key) {
  INPUT input = Key(key, false);
  SendInput(1, &input, sizeof(INPUT));
}

void QueueKeyUp(WORD key) {
  INPUT input = Key(key, true);
  SendInput(1, &input, sizeof(INPUT));
}

void QueueClick(POINT at) {
  INPUT inputs[] = {MouseAt(at, MOUSEEVENTF_MOVE), MouseAt(at, MOUSEEVENTF_LEFTDOWN),
                    MouseAt(at, MOUSEEVENTF_LEFTUP)};
  SendInput(static_cast<UINT>(std::size(inputs)), inputs, sizeof(INPUT));
}

std::string Utf8Of(const std::wstring& wide) {
  if (wide.empty()) return "";
  // The first call only measures. The length is given explicitly, so no terminating null is
  // counted or written; empty text returns earlier because a length of 0 is an error here.
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                      nullptr, nullptr);
  return utf8;
}

namespace {

// What the menu picker saw, and the item it is to pick.
struct MenuPick {
  // A timer callback takes no argument of the caller's, so the request and the result pass through
  // this one shared object; picks must not overlap.
  std::vector<std::string> captions;
  int item = 0;
  std::function<void(HMENU)> inspect;
  bool done = false;
} menuPick;

bool MenuShown() {
  HWND shown = FindWindowW(L"#32768", nullptr);
  return shown != nullptr && IsWindowVisible(shown);
}

void CALLBACK PickFromOpenMenu(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND shown = FindWindowW(L"#32768", nullptr);
  if (menuPick.done || shown == nullptr || !IsWindowVisible(shown)) return;
  HMENU menu = reinterpret_cast<HMENU>(SendMessageW(shown, MN_GETHMENU, 0, 0));
  if (menu == nullptr) return;
  menuPick.done = true;
  KillTimer(nullptr, timer);
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    wchar_t caption[64] = L"";
    GetMenuStringW(menu, static_cast<UINT>(i), caption, 64, MF_BYPOSITION);
    menuPick.captions.push_back(Utf8Of(caption));
  }
  if (menuPick.inspect) menuPick.inspect(menu);
  // An item past the last: only the captions were wanted, Escape closes the menu.
  if (menuPick.item >= GetMenuItemCount(menu)) {
    QueueKey(VK_ESCAPE);
    return;
  }
  // The menu's own loop takes the keys: Down to the item (none is highlighted when the
  // menu opens), then Enter.
  for (int i = 0; i <= menuPick.item; ++i) QueueKey(VK_DOWN);
  QueueKey(VK_RETURN);
}

}  // namespace

std::vector<std::string> PickFromNextMenu(const std::function<void()>& open, int item,
                                          std::function<void(HMENU)> inspect) {
  menuPick = MenuPick();
  menuPick.item = item;
  menuPick.inspect = std::move(inspect);
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, PickFromOpenMenu);
  open();
  // The menu's loop runs inside the dispatch of the input that opens it, so that by now
  // the menu has been picked from and closed, or none opened; the wait is for the menu's
  // window to be gone and for what the pick posted to be handled.
  PumpUntil([] { return !MenuShown(); }, kInputLimitMs);
  PumpUntilDrained();
  if (!menuPick.done) KillTimer(nullptr, timer);
  return menuPick.captions;
}
