// The page layers of a tabbed container as screen readers meet them: their shown controls,
// in reading order.
#include <oleacc.h>
#include <windows.h>

#include <vector>

#include "accessible_object.h"
#include "platform/common/reading_order.h"

namespace {

// A page layer of a tabbed container: a property page named by its tab's title, whose
// children are the windows of its controls in reading order.
class PageObject : public WindowAccessibleObject {
 public:
  PageObject(HWND page, HWND tabs, int index, IAccessible* system)
      : WindowAccessibleObject(page), tabs_(tabs), index_(index), system_(system) {}
  ~PageObject() override {
    if (system_ != nullptr) system_->Release();
  }

  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (ChildOf(child) != CHILDID_SELF) return E_INVALIDARG;
    return PutBstr(name, TabTitle(tabs_, index_));
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (ChildOf(child) != CHILDID_SELF) return E_INVALIDARG;
    return PutLong(role, ROLE_SYSTEM_PROPERTYPAGE);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (ChildOf(child) != CHILDID_SELF) return E_INVALIDARG;
    return PutLong(state, IsWindowVisible(window_) ? 0 : STATE_SYSTEM_INVISIBLE);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    if (count == nullptr) return E_POINTER;
    *count = static_cast<long>(Children().size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** dispatch) override {
    if (dispatch == nullptr) return E_POINTER;
    *dispatch = nullptr;
    const std::vector<HWND> children = Children();
    const long id = ChildOf(child);
    if (id < 1 || id > static_cast<long>(children.size())) return E_INVALIDARG;
    return AccessibleObjectFromWindow(children[static_cast<std::size_t>(id - 1)],
                                      static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                      reinterpret_cast<void**>(dispatch));
  }
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (system_ != nullptr) return system_->get_accParent(parent);
    return AccessibleObjectFromWindow(window_, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                      reinterpret_cast<void**>(parent));
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
    if (child == nullptr) return E_POINTER;
    RECT place{};
    GetWindowRect(window_, &place);
    if (PtInRect(&place, POINT{x, y})) return PutLong(child, CHILDID_SELF);
    VariantInit(child);
    return S_FALSE;
  }

 private:
  // The page's control windows, line by line from the top, each line from the left.
  std::vector<HWND> Children() const {
    std::vector<HWND> windows;
    std::vector<ReadingPlace> places;
    for (HWND child = GetWindow(window_, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      // A control hidden itself (not only with its page) is nothing a listener could reach.
      if ((GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) == 0) continue;
      RECT place{};
      GetWindowRect(child, &place);
      MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&place), 2);
      windows.push_back(child);
      places.push_back({place.left, place.top});
    }
    std::vector<HWND> ordered;
    for (std::size_t index : ReadingOrder(places, kReadingLineHeight))
      ordered.push_back(windows[index]);
    return ordered;
  }

  HWND tabs_;
  int index_;
  // The one reference this object owns, or null.
  IAccessible* system_;
};

}  // namespace

// The reference in `system` passes to the new object, so the caller must not release it
// afterwards.
AccessibleObject* NewPageObject(HWND page, HWND tabs, int index, IAccessible* system) {
  return new PageObject(page, tabs, index, system);
}
