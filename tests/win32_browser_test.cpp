// The browser control's host under the Win32 runtime: the system's browser object asks its
// host before it shows a message box or a script-error box, and tells it of new windows,
// downloads and failed navigations; each is answered so that no page can lock the window,
// and a page that cannot be loaded gives way to the program's own line. The calls come here
// as the browser object makes them, through its client site and its event connection (the
// test's Wine runs the browser object without its HTML engine, so no page script runs).
#include <gtest/gtest.h>

#include "support/win32_input.h"

#include <docobj.h>
#include <exdisp.h>
#include <exdispid.h>
#include <mshtmhst.h>
#include <ole2.h>

#include <string>
#include <vector>

#include "platform/gui_runtime.h"
#include "platform/text.h"
#include "platform/win32/gui/runtime_handles.h"
#include "support/recording_server.h"
#include "window/controls.h"
#include "window/layout.h"

namespace {

constexpr GUID kDocHostShowUi = {
    0xc4d244b0, 0xd43e, 0x11cf, {0x89, 0x3b, 0x00, 0xaa, 0x00, 0xbd, 0xce, 0x1a}};
constexpr GUID kDocHostCommands = {
    0xf38bc242, 0xb950, 0x11d1, {0x89, 0x18, 0x00, 0xc0, 0x4f, 0xc2, 0xc8, 0x36}};

// A UTF-8 text of the test as program text.
Text ToGbk(const char* utf8) {
  return operator""_gbk(utf8, std::char_traits<char>::length(utf8));
}

int queries = 0;
void OnQuery(int, int, int) {
  ++queries;
}

BOOL CALLBACK AddShownWindow(HWND hwnd, LPARAM list) {
  DWORD process = 0;
  GetWindowThreadProcessId(hwnd, &process);
  if (process == GetCurrentProcessId() && IsWindowVisible(hwnd)) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
  }
  return TRUE;
}

// The visible top-level windows of this process.
std::vector<HWND> ShownWindows() {
  std::vector<HWND> found;
  EnumWindows(AddShownWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

class BrowserHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    queries = 0;
    ASSERT_TRUE(RuntimeLoadWindow(MainWindowLayout(), {{查询按钮, kEventClicked, OnQuery}}));
    window = RuntimeWindowHandle(kMainWindow);
    BringToFront(window);
    SetTimerInterval(kMainWindow, 时钟1, 0);
    object = RuntimeBrowserObject(kMainWindow, 浏览器);
    ASSERT_NE(object, nullptr) << "no web browser object in the control";
  }
  void TearDown() override {
    if (object != nullptr) object->Release();
    RuntimeDestroyWindow(kMainWindow);
    PumpFor(20);
  }

  // The interface `iid` of the browser's client site, the host, or null.
  template <class Interface>
  Interface* siteAs(REFIID iid) {
    IOleObject* ole = nullptr;
    if (FAILED(object->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole)))) {
      return nullptr;
    }
    IOleClientSite* site = nullptr;
    ole->GetClientSite(&site);
    ole->Release();
    if (site == nullptr) return nullptr;
    Interface* wanted = nullptr;
    site->QueryInterface(iid, reinterpret_cast<void**>(&wanted));
    site->Release();
    return wanted;
  }

  // The sinks of the browser's events that the host connected.
  std::vector<IDispatch*> eventSinks() {
    std::vector<IDispatch*> sinks;
    IConnectionPointContainer* points = nullptr;
    if (FAILED(object->QueryInterface(IID_IConnectionPointContainer,
                                      reinterpret_cast<void**>(&points)))) {
      return sinks;
    }
    IConnectionPoint* point = nullptr;
    IEnumConnections* connections = nullptr;
    if (SUCCEEDED(points->FindConnectionPoint(DIID_DWebBrowserEvents2, &point)) &&
        SUCCEEDED(point->EnumConnections(&connections))) {
      CONNECTDATA data;
      while (connections->Next(1, &data, nullptr) == S_OK) {
        IDispatch* sink = nullptr;
        if (SUCCEEDED(data.pUnk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&sink)))) {
          sinks.push_back(sink);
        }
        data.pUnk->Release();
      }
      connections->Release();
    }
    if (point != nullptr) point->Release();
    points->Release();
    return sinks;
  }

  // Raises `event` with `arguments` (first first) at every sink, as the browser does;
  // false when the host connected none.
  bool raise(DISPID event, std::vector<VARIANT> arguments) {
    std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
    DISPPARAMS parameters{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    const std::vector<IDispatch*> sinks = eventSinks();
    for (IDispatch* sink : sinks) {
      sink->Invoke(event, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, nullptr,
                   nullptr, nullptr);
      sink->Release();
    }
    return !sinks.empty();
  }

  static VARIANT byReference(VARIANT_BOOL* flag) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BYREF | VT_BOOL;
    v.pboolVal = flag;
    return v;
  }
  static VARIANT variantReference(VARIANT* value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BYREF | VT_VARIANT;
    v.pvarVal = value;
    return v;
  }
  static VARIANT none() {
    VARIANT v;
    VariantInit(&v);
    return v;
  }

  HWND window = nullptr;
  IUnknown* object = nullptr;
};

