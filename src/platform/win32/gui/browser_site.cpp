// The container site of the system's web browser object (browser_site.h). COM reference
// counting stays in this file: the site holds the browser's interfaces and releases them
// when the control is closed. The site is also the browser's host for its user interface
// and its events: no page can open a message box, a script-error box, a new window or a
// download over the window, and a page that cannot be loaded gives way to the program's
// own line.

// The Windows headers come first, through the runtime's own header.
#include "controls.h"

#include <docobj.h>
#include <exdisp.h>
#include <exdispid.h>
#include <mshtmhst.h>
#include <mshtml.h>
#include <ole2.h>
#include <oleidl.h>

#include <functional>
#include <string>
#include <utility>

#include "browser_site.h"
#include "gbk_wide.h"
#include "platform/common/browser_failure.h"

// The container side of the embedding: client site, in-place site and in-place frame
// in one object. The browser asks these for its window and its place; the program has
// no menus, toolbars or accelerators to share with it.
namespace {

// The interface through which the browser asks its host to show a message box for a page,
// and the command group of its script-error box; the system's import library lacks them.
constexpr GUID kDocHostShowUi = {
    0xc4d244b0, 0xd43e, 0x11cf, {0x89, 0x3b, 0x00, 0xaa, 0x00, 0xbd, 0xce, 0x1a}};
constexpr GUID kDocHostCommands = {
    0xf38bc242, 0xb950, 0x11d1, {0x89, 0x18, 0x00, 0xc0, 0x4f, 0xc2, 0xc8, 0x36}};

// The blank document a failure page is written into.
constexpr wchar_t kBlankDocument[] = L"about:blank";

// The header line of the program's own requests that names their language.
constexpr wchar_t kAcceptLanguage[] = L"Accept-Language: zh-cn\r\n";

// The "host[:port]" of an address, "" when it names none.
std::wstring HostOfAddress(const std::wstring& address) {
  const std::size_t scheme = address.find(L"://");
  if (scheme == std::wstring::npos) return L"";
  const std::size_t start = scheme + 3;
  const std::size_t end = address.find_first_of(L"/?#", start);
  return address.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
}

// Why a navigation failed, from the status the browser gives: an HTTP status, or one of
// the errors of the system's download layer (0x800C0002 to 0x800C000B: an address not
// understood, a host not found, no connection, a time-out).
BrowserFailure FailureOfStatus(LONG status, int& httpStatus) {
  httpStatus = 0;
  if (status >= 100 && status <= 599) {
    httpStatus = static_cast<int>(status);
    return BrowserFailure::kErrorStatus;
  }
  switch (static_cast<ULONG>(status)) {
    case 0x800C0002UL:  // the address is not valid
    case 0x800C0004UL:  // no connection to the server
    case 0x800C0005UL:  // the server or proxy was not found
    case 0x800C0006UL:  // the object was not found
      return BrowserFailure::kUnreached;
    case 0x800C000BUL:  // the connection timed out
      return BrowserFailure::kTimedOut;
    default:
      return BrowserFailure::kUnreadable;
  }
}

// The VARIANT_BOOL by which an event's handler cancels what the event announces.
void CancelThroughArgument(const VARIANT& argument) {
  if (argument.vt == (VT_BYREF | VT_BOOL) && argument.pboolVal != nullptr) {
    *argument.pboolVal = VARIANT_TRUE;
  }
}

// The value of an event's argument given by reference to a variant, or the argument.
const VARIANT& Dereferenced(const VARIANT& argument) {
  if (argument.vt == (VT_BYREF | VT_VARIANT) && argument.pvarVal != nullptr) {
    return *argument.pvarVal;
  }
  return argument;
}

// The browser object's place in its host.
RECT PaneOf(HWND host) {
  RECT pane;
  GetClientRect(host, &pane);
  InflateRect(&pane, -kFocusMargin, -kFocusMargin);
  return pane;
}

}  // namespace

