// Notifications on Windows: a balloon of the program's icon in the notification area
// (Shell_NotifyIconW with NIF_INFO), the window's taskbar button flashing (FlashWindowEx) and
// the system's sound for information (MessageBeep). Clicking the balloon or the icon brings
// the window forward; the icon's right-click menu brings it forward or cancels every watch.
// The icon goes when no more news can come.
#include "platform/notification.h"

#include <cwchar>
#include <string>
#include <utility>

#include "controls.h"
#include "gbk_wide.h"
#include "notify_icon.h"
#include "runtime_state.h"

namespace {

constexpr UINT kIconId = 1;

struct IconState {
  HWND window = nullptr;  // message-only, receives kNotifyIconMessage
  bool shown = false;     // the icon is in the notification area
  WindowId owner = 0;     // the window of the last notification
  void (*activated)() = nullptr;
  std::wstring showCaption;    // the menu's two items
  std::wstring cancelCaption;  //
  void (*cancelAll)() = nullptr;
  // While the program runs in the background: the icon's tip, and its menu's third item.
  bool status = false;
  bool news = false;  // a notification has shown the icon since it was last taken away
  std::wstring tip = L"Quenlor";
  std::wstring quitCaption;
  void (*quit)() = nullptr;
  std::function<BOOL(DWORD, const NOTIFYICONDATAW&)> sink;
  std::optional<bool> area;  // whether there is a notification area, as a test says
};

IconState& Icon() {
  static IconState state;
  return state;
}

BOOL CallShell(DWORD message, NOTIFYICONDATAW& data) {
  if (Icon().sink) return Icon().sink(message, data);
  return Shell_NotifyIconW(message, &data);
}

void BringOwnerForward() {
  if (WindowRecord* record = FindWindowRecord(Icon().owner); record != nullptr) {
    ShowWindow(record->hwnd, IsIconic(record->hwnd) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(record->hwnd);
  }
  if (Icon().activated != nullptr) Icon().activated();
}

enum IconMenuItem : UINT { kShowItem = 1, kCancelAllItem = 2, kQuitItem = 3 };

// The icon's menu at the pointer, owned by the program's window (a message-only window
// cannot own one); the menu is brought forward with it so that a click elsewhere closes it.
void ShowIconMenu() {
  IconState& icon = Icon();
  WindowRecord* record = FindWindowRecord(icon.owner);
  if (record == nullptr || icon.showCaption.empty()) return;
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, kShowItem, icon.showCaption.c_str());
  AppendMenuW(menu, MF_STRING, kCancelAllItem, icon.cancelCaption.c_str());
  if (icon.status) AppendMenuW(menu, MF_STRING, kQuitItem, icon.quitCaption.c_str());
  SetMenuDefaultItem(menu, kShowItem, FALSE);
  POINT at{};
  GetCursorPos(&at);
  SetForegroundWindow(record->hwnd);
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(
      menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, record->hwnd, nullptr));
  PostMessageW(record->hwnd, WM_NULL, 0, 0);
  DestroyMenu(menu);
  if (chosen == kShowItem) BringOwnerForward();
  if (chosen == kCancelAllItem && icon.cancelAll != nullptr) icon.cancelAll();
  if (chosen == kQuitItem && icon.status && icon.quit != nullptr) icon.quit();
}

LRESULT CALLBACK IconWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kNotifyIconMessage) {
    const UINT event = static_cast<UINT>(lParam);
    if (event == NIN_BALLOONUSERCLICK || event == WM_LBUTTONUP) BringOwnerForward();
    if (event == WM_RBUTTONUP || event == WM_CONTEXTMENU) ShowIconMenu();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND IconWindow() {
  IconState& icon = Icon();
  if (icon.window != nullptr) return icon.window;
  static const wchar_t kClass[] = L"QuenlorNotifyIcon";
  static bool registered = false;
  if (!registered) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = IconWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClass;
    registered = RegisterClassExW(&windowClass) != 0;
  }
  icon.window = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  return icon.window;
}

// Copies as much of `text` as fits `size` wide characters, the terminating zero included.
template <std::size_t size>
void CopyInto(wchar_t (&field)[size], const std::wstring& text) {
  const std::size_t length = text.size() < size ? text.size() : size - 1;
  std::wmemcpy(field, text.data(), length);
  field[length] = L'\0';
}

}  // namespace

