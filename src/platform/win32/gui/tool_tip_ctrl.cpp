// Tool tips: one tool-tip control per window, with a tool for each control that has a tip.

// The Windows headers come first, through the runtime's own header.
#include "controls.h"

#include <commctrl.h>

#include <map>

#include "gbk_wide.h"
#include "platform/caption_lines.h"
#include "theme.h"
#include "window_builder.h"

namespace {

// The tool-tip control of each window, made with the window's first tip.
std::map<HWND, HWND>& TipControls() {
  static std::map<HWND, HWND> tips;
  return tips;
}

constexpr int kTipWidth = 400;  // longer tips wrap

// An owned popup is destroyed along with its owner, so a stored handle can go stale. IsWindow
// catches that, and the new control then replaces the old map entry.
HWND TipControlOf(HWND window) {
  auto found = TipControls().find(window);
  if (found != TipControls().end() && IsWindow(found->second)) return found->second;
  HWND tips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                              WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  if (tips == nullptr) return nullptr;
  SendMessageW(
      tips, WM_SETFONT,
      reinterpret_cast<WPARAM>(ControlFont(std::nullopt, ScaleOfWindow(WindowOfHandle(window)))),
      0);
  // Setting a maximum width is also what lets a tip break over several lines.
  SendMessageW(tips, TTM_SETMAXTIPWIDTH, 0, kTipWidth);
  TipControls()[window] = tips;
  return tips;
}

}  // namespace

HWND RuntimeToolTipHandle(WindowId window) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) return nullptr;
  auto found = TipControls().find(record->hwnd);
  return found == TipControls().end() ? nullptr : found->second;
}

void AttachToolTip(const ControlRecord& record) {
  WindowRecord* owner = FindWindowRecord(record.window);
  if (owner == nullptr || owner->hwnd == nullptr || record.hwnd == nullptr) return;
  auto made = TipControls().find(owner->hwnd);
  if (record.toolTip.empty() && (made == TipControls().end() || !IsWindow(made->second))) return;
  HWND tips = TipControlOf(owner->hwnd);
  if (tips == nullptr) return;
  // No more of the tip than a screen can show is handed to the control, which measures it.
  std::wstring text = WideFromGbk(ShownHead(record.toolTip));
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = GetParent(record.hwnd);
  tool.uId = reinterpret_cast<UINT_PTR>(record.hwnd);
  SendMessageW(tips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  if (text.empty()) return;
  tool.lpszText = text.data();
  SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void PeerShowToolTip(CoreControl& control) {
  AttachToolTip(RecordOf(control));
}
