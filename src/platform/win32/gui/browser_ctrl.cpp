// The web browser control: the system's web browser object embedded in a host window
// through one container site, and driven through IWebBrowser2. COM reference counting
// stays in this file: the site holds the browser's interfaces and releases them when
// the control is closed.

// The Windows headers come first, through the runtime's own header.
#include "controls.h"

#include <exdisp.h>
#include <ole2.h>
#include <oleidl.h>

#include <functional>
#include <utility>

#include "gbk_wide.h"
#include "theme.h"
#include "window_builder.h"

namespace {

constexpr wchar_t kHostClass[] = L"QuenlorBrowserHost";

}  // namespace

// The container side of the embedding: client site, in-place site and in-place frame
// in one object. The browser asks these for its window and its place; the program has
// no menus, toolbars or accelerators to share with it.
namespace {

// The host keeps a margin round the browser object, where it shows that it has the focus.
constexpr int kFocusMargin = 2;

// The browser object's place in its host.
RECT PaneOf(HWND host) {
  RECT pane;
  GetClientRect(host, &pane);
  InflateRect(&pane, -kFocusMargin, -kFocusMargin);
  return pane;
}

}  // namespace

class BrowserSite : public IOleClientSite, public IOleInPlaceSite, public IOleInPlaceFrame {
 public:
  explicit BrowserSite(HWND host) : host_(host) {}

  // The object takes its host's new size.
  void FitHost() {
    if (inPlace_ == nullptr) return;
    const RECT pane = PaneOf(host_);
    inPlace_->SetObjectRects(&pane, &pane);
  }

  // Embeds a new browser object in the host window; false when the system has none.
  bool Embed() {
    IOleObject* object = nullptr;
    if (FAILED(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                reinterpret_cast<void**>(&object)))) {
      return false;
    }
    object_ = object;
    if (FAILED(object_->SetClientSite(static_cast<IOleClientSite*>(this)))) return false;
    RECT area = PaneOf(host_);
    if (FAILED(object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr,
                               static_cast<IOleClientSite*>(this), 0, host_, &area))) {
      return false;
    }
    if (FAILED(object_->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser_)))) {
      return false;
    }
    // Script errors and other prompts of the page stay out of the user's way.
    browser_->put_Silent(VARIANT_TRUE);
    return true;
  }

  void Navigate(const std::wstring& address) {
    if (browser_ == nullptr) return;
    BSTR url = SysAllocString(address.c_str());
    VARIANT none;
    VariantInit(&none);
    // The page is not written into the user's cache, where it would outlive the program.
    VARIANT flags;
    VariantInit(&flags);
    flags.vt = VT_I4;
    flags.lVal = navNoWriteToCache;
    browser_->Navigate(url, &flags, &none, &none, &none);
    SysFreeString(url);
  }

  // Closes the browser object and drops every interface of it, in reverse order of
  // getting them; then releases the program's own reference to the site.
  void Close() {
    if (browser_ != nullptr) {
      browser_->Stop();
      browser_->Release();
      browser_ = nullptr;
    }
    if (inPlace_ != nullptr) {
      inPlace_->InPlaceDeactivate();
      inPlace_->Release();
      inPlace_ = nullptr;
    }
    if (object_ != nullptr) {
      object_->Close(OLECLOSE_NOSAVE);
      object_->SetClientSite(nullptr);
      object_->Release();
      object_ = nullptr;
    }
    Release();
  }

  bool Embedded() const { return browser_ != nullptr; }

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IOleClientSite) {
      *out = static_cast<IOleClientSite*>(this);
    } else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite) {
      *out = static_cast<IOleInPlaceSite*>(this);
    } else if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame) {
      *out = static_cast<IOleInPlaceFrame*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // IOleClientSite
  STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** out) override {
    if (out != nullptr) *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetContainer(IOleContainer** out) override {
    if (out != nullptr) *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleWindow (shared by the in-place site and the frame)
  STDMETHODIMP GetWindow(HWND* out) override {
    if (out == nullptr) return E_POINTER;
    *out = host_;
    return S_OK;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IOleInPlaceSite
  STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnInPlaceActivate() override {
    if (inPlace_ == nullptr && object_ != nullptr) {
      object_->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace_));
    }
    return S_OK;
  }
  STDMETHODIMP OnUIActivate() override { return S_OK; }
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                RECT* position, RECT* clip, OLEINPLACEFRAMEINFO* info) override {
    if (frame != nullptr) {
      *frame = static_cast<IOleInPlaceFrame*>(this);
      AddRef();
    }
    if (document != nullptr) *document = nullptr;
    if (position != nullptr) *position = PaneOf(host_);
    if (clip != nullptr) *clip = PaneOf(host_);
    if (info != nullptr) {
      info->fMDIApp = FALSE;
      info->hwndFrame = GetAncestor(host_, GA_ROOT);
      info->haccel = nullptr;
      info->cAccelEntries = 0;
    }
    return S_OK;
  }
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
  STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
  STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
  STDMETHODIMP OnPosRectChange(LPCRECT position) override {
    if (inPlace_ != nullptr && position != nullptr) inPlace_->SetObjectRects(position, position);
    return S_OK;
  }

  // IOleInPlaceUIWindow
  STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
  STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }

  // IOleInPlaceFrame
  STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
  STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
  STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
  STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

 private:
  virtual ~BrowserSite() = default;

  HWND host_;
  ULONG references_ = 1;  // the control's own reference, dropped by Close()
  IOleObject* object_ = nullptr;
  IOleInPlaceObject* inPlace_ = nullptr;
  IWebBrowser2* browser_ = nullptr;
};

namespace {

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
          own->site->FitHost();
        }
      }
      break;
    case WM_SETCURSOR:
      if (ShowBusyPointer()) return TRUE;
      break;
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

}  // namespace

namespace {

// Where the program's navigations go instead of the browser object, when set.
std::function<void(const Text& address)>& NavigationRecorder() {
  static std::function<void(const Text& address)> recorder;
  return recorder;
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
  auto* site = new BrowserSite(host);
  if (!site->Embed()) {
    site->Close();
    site = nullptr;
  }
  own.site = site;
  return host;
}

void CloseBrowser(ControlRecord& record) {
  BrowserState* own = StateOf<BrowserState>(record);
  if (own == nullptr || own->site == nullptr) return;
  BrowserSite* site = own->site;
  own->site = nullptr;
  site->Close();
}

bool BrowserEmbedded(WindowId window, UnitId browser) {
  const BrowserState* own = BrowserOf(window, browser);
  return own != nullptr && own->site != nullptr && own->site->Embedded();
}

void BrowserNavigate(WindowId window, UnitId browser, const Text& address) {
  BrowserState* own = BrowserOf(window, browser);
  if (own == nullptr) return;
  own->address = address;
  if (NavigationRecorder()) {
    NavigationRecorder()(address);
    return;
  }
  if (own->site != nullptr) own->site->Navigate(WideFromGbk(address));
}

Text BrowserAddress(WindowId window, UnitId browser) {
  const BrowserState* own = BrowserOf(window, browser);
  return own == nullptr ? Text() : own->address;
}

void SetBrowserNavigationRecorder(std::function<void(const Text& address)> recorder) {
  NavigationRecorder() = std::move(recorder);
}
