// A hyperlink box: a caption and a link target, handed to the system's default handler
// for web addresses (shell "open") when the program opens it.

// The Windows headers come first, through the runtime's own header.
#include "controls.h"

#include <shellapi.h>

#include "gbk_wide.h"
#include "theme.h"

HWND CreateHyperlinkBox(HWND parent, const ControlLayout& layout, ControlRecord& record) {
  record.font = ControlFont(layout.font);
  const std::wstring caption = WideFromGbk(layout.caption);
  HWND link =
      CreateWindowExW(0, L"STATIC", caption.c_str(),
                      WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SS_LEFT | SS_NOPREFIX,
                      layout.left - record.offsetX, layout.top - record.offsetY, layout.width,
                      layout.height, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (link != nullptr) SendMessageW(link, WM_SETFONT, reinterpret_cast<WPARAM>(record.font), 0);
  return link;
}

void OpenHyperlink(WindowId window, UnitId hyperlink) {
  const ControlRecord* record = FindControl(window, hyperlink);
  if (record == nullptr || record->kind != ControlKind::HyperlinkBox) return;
  const Text address = record->linkTarget.empty() ? record->caption : record->linkTarget;
  if (address.empty()) return;
  if (State().openAddressRecorder) {
    State().openAddressRecorder(address);
    return;
  }
  const std::wstring target = WideFromGbk(address);
  ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void SetOpenAddressRecorder(std::function<void(const Text& address)> recorder) {
  State().openAddressRecorder = std::move(recorder);
}
