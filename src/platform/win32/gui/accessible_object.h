// What the runtime's accessible objects share: their base, which counts references and is
// not scriptable by name, and the small helpers their answers use (accessibility.cpp for the
// controls, page_object.cpp for the pages of a tabbed container).
#pragma once

#include <oleacc.h>
#include <windows.h>

#include <string>

// What every accessible object of the runtime shares: its count of references and an
// IDispatch that is not scriptable by name.
class AccessibleObject : public IAccessible {
 public:
  virtual ~AccessibleObject() = default;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(IAccessible)) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) {
      delete this;
    }
    return left;
  }

  // IDispatch: not scriptable by name.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

 private:
  ULONG references_ = 1;
};

// An object standing for one window, with nothing to select, act on or edit: its place is
// the window's, and the answers it has no part of say so.
class WindowAccessibleObject : public AccessibleObject {
 public:
  explicit WindowAccessibleObject(HWND window) : window_(window) {}

  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT) override {
    if (left == nullptr || top == nullptr || width == nullptr || height == nullptr)
      return E_POINTER;
    RECT place{};
    GetWindowRect(window_, &place);
    *left = place.left;
    *top = place.top;
    *width = place.right - place.left;
    *height = place.bottom - place.top;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT, BSTR*) override { return DISP_E_MEMBERNOTFOUND; }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT, BSTR*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR*) override { return DISP_E_MEMBERNOTFOUND; }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR*, VARIANT, long*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
    if (child == nullptr) return E_POINTER;
    VariantInit(child);
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    if (children == nullptr) return E_POINTER;
    VariantInit(children);
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT, BSTR*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE accSelect(long, VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
  HRESULT STDMETHODCALLTYPE accNavigate(long, VARIANT, VARIANT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 protected:
  const HWND window_;
};

// Puts `text` into `out` as a new BSTR; puts `value` into `out` as a VT_I4 variant.
HRESULT PutBstr(BSTR* out, const std::wstring& text);
HRESULT PutLong(VARIANT* out, long value);
// The child id a variant names; -1 for a variant that names none.
long ChildOf(const VARIANT& child);
// The title of tab `index` of a tab strip.
std::wstring TabTitle(HWND tabs, int index);

// Controls whose tops lie closer than one character cell stand on one line of the form.
constexpr int kReadingLineHeight = 12;

// The accessible object of the page layer `page`, page `index` of the tab strip `tabs`, over
// the system's object `system` (null when there is none), which it takes over.
AccessibleObject* NewPageObject(HWND page, HWND tabs, int index, IAccessible* system);