class BrowserSite : public IOleClientSite,
                    public IOleInPlaceSite,
                    public IOleInPlaceFrame,
                    public IDocHostShowUI,
                    public IOleCommandTarget,
                    public IDispatch {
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
    // The browser's events come to this site, which refuses new windows and downloads and
    // replaces the browser's own error pages.
    IConnectionPointContainer* points = nullptr;
    if (SUCCEEDED(browser_->QueryInterface(IID_IConnectionPointContainer,
                                           reinterpret_cast<void**>(&points)))) {
      if (SUCCEEDED(points->FindConnectionPoint(DIID_DWebBrowserEvents2, &events_)) &&
          FAILED(events_->Advise(static_cast<IDispatch*>(this), &eventsCookie_))) {
        events_->Release();
        events_ = nullptr;
      }
      points->Release();
    }
    return true;
  }

  void Navigate(const std::wstring& address) {
    if (browser_ == nullptr) return;
    failurePage_.clear();
    BSTR url = SysAllocString(address.c_str());
    VARIANT none;
    VariantInit(&none);
    // The page is not written into the user's cache, where it would outlive the program;
    // the language of the program's own requests goes with it.
    VARIANT flags;
    VariantInit(&flags);
    flags.vt = VT_I4;
    flags.lVal = navNoWriteToCache;
    VARIANT headers;
    VariantInit(&headers);
    headers.vt = VT_BSTR;
    headers.bstrVal = SysAllocString(kAcceptLanguage);
    browser_->Navigate(url, &flags, &none, &none, &headers);
    VariantClear(&headers);
    SysFreeString(url);
  }

  // The page the browser shows in place of one it could not load, waiting for the blank
  // document it is written into; empty when none waits.
  const std::wstring& FailurePage() const { return failurePage_; }

  // The browser object, with a reference for the caller; null when there is none.
  IUnknown* Object() {
    if (browser_ == nullptr) return nullptr;
    browser_->AddRef();
    return browser_;
  }

  // Closes the browser object and drops every interface of it, in reverse order of
  // getting them; then releases the program's own reference to the site.
  void Close() {
    if (events_ != nullptr) {
      events_->Unadvise(eventsCookie_);
      events_->Release();
      events_ = nullptr;
    }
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
    } else if (IsEqualIID(iid, kDocHostShowUi)) {
      *out = static_cast<IDocHostShowUI*>(this);
    } else if (iid == IID_IOleCommandTarget) {
      *out = static_cast<IOleCommandTarget*>(this);
    } else if (iid == IID_IDispatch || iid == DIID_DWebBrowserEvents2) {
      *out = static_cast<IDispatch*>(this);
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

  // IDocHostShowUI: the message boxes of a page (alert, confirm, prompt and the question
  // before leaving a page) are answered at once, as if cancelled, and never shown; nor is
  // the browser's help.
  STDMETHODIMP ShowMessage(HWND, LPOLESTR, LPOLESTR, DWORD, LPOLESTR, DWORD,
                           LRESULT* result) override {
    if (result != nullptr) *result = IDCANCEL;
    return S_OK;
  }
  STDMETHODIMP ShowHelp(HWND, LPOLESTR, UINT, DWORD, POINT, IDispatch*) override { return S_OK; }

  // IOleCommandTarget: the browser's box about a script error is not shown, and the page's
  // scripts run on.
  STDMETHODIMP QueryStatus(const GUID*, ULONG, OLECMD*, OLECMDTEXT*) override {
    return OLECMDERR_E_UNKNOWNGROUP;
  }
  STDMETHODIMP Exec(const GUID* group, DWORD command, DWORD, VARIANT*, VARIANT* out) override {
    if (group == nullptr || !IsEqualGUID(*group, kDocHostCommands)) {
      return OLECMDERR_E_UNKNOWNGROUP;
    }
    if (command != OLECMDID_SHOWSCRIPTERROR) return OLECMDERR_E_NOTSUPPORTED;
    if (out != nullptr) {
      VariantClear(out);
      out->vt = VT_BOOL;
      out->boolVal = VARIANT_TRUE;  // go on running the page's scripts
    }
    return S_OK;
  }

  // IDispatch, as the sink of the browser's events.
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (count != nullptr) *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
    if (out != nullptr) *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID event, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT*,
                      EXCEPINFO*, UINT*) override {
    // The arguments come last first.
    const UINT count = parameters == nullptr ? 0 : parameters->cArgs;
    const VARIANT* arguments = parameters == nullptr ? nullptr : parameters->rgvarg;
    switch (event) {
      case DISPID_NEWWINDOW2:  // (window, cancel)
        if (count >= 2) CancelThroughArgument(arguments[0]);
        break;
      case DISPID_NEWWINDOW3:  // (window, cancel, flags, context, address)
        if (count >= 5) CancelThroughArgument(arguments[3]);
        break;
      case DISPID_FILEDOWNLOAD:  // (for a document, cancel): only a download is cancelled
        if (count >= 2 && Dereferenced(arguments[1]).vt == VT_BOOL &&
            Dereferenced(arguments[1]).boolVal == VARIANT_FALSE) {
          CancelThroughArgument(arguments[0]);
        }
        break;
      case DISPID_NAVIGATEERROR:  // (window, address, frame, status, cancel)
        if (count >= 5) OnNavigateError(arguments[3], arguments[1], arguments[0]);
        break;
      case DISPID_DOCUMENTCOMPLETE:
        WriteFailurePage();
        break;
      default:
        break;
    }
    return S_OK;
  }

 private:
  // A page that could not be loaded: the browser's own error page is cancelled, and the
  // program's line goes into a blank document instead. Only the pane's own page counts; a
  // frame of a page keeps the browser's way.
  void OnNavigateError(const VARIANT& address, const VARIANT& status, const VARIANT& cancel) {
    if (browser_ == nullptr) return;
    const VARIANT& url = Dereferenced(address);
    const VARIANT& code = Dereferenced(status);
    const LONG value = code.vt == VT_I4 ? code.lVal : 0;
    int httpStatus = 0;
    const BrowserFailure failure = FailureOfStatus(value, httpStatus);
    const std::wstring host =
        url.vt == VT_BSTR && url.bstrVal != nullptr ? HostOfAddress(url.bstrVal) : L"";
    CancelThroughArgument(cancel);
    // The blank document itself failing is left alone, so that no failure feeds another.
    if (url.vt == VT_BSTR && url.bstrVal != nullptr &&
        std::wstring(url.bstrVal) == kBlankDocument) {
      return;
    }
    failurePage_ = WideFromGbk(BrowserFailurePage(failure, httpStatus, GbkFromWide(host)));
    // Not inside the browser's own report of the failure.
    PostMessageW(host_, kShowFailurePage, 0, 0);
  }

  // Writes the waiting failure page into the blank document the browser has made for it.
 public:
  // Opens the blank document the waiting failure page goes into.
  void OpenFailureDocument() {
    if (failurePage_.empty() || browser_ == nullptr) return;
    BSTR blank = SysAllocString(kBlankDocument);
    VARIANT none;
    VariantInit(&none);
    browser_->Navigate(blank, &none, &none, &none, &none);
    SysFreeString(blank);
  }

 private:
  void WriteFailurePage() {
    if (failurePage_.empty() || browser_ == nullptr) return;
    IDispatch* document = nullptr;
    if (FAILED(browser_->get_Document(&document)) || document == nullptr) return;
    IHTMLDocument2* html = nullptr;
    if (SUCCEEDED(document->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&html)))) {
      SAFEARRAY* lines = SafeArrayCreateVector(VT_VARIANT, 0, 1);
      VARIANT* line = nullptr;
      if (lines != nullptr &&
          SUCCEEDED(SafeArrayAccessData(lines, reinterpret_cast<void**>(&line)))) {
        line->vt = VT_BSTR;
        line->bstrVal = SysAllocString(failurePage_.c_str());
        SafeArrayUnaccessData(lines);
        html->write(lines);
        html->close();
        failurePage_.clear();
      }
      if (lines != nullptr) SafeArrayDestroy(lines);
      html->Release();
    }
    document->Release();
  }

  virtual ~BrowserSite() = default;

  HWND host_;
  ULONG references_ = 1;  // the control's own reference, dropped by Close()
  IOleObject* object_ = nullptr;
  IOleInPlaceObject* inPlace_ = nullptr;
  IWebBrowser2* browser_ = nullptr;
  IConnectionPoint* events_ = nullptr;
  DWORD eventsCookie_ = 0;
  std::wstring failurePage_;
};

BrowserSite* EmbedBrowserSite(HWND host) {
  auto* site = new BrowserSite(host);
  if (site->Embed()) return site;
  site->Close();
  return nullptr;
}

void CloseBrowserSite(BrowserSite& site) {
  site.Close();
}

void FitBrowserSite(BrowserSite& site) {
  site.FitHost();
}

void NavigateBrowserSite(BrowserSite& site, const std::wstring& address) {
  site.Navigate(address);
}

void OpenBrowserFailureDocument(BrowserSite& site) {
  site.OpenFailureDocument();
}

bool BrowserSiteEmbedded(const BrowserSite& site) {
  return site.Embedded();
}

IUnknown* BrowserSiteObject(BrowserSite& site) {
  return site.Object();
}

const std::wstring& BrowserSiteFailurePage(const BrowserSite& site) {
  return site.FailurePage();
}
