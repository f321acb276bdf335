// A hyperlink box: a caption and a link target, handed to the system's default handler
// for web addresses (shell "open") when the program opens it.

// The Windows headers come first, through the runtime's own header.
#include "controls.h"

#include <shellapi.h>

#include "gbk_wide.h"
#include "window_builder.h"

HWND CreateHyperlinkBox(HWND parent, const ControlLayout& layout, ControlRecord& record) {
  return CreateControlWindow(
      parent, layout, record,
      {.windowClass = L"STATIC",
       .style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SS_LEFT | SS_NOPREFIX,
       .text = WideFromGbk(layout.caption)});
}

void PeerOpenAddress(const Text& address) {
  const std::wstring target = WideFromGbk(address);
  ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