void NotifyUser(WindowId window, const Text& summary, const Text& body, const Text& /*icon*/) {
  IconState& icon = Icon();
  icon.owner = window;
  HWND owner = nullptr;
  if (WindowRecord* record = FindWindowRecord(window); record != nullptr) owner = record->hwnd;
  if (owner != nullptr) AnnounceToReaders(owner, WideFromGbk(summary + " "_gbk + body));

  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = IconWindow();
  data.uID = kIconId;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_INFO;
  data.uCallbackMessage = kNotifyIconMessage;
  // The program's own icon: that of its window.
  data.hIcon =
      owner != nullptr ? reinterpret_cast<HICON>(GetClassLongPtrW(owner, GCLP_HICON)) : nullptr;
  if (data.hIcon == nullptr) data.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  CopyInto(data.szTip, icon.tip);
  CopyInto(data.szInfoTitle, WideFromGbk(summary));
  CopyInto(data.szInfo, WideFromGbk(body));
  data.dwInfoFlags = NIIF_INFO;
  icon.news = true;
  if (data.hWnd != nullptr) {
    // Without a notification area the balloon is lost; the flash and the sound still come.
    if (!icon.shown)
      icon.shown = CallShell(NIM_ADD, data) != FALSE;
    else if (CallShell(NIM_MODIFY, data) == FALSE)
      icon.shown = CallShell(NIM_ADD, data) != FALSE;
  }

  if (owner != nullptr) {
    FLASHWINFO flash{};
    flash.cbSize = sizeof flash;
    flash.hwnd = owner;
    flash.dwFlags = FLASHW_TRAY | FLASHW_TIMERNOFG;
    FlashWindowEx(&flash);
  }
  MessageBeep(MB_ICONINFORMATION);
}

void SetNotificationActivatedHandler(void (*handler)()) {
  Icon().activated = handler;
}

void SetNotificationMenu(const Text& showCaption, const Text& cancelCaption, void (*cancelAll)()) {
  IconState& icon = Icon();
  icon.showCaption = WideFromGbk(showCaption);
  icon.cancelCaption = WideFromGbk(cancelCaption);
  icon.cancelAll = cancelAll;
}

void EndNotifications() {
  // The icon's window stays: this may run inside its own menu's choice.
  IconState& icon = Icon();
  if (!icon.shown) return;
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = icon.window;
  data.uID = kIconId;
  CallShell(NIM_DELETE, data);
  icon.shown = false;
  icon.news = false;
}

namespace {

// The icon with its tip, added or changed.
void ShowIconWithTip(WindowId owner) {
  IconState& icon = Icon();
  HWND ownerWindow = nullptr;
  if (WindowRecord* record = FindWindowRecord(owner); record != nullptr) ownerWindow = record->hwnd;
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = IconWindow();
  data.uID = kIconId;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = kNotifyIconMessage;
  data.hIcon = ownerWindow != nullptr
                   ? reinterpret_cast<HICON>(GetClassLongPtrW(ownerWindow, GCLP_HICON))
                   : nullptr;
  if (data.hIcon == nullptr) data.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  CopyInto(data.szTip, icon.tip);
  if (data.hWnd == nullptr) return;
  if (!icon.shown)
    icon.shown = CallShell(NIM_ADD, data) != FALSE;
  else if (CallShell(NIM_MODIFY, data) == FALSE)
    icon.shown = CallShell(NIM_ADD, data) != FALSE;
}

}  // namespace

bool NotifyIconAreaAvailable() {
  if (Icon().area) return *Icon().area;
  if (Icon().sink) return true;
  return FindWindowW(L"Shell_TrayWnd", nullptr) != nullptr;
}

void ShowNotifyIconStatus(WindowId owner, const std::wstring& tip, const StatusIconMenu& menu) {
  IconState& icon = Icon();
  icon.owner = owner;
  icon.status = true;
  icon.tip = tip;
  icon.showCaption = WideFromGbk(menu.showCaption);
  icon.cancelCaption = WideFromGbk(menu.cancelCaption);
  icon.quitCaption = WideFromGbk(menu.quitCaption);
  icon.activated = menu.activated;
  icon.cancelAll = menu.cancelAll;
  icon.quit = menu.quit;
  ShowIconWithTip(owner);
}

void EndNotifyIconStatus() {
  IconState& icon = Icon();
  if (!icon.status) return;
  icon.status = false;
  icon.tip = L"Quenlor";
  if (!icon.shown) return;
  // Shown for the background only: it goes; else it stays for its news, with its own tip.
  if (!icon.news)
    EndNotifications();
  else
    ShowIconWithTip(icon.owner);
}

bool NotifyIconStatusShown() {
  return Icon().status && Icon().shown;
}

void SetNotifyIconSinkForTesting(std::function<BOOL(DWORD, const NOTIFYICONDATAW&)> sink) {
  Icon().sink = std::move(sink);
}

void SetNotifyIconAreaForTesting(std::optional<bool> present) {
  Icon().area = present;
}

HWND NotifyIconWindow() {
  return Icon().window;
}

void RemoveNotifyIcon() {
  EndNotifications();
  IconState& icon = Icon();
  if (icon.window != nullptr) DestroyWindow(icon.window);
  icon.window = nullptr;
}
