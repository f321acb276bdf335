// A two-button question over a window: the system's message box with OK and Cancel, whose
// buttons take the program's captions as the box opens. The box is modal to its window
// only, and its loop dispatches every message of the thread, so that the window's timers
// and the program's other windows go on meanwhile.

// The Windows headers come first, through the runtime's own header.
#include "runtime_state.h"

#include <functional>
#include <string>
#include <utility>

#include "gbk_wide.h"

namespace {

// Where the questions go instead of a box, when set.
std::function<bool(const Text& question)>& QuestionAnswerer() {
  static std::function<bool(const Text& question)> answerer;
  return answerer;
}

// The captions that the next message box of the thread is to take, and the hook that
// gives them as it opens.
struct PendingCaptions {
  std::wstring accept;
  std::wstring decline;
  HHOOK hook = nullptr;
};
PendingCaptions* pending = nullptr;

// The box is activated once its buttons are made: they are renamed then, before it is
// first painted, and the hook goes.
LRESULT CALLBACK RenameButtons(int code, WPARAM wParam, LPARAM lParam) {
  PendingCaptions* captions = pending;
  if (captions == nullptr) return 0;
  const HHOOK hook = captions->hook;
  if (code == HCBT_ACTIVATE && IsSystemDialog(reinterpret_cast<HWND>(wParam))) {
    HWND box = reinterpret_cast<HWND>(wParam);
    SetDlgItemTextW(box, IDOK, captions->accept.c_str());
    SetDlgItemTextW(box, IDCANCEL, captions->decline.c_str());
    UnhookWindowsHookEx(hook);
    captions->hook = nullptr;
    pending = nullptr;
    return 0;
  }
  return CallNextHookEx(hook, code, wParam, lParam);
}

}  // namespace

bool IsSystemDialog(HWND hwnd) {
  wchar_t name[16] = L"";
  GetClassNameW(hwnd, name, 16);
  return std::wstring(name) == L"#32770";
}

bool AskUser(WindowId window, const Text& question, const Text& accept, const Text& decline) {
  if (QuestionAnswerer()) return QuestionAnswerer()(question);
  const WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr || record->hwnd == nullptr) return false;
  HWND owner = record->hwnd;
  const int titleLength = GetWindowTextLengthW(owner);
  std::wstring title(static_cast<std::size_t>(titleLength) + 1, L'\0');
  GetWindowTextW(owner, title.data(), titleLength + 1);
  title.resize(static_cast<std::size_t>(titleLength));
  const std::wstring text = WideFromGbk(question);

  PendingCaptions captions{WideFromGbk(accept), WideFromGbk(decline), nullptr};
  captions.hook = SetWindowsHookExW(WH_CBT, RenameButtons, nullptr, GetCurrentThreadId());
  PendingCaptions* outer = pending;  // a question asked while another box opens
  pending = captions.hook != nullptr ? &captions : nullptr;
  // OK is the first button, the default one (Enter); Escape and the box's close button
  // answer Cancel.
  const int answer = MessageBoxW(owner, text.c_str(), title.c_str(),
                                 MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON1 | MB_APPLMODAL);
  if (captions.hook != nullptr) UnhookWindowsHookEx(captions.hook);  // no box was activated
  pending = outer;
  return answer == IDOK;
}

void SetQuestionAnswerer(std::function<bool(const Text& question)> answerer) {
  QuestionAnswerer() = std::move(answerer);
}
