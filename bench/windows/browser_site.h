// The site of the system's web browser object in the Windows benchmarks' baselines
// (browser_window.cpp, layout_window.cpp): client site, in-place site and frame in one
// object around one window, with nothing to offer beyond the window and its place.
#pragma once

#include <exdisp.h>
#include <ole2.h>
#include <oleidl.h>
#include <windows.h>

// It lives as long as the process.
class BrowserSite : public IOleClientSite, public IOleInPlaceSite, public IOleInPlaceFrame {
 public:
  explicit BrowserSite(HWND window) : window_(window) {}

  // Each cast picks the base whose method table the caller will use, so a bare `this` would not
  // do. IOleWindow is a base of both in-place interfaces and is answered through the site;
  // IUnknown must give the same pointer at every call, as COM tells objects apart by it.
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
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
    return S_OK;
  }
  // The count is constant and Release deletes nothing, so the owner decides the lifetime, and
  // QueryInterface and GetWindowContext can hand out pointers without counting them.
  STDMETHODIMP_(ULONG) AddRef() override { return 1; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }

  STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** out) override {
    *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetContainer(IOleContainer** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

  // This one override serves both the site and the frame.
  STDMETHODIMP GetWindow(HWND* out) override {
    *out = window_;
    return S_OK;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnUIActivate() override { return S_OK; }
  // The object acts as its own frame. A null document window means that the frame is also the
  // document window, and position and clip are both the whole client area.
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                RECT* position, RECT* clip, OLEINPLACEFRAMEINFO* info) override {
    *frame = this;
    *document = nullptr;
    GetClientRect(window_, position);
    GetClientRect(window_, clip);
    info->fMDIApp = FALSE;
    info->hwndFrame = window_;
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
  }
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
  STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
  STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
  STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

  // Refusing tool space here and in RequestBorderSpace leaves the whole client area to the page.
  STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
  STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }

  STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
  STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
  STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
  // S_FALSE says that the key was not used here.
  STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

  // Embeds the browser object in the window and sends it to the address; nothing happens
  // when the system has no such object.
  void Embed(const wchar_t* address) {
    IOleObject* object = nullptr;
    // COM must already be initialised on this thread, or the creation fails and the window stays
    // empty.
    if (FAILED(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                reinterpret_cast<void**>(&object)))) {
      return;
    }
    // The site has to be set before the verb: activation queries it for the in-place interfaces
    // and calls back into CanInPlaceActivate and GetWindowContext.
    object->SetClientSite(this);
    RECT area;
    GetClientRect(window_, &area);
    object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, this, 0, window_, &area);
    IWebBrowser2* browser = nullptr;
    if (SUCCEEDED(object->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser)))) {
      // Navigate takes a BSTR, which carries its length in front of the text, so a plain wide
      // string will not do. The caller still owns it after the call and frees it.
      BSTR url = SysAllocString(address);
      VARIANT none;
      // An empty variant stands for each optional argument left out: flags, target frame, post
      // data and headers.
      VariantInit(&none);
      browser->Navigate(url, &none, &none, &none, &none);
      SysFreeString(url);
    }
  }

 private:
  HWND window_;
};