// A page's message boxes (alert, confirm, prompt, the question before leaving) and the
// script-error box are answered by the host at once, and nothing opens over the window,
// whose button still works.
TEST_F(BrowserHostTest, APagesBoxesAreAnsweredWithoutShowingThem) {
  IDocHostShowUI* boxes = siteAs<IDocHostShowUI>(kDocHostShowUi);
  ASSERT_NE(boxes, nullptr) << "the host does not answer the page's message boxes";
  const std::vector<HWND> before = ShownWindows();
  wchar_t text[] = L"1", caption[] = L"Page";
  const DWORD types[] = {MB_OK | MB_ICONWARNING, MB_OKCANCEL | MB_ICONQUESTION,
                         MB_YESNO | MB_ICONQUESTION};
  for (const DWORD type : types) {
    LRESULT result = -1;
    EXPECT_EQ(boxes->ShowMessage(window, text, caption, type, nullptr, 0, &result), S_OK);
    EXPECT_EQ(result, IDCANCEL);
  }
  boxes->Release();

  IOleCommandTarget* commands = siteAs<IOleCommandTarget>(IID_IOleCommandTarget);
  ASSERT_NE(commands, nullptr) << "the host does not answer the script-error box";
  VARIANT goOn;
  VariantInit(&goOn);
  EXPECT_EQ(commands->Exec(&kDocHostCommands, OLECMDID_SHOWSCRIPTERROR, 0, nullptr, &goOn), S_OK);
  EXPECT_EQ(goOn.vt, VT_BOOL);
  EXPECT_EQ(goOn.boolVal, VARIANT_TRUE) << "the page's scripts are stopped";
  EXPECT_NE(commands->Exec(nullptr, OLECMDID_PRINT, 0, nullptr, nullptr), S_OK);
  commands->Release();

  PumpFor(100);
  EXPECT_EQ(ShownWindows(), before);
  RECT place{};
  HWND button = RuntimeControlHandle(kMainWindow, 查询按钮);
  GetClientRect(button, &place);
  Click(button, place.right / 2, place.bottom / 2);
  EXPECT_TRUE(PumpUntil([] { return queries == 1; }));
}

