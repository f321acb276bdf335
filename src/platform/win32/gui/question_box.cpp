// A two-button question over a window: the system's message box with OK and Cancel, whose
// buttons take the program's captions, and whose texts the program's font, as the box opens. The
// box is modal to its window only, and its loop dispatches every message of the thread, so that the
// window's timers and the program's other windows go on meanwhile.

// The Windows headers come first, through the runtime's own header.
#include "runtime_state.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "dpi_scale.h"
#include "gbk_wide.h"
#include "theme.h"

namespace {

// The captions that the next message box of the thread is to take, and the hook that
// gives them as it opens.
struct PendingCaptions {
  std::wstring accept;
  std::wstring decline;
  HFONT font = nullptr;
  HHOOK hook = nullptr;
};
PendingCaptions* pending = nullptr;

struct BoxText {
  HFONT font = nullptr;
  HWND text = nullptr;  // the static control that shows the question
};

BOOL CALLBACK SetFontOfChild(HWND child, LPARAM parameter) {
  auto& box = *reinterpret_cast<BoxText*>(parameter);
  SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(box.font), FALSE);
  wchar_t name[16] = L"";
  GetClassNameW(child, name, 16);
  const bool icon = (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
  if (lstrcmpiW(name, L"Static") == 0 && !icon && GetWindowTextLengthW(child) > 0) {
    box.text = child;
  }
  return TRUE;
}

// The box is laid out for the system's message font, which need not have the program's
// characters: its controls take the program's font, and the box grows (about its centre)
// where the question is larger in that font, the buttons keeping their place below it.
void UseProgramFont(HWND box, HFONT font) {
  BoxText found{font, nullptr};
  EnumChildWindows(box, SetFontOfChild, reinterpret_cast<LPARAM>(&found));
  if (found.text == nullptr) return;
  const int length = GetWindowTextLengthW(found.text);
  std::wstring question(static_cast<std::size_t>(length) + 1, L'\0');
  GetWindowTextW(found.text, question.data(), length + 1);
  question.resize(static_cast<std::size_t>(length));
  RECT shown{};
  GetWindowRect(found.text, &shown);
  MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&shown), 2);
  HDC dc = GetDC(found.text);
  HGDIOBJ old = SelectObject(dc, font);
  RECT needed{0, 0, 0, 0};
  DrawTextW(dc, question.c_str(), length, &needed, DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
  SelectObject(dc, old);
  ReleaseDC(found.text, dc);
  const int wider = std::max(0L, needed.right - (shown.right - shown.left));
  const int taller = std::max(0L, needed.bottom - (shown.bottom - shown.top));
  if (wider == 0 && taller == 0) return;
  SetWindowPos(found.text, nullptr, 0, 0, shown.right - shown.left + wider,
               shown.bottom - shown.top + taller, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t name[16] = L"";
    GetClassNameW(child, name, 16);
    if (lstrcmpiW(name, L"Button") != 0) continue;
    RECT place{};
    GetWindowRect(child, &place);
    MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&place), 1);
    SetWindowPos(child, nullptr, place.left + wider / 2, place.top + taller, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RECT outer{};
  GetWindowRect(box, &outer);
  SetWindowPos(box, nullptr, outer.left - wider / 2, outer.top - taller / 2,
               outer.right - outer.left + wider, outer.bottom - outer.top + taller,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// The box's dialog procedure lays it out as it starts (WM_INITDIALOG): once that has
// returned, before the box is first shown, its buttons are renamed and its texts take the
// program's font, and the hook goes.
LRESULT CALLBACK FinishBox(int code, WPARAM wParam, LPARAM lParam) {
  PendingCaptions* captions = pending;
  if (captions == nullptr) return 0;
  const HHOOK hook = captions->hook;
  const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
  if (code == HC_ACTION && message->message == WM_INITDIALOG && IsSystemDialog(message->hwnd)) {
    HWND box = message->hwnd;
    SetDlgItemTextW(box, IDOK, captions->accept.c_str());
    SetDlgItemTextW(box, IDCANCEL, captions->decline.c_str());
    // Cancel is the default button, as MB_DEFBUTTON2 asks; said once more to the box, whose
    // default id some systems leave on OK.
    SendMessageW(box, DM_SETDEFID, IDCANCEL, 0);
    UseProgramFont(box, captions->font);
    UnhookWindowsHookEx(hook);
    captions->hook = nullptr;
    pending = nullptr;
    return 0;
  }
  return CallNextHookEx(hook, code, wParam, lParam);
}

}  // namespace

void UseProgramFontInBox(HWND box, HFONT font) {
  UseProgramFont(box, font);
}

bool IsSystemDialog(HWND hwnd) {
  wchar_t name[16] = L"";
  GetClassNameW(hwnd, name, 16);
  return std::wstring(name) == L"#32770";
}

bool PeerAskUser(WindowId window, const Text& question, const Text& accept, const Text& decline) {
  const WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr || record->hwnd == nullptr) return false;
  HWND owner = record->hwnd;
  const int titleLength = GetWindowTextLengthW(owner);
  std::wstring title(static_cast<std::size_t>(titleLength) + 1, L'\0');
  GetWindowTextW(owner, title.data(), titleLength + 1);
  title.resize(static_cast<std::size_t>(titleLength));
  const std::wstring text = WideFromGbk(question);

  PendingCaptions captions{WideFromGbk(accept), WideFromGbk(decline),
                           ControlFont(std::nullopt, ScaleOfWindow(window)), nullptr};
  captions.hook = SetWindowsHookExW(WH_CALLWNDPROCRET, FinishBox, nullptr, GetCurrentThreadId());
  PendingCaptions* outer = pending;  // a question asked while another box opens
  pending = captions.hook != nullptr ? &captions : nullptr;
  // OK is the first button; Cancel, the second, is the default one (Enter), and Escape and
  // the box's close button answer it too.
  const int answer = MessageBoxW(owner, text.c_str(), title.c_str(),
                                 MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_APPLMODAL);
  if (captions.hook != nullptr) UnhookWindowsHookEx(captions.hook);  // no box was made
  pending = outer;
  return answer == IDOK;
}
