// How a window announces to screen readers: an alert object of its own, a child window
// that shows nothing and is named by the last notice, whose alert a reader speaks wherever
// the focus is; and UI Automation's notification event, where the system has it.
#include "controls.h"
// After windows.h, which controls.h brings.
#include <oleacc.h>

#include <string>

#include "accessible_object.h"
#include "runtime_handles.h"

namespace {

const wchar_t kNoticeClass[] = L"QuenlorNotice";

// The alert object: named by the window's text, its notice.
class NoticeObject : public WindowAccessibleObject {
 public:
  explicit NoticeObject(HWND hwnd) : WindowAccessibleObject(hwnd) {}

  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (ChildOf(child) != CHILDID_SELF) return E_INVALIDARG;
    const int length = GetWindowTextLengthW(window_);
    std::wstring text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, L'\0');
    const int copied = GetWindowTextW(window_, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return PutBstr(name, text);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (ChildOf(child) != CHILDID_SELF) return E_INVALIDARG;
    return PutLong(role, ROLE_SYSTEM_ALERT);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (ChildOf(child) != CHILDID_SELF) return E_INVALIDARG;
    return PutLong(state, STATE_SYSTEM_READONLY);
  }
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return AccessibleObjectFromWindow(window_, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                      reinterpret_cast<void**>(parent));
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch** dispatch) override {
    if (dispatch == nullptr) return E_POINTER;
    *dispatch = nullptr;
    return E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long, long, VARIANT* child) override {
    if (child == nullptr) return E_POINTER;
    VariantInit(child);
    return S_FALSE;
  }
};

LRESULT CALLBACK NoticeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT) {
    NoticeObject* object = new NoticeObject(hwnd);
    const LRESULT result = LresultFromObject(__uuidof(IAccessible), wParam, object);
    object->Release();
    return result;
  }
  if (message == WM_NCHITTEST) return HTTRANSPARENT;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND NoticeOf(HWND window) {
  return FindWindowExW(window, nullptr, kNoticeClass, nullptr);
}

HWND MakeNotice(HWND window) {
  static const bool registered = [] {
    WNDCLASSEXW notice{};
    notice.cbSize = sizeof notice;
    notice.lpfnWndProc = NoticeProc;
    notice.hInstance = GetModuleHandleW(nullptr);
    notice.lpszClassName = kNoticeClass;
    return RegisterClassExW(&notice) != 0;
  }();
  if (!registered) return nullptr;
  // Visible, for a reader to take its alert, but of no size: it shows nothing and takes
  // no clicks or keys.
  return CreateWindowExW(WS_EX_TRANSPARENT, kNoticeClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                         window, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// UI Automation's notification, which Narrator reads: the window's host provider raises
// it. The calls are looked up at run time: systems before Windows 10's 2017 update lack
// them, and Windows 7 starts all the same.
using HostProviderFromHwnd = HRESULT(WINAPI*)(HWND, void** provider);
using RaiseNotificationEvent = HRESULT(WINAPI*)(void* provider, int kind, int processing, BSTR text,
                                                BSTR activity);
constexpr int kNotificationKindOther = 4;
constexpr int kNotificationProcessingImportantAll = 0;

void (*&NotificationSeam())(HWND, const wchar_t*, int, int) {
  static void (*seam)(HWND, const wchar_t*, int, int) = nullptr;
  return seam;
}

template <typename Function>
Function Bound(HMODULE module, const char* name) {
  return module == nullptr
             ? nullptr
             : reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

void RaiseUiaNotification(HWND window, const std::wstring& notice) {
  if (NotificationSeam() != nullptr) {
    NotificationSeam()(window, notice.c_str(), kNotificationKindOther,
                       kNotificationProcessingImportantAll);
    return;
  }
  static const HMODULE module = LoadLibraryW(L"uiautomationcore.dll");
  static const auto hostProvider = Bound<HostProviderFromHwnd>(module, "UiaHostProviderFromHwnd");
  static const auto raise = Bound<RaiseNotificationEvent>(module, "UiaRaiseNotificationEvent");
  if (hostProvider == nullptr || raise == nullptr) return;
  void* provider = nullptr;
  if (FAILED(hostProvider(window, &provider)) || provider == nullptr) return;
  BSTR text = SysAllocStringLen(notice.data(), static_cast<UINT>(notice.size()));
  BSTR activity = SysAllocString(L"Quenlor.Notice");
  raise(provider, kNotificationKindOther, kNotificationProcessingImportantAll, text, activity);
  SysFreeString(activity);
  SysFreeString(text);
  static_cast<IUnknown*>(provider)->Release();
}

}  // namespace

void AnnounceToReaders(HWND window, const std::wstring& notice) {
  if (window == nullptr) return;
  HWND object = NoticeOf(window);
  if (object == nullptr) object = MakeNotice(window);
  if (object != nullptr) {
    SetWindowTextW(object, notice.c_str());
    NotifyWinEvent(EVENT_SYSTEM_ALERT, object, OBJID_CLIENT, CHILDID_SELF);
  }
  RaiseUiaNotification(window, notice);
}

HWND RuntimeNoticeHandle(WindowId window) {
  const WindowRecord* record = FindWindowRecord(window);
  return record == nullptr || record->hwnd == nullptr ? nullptr : NoticeOf(record->hwnd);
}

void SetReaderNotificationForTesting(void (*raise)(HWND window, const wchar_t* text, int kind,
                                                   int processing)) {
  NotificationSeam() = raise;
}
