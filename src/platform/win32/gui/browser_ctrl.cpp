// The web browser control: the system's web browser object embedded in a host window
// through one container site (browser_site.cpp), and driven through IWebBrowser2. The host
// window keeps a margin round the object, where it shows that it has the focus.

// The Windows headers come first, through the runtime's own header.
#include "controls.h"

#include "browser_site.h"
#include "gbk_wide.h"
#include "theme.h"
#include "window_builder.h"

namespace {

constexpr wchar_t kHostClass[] = L"QuenlorBrowserHost";

// The host's margin: in the scheme's edge colour while the host has the focus (a stop of
// the Tab key shows where the keyboard is, whatever the page shows), white otherwise.
void PaintFocusMargin(HWND hwnd) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  RECT client;
  GetClientRect(hwnd, &client);
  const bool focused = GetFocus() == hwnd;
  HBRUSH margin = focused ? SolidBrushOf(CurrentScheme().edge) : WhiteBrush();
  for (int i = 0; i < kFocusMargin; ++i) {
    FrameRect(dc, &client, margin);
    InflateRect(&client, -1, -1);
  }
  EndPaint(hwnd, &paint);
}

LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      FillClientArea(hwnd, reinterpret_cast<HDC>(wParam), WhiteBrush());
      return 1;
    case WM_PAINT:
      PaintFocusMargin(hwnd);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(hwnd, nullptr, TRUE);
      break;
    case WM_SIZE:
      if (ControlRecord* record = ControlOfHandle(hwnd)) {
        if (BrowserState* own = StateOf<BrowserState>(*record); own && own->site) {
          FitBrowserSite(*own->site);
        }
      }
      break;
    case WM_SETCURSOR:
      if (ShowBusyPointer()) return TRUE;
      break;
    case kShowFailurePage:
      if (ControlRecord* record = ControlOfHandle(hwnd)) {
        if (BrowserState* own = StateOf<BrowserState>(*record); own && own->site) {
          OpenBrowserFailureDocument(*own->site);
        }
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void RegisterHostClass() {
  static bool registered = false;
  if (registered) return;
  WNDCLASSEXW host{};
  host.cbSize = sizeof(host);
  host.lpfnWndProc = HostProc;
  host.hInstance = GetModuleHandleW(nullptr);
  host.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  host.lpszClassName = kHostClass;
  registered = RegisterClassExW(&host) != 0;
}

BrowserState* BrowserOf(WindowId window, UnitId browser) {
  ControlRecord* record = MadeControl(window, browser);
  return record == nullptr ? nullptr : StateOf<BrowserState>(*record);
}

}  // namespace

HWND CreateBrowser(HWND parent, const ControlLayout& layout, ControlRecord& record) {
  RegisterHostClass();
  BrowserState& own = record.own.emplace<BrowserState>();
  HWND host = CreateControlWindow(
      parent, layout, record,
      {.windowClass = kHostClass,
       .style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
       .takesFont = false});
  if (host == nullptr) return nullptr;
  // Without the system's browser object the control stays an empty white area; the
  // address it is sent to is still kept.
  own.site = EmbedBrowserSite(host);
  return host;
}

void CloseBrowser(ControlRecord& record) {
  BrowserState* own = StateOf<BrowserState>(record);
  if (own == nullptr || own->site == nullptr) return;
  BrowserSite* site = own->site;
  own->site = nullptr;
  CloseBrowserSite(*site);
}

bool BrowserEmbedded(WindowId window, UnitId browser) {
  const BrowserState* own = BrowserOf(window, browser);
  return own != nullptr && own->site != nullptr && BrowserSiteEmbedded(*own->site);
}

void PeerNavigate(CoreControl& browser, const Text& address) {
  BrowserState* own = StateOf<BrowserState>(RecordOf(browser));
  if (own != nullptr && own->site != nullptr) NavigateBrowserSite(*own->site, WideFromGbk(address));
}

IUnknown* RuntimeBrowserObject(WindowId window, UnitId browser) {
  BrowserState* own = BrowserOf(window, browser);
  return own == nullptr || own->site == nullptr ? nullptr : BrowserSiteObject(*own->site);
}

Text BrowserFailurePageWaiting(WindowId window, UnitId browser) {
  const BrowserState* own = BrowserOf(window, browser);
  return own == nullptr || own->site == nullptr ? Text()
                                                : GbkFromWide(BrowserSiteFailurePage(*own->site));
}
