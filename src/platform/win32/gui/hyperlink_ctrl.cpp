// A hyperlink box: a caption and a link target, handed to the system's default handler
// for web addresses (shell "open") when the program opens it.

// The Windows headers come first, through the runtime's own header.
#include "controls.h"

#include <shellapi.h>

#include <functional>
#include <utility>

#include "gbk_wide.h"
#include "window_builder.h"

namespace {

// Where the program's opening of an address goes instead of the shell, when set.
std::function<void(const Text& address)>& OpenAddressRecorder() {
  static std::function<void(const Text& address)> recorder;
  return recorder;
}

}  // namespace

HWND CreateHyperlinkBox(HWND parent, const ControlLayout& layout, ControlRecord& record) {
  record.own.emplace<HyperlinkState>().linkTarget = layout.linkTarget;
  return CreateControlWindow(
      parent, layout, record,
      {.windowClass = L"STATIC",
       .style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SS_LEFT | SS_NOPREFIX,
       .text = WideFromGbk(layout.caption)});
}

void OpenHyperlink(WindowId window, UnitId hyperlink) {
  const ControlRecord* record = MadeControl(window, hyperlink);
  const HyperlinkState* own = record == nullptr ? nullptr : StateOf<HyperlinkState>(*record);
  if (own == nullptr) return;
  const Text address = own->linkTarget.empty() ? record->caption : own->linkTarget;
  if (address.empty()) return;
  if (OpenAddressRecorder()) {
    OpenAddressRecorder()(address);
    return;
  }
  const std::wstring target = WideFromGbk(address);
  ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void SetOpenAddressRecorder(std::function<void(const Text& address)> recorder) {
  OpenAddressRecorder() = std::move(recorder);
}