// New windows are cancelled, and so is a download; the documents the pane loads are not.
TEST_F(BrowserHostTest, NewWindowsAndDownloadsAreCancelled) {
  struct Case {
    const char* name;
    DISPID event;
    bool document;  // FileDownload: for a document the browser shows
    bool cancelled;
  };
  const Case cases[] = {
      {"NewWindow2", DISPID_NEWWINDOW2, false, true},
      {"NewWindow3", DISPID_NEWWINDOW3, false, true},
      {"Download", DISPID_FILEDOWNLOAD, false, true},
      {"Document", DISPID_FILEDOWNLOAD, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VARIANT_BOOL cancel = VARIANT_FALSE;
    IDispatch* newWindow = nullptr;
    VARIANT windowArgument;
    VariantInit(&windowArgument);
    windowArgument.vt = VT_BYREF | VT_DISPATCH;
    windowArgument.ppdispVal = &newWindow;
    std::vector<VARIANT> arguments;
    if (c.event == DISPID_NEWWINDOW2) {
      arguments = {windowArgument, byReference(&cancel)};
    } else if (c.event == DISPID_NEWWINDOW3) {
      VARIANT flags = none(), context = none(), address = none();
      flags.vt = VT_I4;
      context.vt = address.vt = VT_BSTR;
      context.bstrVal = SysAllocString(L"http://127.0.0.1:9/");
      address.bstrVal = SysAllocString(L"http://127.0.0.1:9/popup");
      arguments = {windowArgument, byReference(&cancel), flags, context, address};
    } else {
      VARIANT document = none();
      document.vt = VT_BOOL;
      document.boolVal = c.document ? VARIANT_TRUE : VARIANT_FALSE;
      arguments = {document, byReference(&cancel)};
    }
    ASSERT_TRUE(raise(c.event, arguments)) << "the host hears none of the browser's events";
    EXPECT_EQ(cancel == VARIANT_TRUE, c.cancelled);
    for (VARIANT& argument : arguments) {
      if (argument.vt == VT_BSTR) VariantClear(&argument);
    }
  }
}

// A failed navigation: the browser's own error page is cancelled, and the program's line
// with the reason and the host waits for the blank document it goes into.
TEST_F(BrowserHostTest, AFailedNavigationGivesWayToTheProgramsOwnPage) {
  struct Case {
    const char* name;
    LONG status;
    const wchar_t* address;
    const char* line;  // UTF-8
  };
  const Case cases[] = {
      {"Refused", static_cast<LONG>(0x800C0004UL), L"http://127.0.0.1:9/m/pn12/weather.htm",
       "天气页面无法打开：无法连接天气服务（127.0.0.1:9）"},
      {"NoSuchHost", static_cast<LONG>(0x800C0005UL), L"http://weather.invalid/weather.htm",
       "天气页面无法打开：无法连接天气服务（weather.invalid）"},
      {"TimedOut", static_cast<LONG>(0x800C000BUL), L"http://127.0.0.1:81/",
       "天气页面无法打开：天气服务没有回答（127.0.0.1:81）"},
      {"NotFound", 404, L"http://127.0.0.1:8306/weather/get.asp?city=x",
       "天气页面无法打开：天气服务回答了错误404（127.0.0.1:8306）"},
      {"Other", static_cast<LONG>(0x800C0008UL), L"http://127.0.0.1:8306/",
       "天气页面无法打开：天气服务的回答无法识别（127.0.0.1:8306）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VARIANT address = none(), frame = none(), status = none();
    address.vt = VT_BSTR;
    address.bstrVal = SysAllocString(c.address);
    frame.vt = VT_BSTR;
    frame.bstrVal = SysAllocString(L"");
    status.vt = VT_I4;
    status.lVal = c.status;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    ASSERT_TRUE(
        raise(DISPID_NAVIGATEERROR, {none(), variantReference(&address), variantReference(&frame),
                                     variantReference(&status), byReference(&cancel)}));
    EXPECT_EQ(cancel, VARIANT_TRUE) << "the browser's own error page is shown";
    const Text page = BrowserFailurePageWaiting(kMainWindow, 浏览器);
    EXPECT_NE(page.find("<title>" + ToGbk(c.line) + "</title>"), Text::npos) << page.size();
    EXPECT_NE(page.find("<p>" + ToGbk(c.line) + "</p>"), Text::npos);
    VariantClear(&address);
    VariantClear(&frame);
  }
  // The program's next navigation drops the waiting page.
  BrowserNavigate(kMainWindow, 浏览器, "http://127.0.0.1:9/m/pn12/weather.htm");
  EXPECT_EQ(BrowserFailurePageWaiting(kMainWindow, 浏览器), "");
}

// The pane's requests name Chinese as their language, as the program's own do.
TEST_F(BrowserHostTest, ThePanesRequestsAskInChinese) {
  RecordingServer server(
      [](const RecordedRequest&) { return RecordingServer::Response(200, "<p>plain</p>"); });
  BrowserNavigate(kMainWindow, 浏览器, "http://" + server.hostPort() + "/m/pn12/weather.htm");
  ASSERT_TRUE(PumpUntil([&] { return !server.requests().empty(); }, 10000))
      << "the browser object sent no request";
  EXPECT_EQ(server.requests().front().Header("Accept-Language"), "zh-cn");
}

}  // namespace
