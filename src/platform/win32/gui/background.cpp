// Running on in the background on Windows: the three-answer question as a message box of
// the system's with its buttons renamed, the status icon as the program's icon in the
// notification area (the one its notifications use), and the one running instance claimed
// by a named mutex, whose owner hears a later start through a message-only window.
#include "platform/background.h"

#include <string>
#include <utility>

#include "dpi_scale.h"
#include "gbk_wide.h"
#include "notify_icon.h"
#include "runtime_state.h"
#include "theme.h"

namespace {

std::function<int(const Text&)>& ChoiceAnswerer() {
  static std::function<int(const Text&)> answerer;
  return answerer;
}

// The captions that the next box of the system's takes as it opens.
struct ChoiceCaptions {
  std::wstring first, second, cancel;
  HFONT font = nullptr;
  HHOOK hook = nullptr;
};

// The box's buttons are made for the system's short captions: each of the three takes the
// width its caption needs in the program's font, at least its own, and they stay in a row,
// ending where the last one ended; the box grows (about its centre) when the row would not
// fit it.
void FitTheButtons(HWND box, HFONT font) {
  const int ids[] = {IDYES, IDNO, IDCANCEL};
  RECT places[3]{};
  int widths[3]{};
  HDC dc = GetDC(box);
  HGDIOBJ old = SelectObject(dc, font);
  for (int i = 0; i < 3; ++i) {
    HWND button = GetDlgItem(box, ids[i]);
    GetWindowRect(button, &places[i]);
    MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&places[i]), 2);
    const int length = GetWindowTextLengthW(button);
    std::wstring caption(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(button, caption.data(), length + 1);
    RECT needed{0, 0, 0, 0};
    DrawTextW(dc, caption.c_str(), length, &needed, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    const long own = places[i].right - places[i].left;
    const long padded = needed.right + (places[i].bottom - places[i].top);
    widths[i] = static_cast<int>(padded > own ? padded : own);
  }
  SelectObject(dc, old);
  ReleaseDC(box, dc);
  const int gap = static_cast<int>(places[1].left - places[0].right);
  const int row = widths[0] + widths[1] + widths[2] + 2 * gap;
  RECT client{};
  GetClientRect(box, &client);
  const int margin = static_cast<int>(client.right - places[2].right);
  const int grow = row + 2 * margin > client.right ? row + 2 * margin - client.right : 0;
  if (grow > 0) {
    RECT outer{};
    GetWindowRect(box, &outer);
    SetWindowPos(box, nullptr, outer.left - grow / 2, outer.top, outer.right - outer.left + grow,
                 outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  int left = static_cast<int>(places[2].right) + grow - row;
  for (int i = 0; i < 3; ++i) {
    SetWindowPos(GetDlgItem(box, ids[i]), nullptr, left, places[i].top, widths[i],
                 places[i].bottom - places[i].top, SWP_NOZORDER | SWP_NOACTIVATE);
    left += widths[i] + gap;
  }
}
ChoiceCaptions* pendingChoice = nullptr;

LRESULT CALLBACK NameTheButtons(int code, WPARAM wParam, LPARAM lParam) {
  ChoiceCaptions* captions = pendingChoice;
  if (captions == nullptr) return 0;
  const HHOOK hook = captions->hook;
  const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
  if (code == HC_ACTION && message->message == WM_INITDIALOG && IsSystemDialog(message->hwnd)) {
    HWND box = message->hwnd;
    SetDlgItemTextW(box, IDYES, captions->first.c_str());
    SetDlgItemTextW(box, IDNO, captions->second.c_str());
    SetDlgItemTextW(box, IDCANCEL, captions->cancel.c_str());
    SendMessageW(box, DM_SETDEFID, IDCANCEL, 0);
    UseProgramFontInBox(box, captions->font);
    FitTheButtons(box, captions->font);
    UnhookWindowsHookEx(hook);
    captions->hook = nullptr;
    pendingChoice = nullptr;
    return 0;
  }
  return CallNextHookEx(hook, code, wParam, lParam);
}

// ---- The one running instance ----

const wchar_t kInstanceMutex[] = L"Local\\Quenlor.Running";
const wchar_t kLaterStartClass[] = L"QuenlorLaterStarts";
constexpr UINT kLaterStart = WM_APP + 41;

struct InstanceState {
  HANDLE mutex = nullptr;  // held while this instance runs
  HWND listener = nullptr;
  WindowId window = 0;
  void (*handler)() = nullptr;
};

InstanceState& Instance() {
  static InstanceState state;
  return state;
}

LRESULT CALLBACK LaterStartProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kLaterStart) {
    BringWindowForward(Instance().window);
    if (Instance().handler != nullptr) Instance().handler();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int AskUserChoice(WindowId window, const Text& question, const Text& first, const Text& second,
                  const Text& cancel) {
  if (ChoiceAnswerer()) return ChoiceAnswerer()(question);
  const WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr || record->hwnd == nullptr) return 0;
  HWND owner = record->hwnd;
  const int titleLength = GetWindowTextLengthW(owner);
  std::wstring title(static_cast<std::size_t>(titleLength) + 1, L'\0');
  GetWindowTextW(owner, title.data(), titleLength + 1);
  title.resize(static_cast<std::size_t>(titleLength));
  const std::wstring text = WideFromGbk(question);

  ChoiceCaptions captions{WideFromGbk(first), WideFromGbk(second), WideFromGbk(cancel),
                          ControlFont(std::nullopt, ScaleOfWindow(window)), nullptr};
  captions.hook =
      SetWindowsHookExW(WH_CALLWNDPROCRET, NameTheButtons, nullptr, GetCurrentThreadId());
  ChoiceCaptions* outer = pendingChoice;
  pendingChoice = captions.hook != nullptr ? &captions : nullptr;
  // Yes, No and Cancel; Cancel, the third, is the default one, and Escape and the box's
  // close button answer it too.
  const int answer = MessageBoxW(owner, text.c_str(), title.c_str(),
                                 MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3 | MB_APPLMODAL);
  if (captions.hook != nullptr) UnhookWindowsHookEx(captions.hook);
  pendingChoice = outer;
  return answer == IDYES ? 1 : answer == IDNO ? 2 : 0;
}

void SetChoiceAnswerer(std::function<int(const Text& question)> answerer) {
  ChoiceAnswerer() = std::move(answerer);
}

bool StatusIconAvailable() {
  return NotifyIconAreaAvailable();
}

void ShowStatusIcon(WindowId window, const Text& tip, const StatusIconMenu& menu) {
  ShowNotifyIconStatus(window, WideFromGbk(tip), menu);
}

void RemoveStatusIcon() {
  EndNotifyIconStatus();
}

bool StatusIconShown() {
  return NotifyIconStatusShown();
}

void HideWindowInBackground(WindowId window) {
  if (const WindowRecord* record = FindWindowRecord(window); record != nullptr && record->hwnd)
    ShowWindow(record->hwnd, SW_HIDE);
}

void BringWindowForward(WindowId window) {
  const WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr || record->hwnd == nullptr) return;
  ShowWindow(record->hwnd, IsIconic(record->hwnd) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(record->hwnd);
}

bool WindowShown(WindowId window) {
  const WindowRecord* record = FindWindowRecord(window);
  return record != nullptr && record->hwnd != nullptr && IsWindowVisible(record->hwnd);
}

void EndWindow(WindowId window) {
  CloseWindowByProgram(window);
}

bool ClaimSingleInstance() {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, kInstanceMutex);
  if (mutex == nullptr) return true;  // no claim to be had: this one runs, as it would have
  if (GetLastError() != ERROR_ALREADY_EXISTS) {
    Instance().mutex = mutex;
    return true;
  }
  CloseHandle(mutex);
  // The running one may be starting still, its window not yet made: looked for a while.
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (HWND running = FindWindowExW(HWND_MESSAGE, nullptr, kLaterStartClass, nullptr)) {
      // It may come to the foreground: this process, the one the user started, may let it.
      DWORD process = 0;
      GetWindowThreadProcessId(running, &process);
      AllowSetForegroundWindow(process);
      PostMessageW(running, kLaterStart, 0, 0);
      break;
    }
    Sleep(100);
  }
  return false;
}

void ListenForLaterStarts(WindowId window, void (*handler)()) {
  InstanceState& instance = Instance();
  instance.window = window;
  instance.handler = handler;
  if (instance.mutex == nullptr || instance.listener != nullptr) return;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = LaterStartProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kLaterStartClass;
  RegisterClassExW(&windowClass);
  instance.listener = CreateWindowExW(0, kLaterStartClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                      nullptr, GetModuleHandleW(nullptr), nullptr);
}
