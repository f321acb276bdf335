// The program's own window under the Win32 runtime: the real layout with the real
// wiring, so that the program's handlers answer real input as they do over Qt: the
// start-up state, the travel date, the class boxes, the banner, the station-name
// suggestions fetched from a loopback service, and the keyboard while a request waits.
#include "support/win32_program_window.h"

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/program.h"
#include "net/http_fetch.h"
#include "platform/gui_runtime.h"
#include "platform/local_clock.h"
#include "platform/notification.h"
#include "platform/text.h"
#include "platform/win32/gui/gbk_wide.h"
#include "platform/win32/gui/notify_icon.h"
#include "platform/win32/gui/runtime_handles.h"
#include "query/ticket_query.h"
#include "settings/program_settings.h"
#include "support/information_line_checks.h"
#include "support/recording_server.h"
#include "support/ticket_reply_fixtures.h"
#include "window/controls.h"
#include "window/layout.h"

namespace {

TEST_F(ProgramWindowTest, OpensOnTodayWithTheFixedWeatherPageInTheOliveScheme) {
  EXPECT_EQ(ComboEditText(kMainWindow, 月组合框), "2");
  EXPECT_EQ(ComboItemCount(kMainWindow, 日组合框), 28);
  EXPECT_EQ(ComboEditText(kMainWindow, 日组合框), "28");
  ASSERT_EQ(navigations.size(), 1u);
  EXPECT_NE(TextFind(navigations[0], "/m/pn12/weather.htm"), -1) << navigations[0];
  EXPECT_EQ(BrowserAddress(kMainWindow, 浏览器), navigations[0]);
  // The page's face, between the controls, is the olive scheme's.
  HWND page = RuntimeTabPageHandle(kMainWindow, 主选择夹, 1);
  const POINT blank = ScreenPoint(page, 560, 60);
  HDC screen = GetDC(nullptr);
  const COLORREF face = GetPixel(screen, blank.x, blank.y);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(face, RGB(236, 236, 216));
}

// Nothing has been asked yet: no summary line and no update time. The legend shows the
// year of the travel date: the 28th, shown on 29 February 2012, comes next in 2013.
TEST_F(ProgramWindowTest, OpensWithoutAResultAndWithTheTravelDatesYear) {
  EXPECT_EQ(ControlCaption(kMainWindow, 信息标签), "");
  EXPECT_EQ(ControlCaption(kMainWindow, 更新时间标签), "--:--");
  EXPECT_EQ(ControlCaption(kMainWindow, 透明标签1), FormLegend(2013));
  pickItem(月组合框, 2);  // March: the 1st comes next in 2012
  EXPECT_EQ(ControlCaption(kMainWindow, 透明标签1), FormLegend(2012));
  pickItem(月组合框, 1);
  pickItem(日组合框, 28 - 1);
  EXPECT_EQ(ControlCaption(kMainWindow, 透明标签1), FormLegend(2013));
}

// Each way a query can fail is said in red in place of the summary line, with the host;
// the list is emptied and the update time shows "--:--".
TEST_F(ProgramWindowTest, EachFailedQueryIsSaidInRed) {
  std::string hugeBlock = "HTTP/1.1 200 OK\r\n";
  while (hugeBlock.size() < 310 * 1024) hugeBlock += "X-Fill: " + std::string(990, 'x') + "\r\n";
  hugeBlock += "\r\n";
  struct Case {
    const char* name;
    std::string reply;  // empty: the connection never answers
    bool listening;     // false: nothing listens on the port
    const char* words;
  };
  const Case cases[] = {
      {"connection refused", "", false, "无法连接余票查询服务"},
      {"no answer within the time-out", "", true, "余票查询服务10秒内没有回答"},
      {"status 500", RecordingServer::Response(500, "oops"), true, "余票查询服务回答了错误500"},
      {"no update-time marker", RecordingServer::Response(200, "<html>closed</html>"), true,
       "余票查询服务的回答无法识别"},
      {"a header block past the limit", hugeBlock, true, "余票查询服务的回答无法识别"},
  };
  // The stations are put in as the program would, so that no suggestion is asked for.
  SetComboEditText(kMainWindow, 发站组合框, "北京"_gbk);
  SetComboEditText(kMainWindow, 到站组合框, "上海"_gbk);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListViewSetRows(kMainWindow, 列表框, {"1", "T1"}, 2);
    SetControlCaption(kMainWindow, 更新时间标签, "12:00");
    ScriptedServer failing([&c](int s, const ScriptedServer& self) {
      RecordedRequest request;
      ReadHttpRequest(s, request);
      if (!c.reply.empty()) {
        WriteAll(s, c.reply);
        return;
      }
      while (!self.stopping()) Sleep(20);
    });
    const std::string host =
        c.listening ? failing.hostPort() : "127.0.0.1:" + std::to_string(UnusedLoopbackPort());
    _putenv_s("QUENLOR_TICKET_HOST", host.c_str());
    const Text expected = "查询失败："_gbk + GbkFromUtf8(c.words) + "（"_gbk + host + "）。"_gbk;
    RECT button;
    GetClientRect(handle(查询按钮), &button);
    Click(handle(查询按钮), button.right / 2, button.bottom / 2);
    EXPECT_TRUE(PumpUntil([&] { return ControlCaption(kMainWindow, 信息标签) == expected; }, 20000))
        << ControlCaption(kMainWindow, 信息标签);
    const Rgb colour = LabelTextColour(kMainWindow, 信息标签);
    EXPECT_EQ(colour.red, 255);
    EXPECT_EQ(colour.green + colour.blue, 0);
    EXPECT_EQ(ListViewRowCount(kMainWindow, 列表框), 0);
    EXPECT_EQ(ControlCaption(kMainWindow, 更新时间标签), "--:--");
  }
  _putenv_s("QUENLOR_TICKET_HOST", "");
}

// Keeps the first tool-tip window of the thread in the HWND that `found` points at. A
// function of the system's calling convention: on 32-bit Windows a lambda does not convert
// to one.
BOOL CALLBACK KeepToolTipWindow(HWND hwnd, LPARAM found) {
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  if (lstrcmpiW(name, TOOLTIPS_CLASSW) != 0) return TRUE;
  *reinterpret_cast<HWND*>(found) = hwnd;
  return FALSE;
}

// The tool-tip text that the system holds for `label`, empty when it holds none.
std::wstring SystemToolTipOf(HWND label) {
  HWND tips = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), &KeepToolTipWindow, reinterpret_cast<LPARAM>(&tips));
  if (tips == nullptr) return L"";
  wchar_t text[512] = {};
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = GetParent(label);
  tool.uId = reinterpret_cast<UINT_PTR>(label);
  tool.lpszText = text;
  SendMessageW(tips, TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&tool));
  return text;
}

// The information line is one line: a longer one ends in "…" within the label, and the
// whole line is the label's tool tip; one that fits has none.
TEST_F(ProgramWindowTest, LongInformationLineIsElidedWithTheWholeLineInTheToolTip) {
  RecordingServer service([](const RecordedRequest&) {
    return RecordingServer::Response(200, "<html>本次信息更新时间为10:00\"</html>");
  });
  _putenv_s("QUENLOR_TICKET_HOST", service.hostPort().c_str());
  struct Case {
    const char* departure;
    const char* arrival;
    bool elided;
  };
  const Case cases[] = {
      {"乌鲁木齐南乌鲁木齐南乌鲁木齐南", "呼和浩特东呼和浩特东呼和浩特东呼和浩特东", true},
      {"北京西", "上海", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.departure);
    SetComboEditText(kMainWindow, 发站组合框, GbkFromUtf8(c.departure));
    SetComboEditText(kMainWindow, 到站组合框, GbkFromUtf8(c.arrival));
    const Text marker = "(waiting)";
    SetControlCaption(kMainWindow, 信息标签, marker);
    RECT button;
    GetClientRect(handle(查询按钮), &button);
    Click(handle(查询按钮), button.right / 2, button.bottom / 2);
    ASSERT_TRUE(PumpUntil([&] { return ControlCaption(kMainWindow, 信息标签) != marker; }, 15000));
    // 28 February, shown on 29 February 2012, comes next in 2013.
    const Text whole = "日期：20130228；"_gbk + GbkFromUtf8(c.departure) + "→"_gbk +
                       GbkFromUtf8(c.arrival) + "列车过路车余票信息0条："_gbk;
    ExpectInformationLineOnOneLine(whole, c.elided);
    // The system holds the tip it was given.
    EXPECT_EQ(SystemToolTipOf(handle(信息标签)), c.elided ? WideFromGbk(whole) : L"");
  }
  _putenv_s("QUENLOR_TICKET_HOST", "");
}

// However the pointer leaves the paused label, the banner runs again: in one flick onto the
// form, crossing no part of the frame, or with the window no longer the active one.
TEST_F(ProgramWindowTest, BannerRunsAgainHoweverThePointerLeavesIt) {
  HWND page = RuntimeTabPageHandle(kMainWindow, 主选择夹, 1);
  struct Case {
    const char* name;
    std::function<void()> leave;
  };
  HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW, 900, 600, 120, 80,
                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(other, nullptr);
  const Case cases[] = {
      {"onto the form at once", [&] { JumpMouse(page, 560, 60); }},
      {"window deactivated",
       [&] {
         ShowWindow(other, SW_SHOW);
         SetForegroundWindow(other);
         SetActiveWindow(other);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BringToFront(window);
    MoveMouse(handle(跑马灯标签), 40, 8);
    PumpUntil([] { return TimerInterval(kMainWindow, 时钟1) == 0; });
    ASSERT_EQ(TimerInterval(kMainWindow, 时钟1), 0);
    c.leave();
    EXPECT_TRUE(PumpUntil([] { return TimerInterval(kMainWindow, 时钟1) == 200; }, 2000));
    ShowWindow(other, SW_HIDE);
  }
  DestroyWindow(other);
  // The pointer is left off the banner, where the next window's banner will not lie.
  JumpMouse(page, 560, 300);
  PumpUntilDrained();
}

TEST_F(ProgramWindowTest, PickingAMonthRefillsTheDays) {
  struct Case {
    int month;
    int days;
  };
  for (const Case& c : {Case{4, 30}, Case{1, 31}, Case{2, 28}}) {
    pickItem(月组合框, c.month - 1);
    EXPECT_EQ(ComboSelection(kMainWindow, 月组合框), c.month - 1);
    EXPECT_EQ(ComboItemCount(kMainWindow, 日组合框), c.days) << "month " << c.month;
  }
}

// The arrows on the closed month box: a key that changes the month is a pick of it, which
// puts the day back on "1"; one that goes past either end of the list changes nothing.
TEST_F(ProgramWindowTest, ArrowsPastTheEndOfTheMonthsKeepTheDay) {
  struct Case {
    int month;  // selection before
    WORD key;
    int monthAfter, dayAfter;
  };
  for (const Case& c :
       {Case{11, VK_DOWN, 11, 24}, Case{0, VK_UP, 0, 24}, Case{10, VK_DOWN, 11, 0}}) {
    SetComboSelection(kMainWindow, 月组合框, c.month);
    SetComboSelection(kMainWindow, 日组合框, 24);
    SetFocus(handle(月组合框));
    PressKey(c.key);
    EXPECT_EQ(ComboSelection(kMainWindow, 月组合框), c.monthAfter) << c.month;
    EXPECT_EQ(ComboSelection(kMainWindow, 日组合框), c.dayAfter) << c.month;
  }
}

TEST_F(ProgramWindowTest, ClassBoxesFollowTheAllClassesBox) {
  const UnitId classes[] = {特快选择框, 直特选择框, 动车选择框, 快速选择框, 普快选择框, 临客选择框};
  Click(handle(全部选择框), 6, 8);
  for (UnitId box : classes) EXPECT_FALSE(IsChecked(kMainWindow, box)) << box;
  for (UnitId box : classes) Click(handle(box), 6, 8);
  EXPECT_TRUE(IsChecked(kMainWindow, 全部选择框)) << "all six checked by hand";
  Click(handle(动车选择框), 6, 8);
  EXPECT_FALSE(IsChecked(kMainWindow, 全部选择框));
}

TEST_F(ProgramWindowTest, BannerScrollsPausesUnderThePointerAndOpensTheHomePage) {
  const int start = ControlLeft(kMainWindow, 跑马灯标签);
  ASSERT_TRUE(PumpUntil([&] { return ControlLeft(kMainWindow, 跑马灯标签) <= start - 10; }));
  EXPECT_EQ((start - ControlLeft(kMainWindow, 跑马灯标签)) % 5, 0) << "steps of 5 pixels";
  // Resting on the label pauses it.
  HWND banner = handle(跑马灯标签);
  MoveMouse(banner, 40, 8);
  EXPECT_EQ(TimerInterval(kMainWindow, 时钟1), 0);
  const int paused = ControlLeft(kMainWindow, 跑马灯标签);
  PumpFor(500);
  EXPECT_EQ(ControlLeft(kMainWindow, 跑马灯标签), paused);
  // A click opens the home page and leaves the banner paused.
  Click(banner, 40, 8);
  EXPECT_EQ(opened, std::vector<Text>{HomePageAddress()});
  EXPECT_EQ(TimerInterval(kMainWindow, 时钟1), 0);
  // Over the frame, off the label, it runs again.
  MoveMouse(handle(外形框1), ControlLeft(kMainWindow, 跑马灯标签) + 40, 28);
  EXPECT_EQ(TimerInterval(kMainWindow, 时钟1), 200);
  EXPECT_TRUE(PumpUntil([&] { return ControlLeft(kMainWindow, 跑马灯标签) < paused; }));
}

TEST_F(ProgramWindowTest, TypedStationLettersFetchSuggestionsIntoTheBox) {
  RecordingServer service([](const RecordedRequest&) {
    return RecordingServer::Response(
        200,
        "<complete><option value=\"BJP\">北京</option><option value=\"BXP\">北京西</option>"
        "</complete>");
  });
  _putenv_s("QUENLOR_TICKET_HOST", service.hostPort().c_str());
  RECT box;
  GetClientRect(handle(发站组合框), &box);
  Click(handle(发站组合框), 10, box.bottom / 2);
  TypeKeys("BJ");
  ASSERT_TRUE(PumpUntil([] { return ComboItemCount(kMainWindow, 发站组合框) == 2; }));
  // One letter asks nothing; the second one asks for the names that begin with both,
  // in capitals.
  const std::vector<RecordedRequest> requests = service.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].requestLine.find("inputValue=BJ&"), std::string::npos)
      << requests[0].requestLine;
  EXPECT_EQ(ComboItemText(kMainWindow, 发站组合框, 0), "北京"_gbk);
  EXPECT_EQ(ComboItemText(kMainWindow, 发站组合框, 1), "北京西"_gbk);
  EXPECT_EQ(ComboEditText(kMainWindow, 发站组合框), "bj") << "the typed text was replaced";
  // The names show under the box that is still being typed in; Escape closes them.
  EXPECT_TRUE(
      PumpUntil([&] { return SendMessageW(handle(发站组合框), CB_GETDROPPEDSTATE, 0, 0); }));
  PressKey(VK_ESCAPE);
  EXPECT_TRUE(
      PumpUntil([&] { return !SendMessageW(handle(发站组合框), CB_GETDROPPEDSTATE, 0, 0); }));
  EXPECT_EQ(ComboEditText(kMainWindow, 发站组合框), "bj");
  // Typed again, the names show with the first one highlighted, which Enter picks.
  SendMessageW(GetFocus(), EM_SETSEL, 0, -1);
  TypeKeys("BJ");
  ASSERT_TRUE(
      PumpUntil([&] { return SendMessageW(handle(发站组合框), CB_GETDROPPEDSTATE, 0, 0); }));
  PressKey(VK_RETURN);
  EXPECT_TRUE(
      PumpUntil([&] { return !SendMessageW(handle(发站组合框), CB_GETDROPPEDSTATE, 0, 0); }));
  EXPECT_EQ(ComboEditText(kMainWindow, 发站组合框), "北京"_gbk);
  _putenv_s("QUENLOR_TICKET_HOST", "");
  // The pointer is no longer busy once the answer is in.
  MoveMouse(RuntimeTabPageHandle(kMainWindow, 主选择夹, 1), 560, 60);
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
}

// F5 and Enter held down: the first press queries, the system's repeats press nothing, even
// seconds on by the clock that lets keys query once a second.
TEST_F(ProgramWindowTest, KeysHeldDownQueryOnce) {
  RecordingServer service([](const RecordedRequest&) {
    return RecordingServer::Response(200, ExampleTicketReply().reply);
  });
  _putenv_s("QUENLOR_TICKET_HOST", service.hostPort().c_str());
  std::chrono::steady_clock::time_point clock{std::chrono::hours(1)};
  // Each read of the clock is two seconds on: only the repeats can hold a query back.
  SetKeyQueryClockForTesting([&clock] { return clock += std::chrono::seconds(2); });
  SetComboEditText(kMainWindow, 发站组合框, "北京"_gbk);
  SetComboEditText(kMainWindow, 到站组合框, "上海"_gbk);
  RECT button;
  GetClientRect(handle(查询按钮), &button);
  Click(handle(查询按钮), button.right / 2, button.bottom / 2);
  ASSERT_TRUE(PumpUntil([&] { return service.requests().size() == 1; }));
  const struct {
    const char* what;
    WORD key;
  } held[] = {{"F5", VK_F5}, {"Enter", VK_RETURN}};
  for (const auto& c : held) {
    SCOPED_TRACE(c.what);
    SetFocus(handle(发站组合框));
    const std::size_t before = service.requests().size();
    HoldKey(c.key, 15);
    PumpUntilDrained();
    EXPECT_EQ(service.requests().size(), before + 1);
  }
  SetKeyQueryClockForTesting(nullptr);
  _putenv_s("QUENLOR_TICKET_HOST", "");
}

// A letter held down in a station box against a slow service: the repeats come while the
// request waits, each text replaces the waiting request, and the last request asks for
// what the box holds in the end.
struct HeldLetter {
  int presses = 0;
  int mostWaiting = 0;
  bool released = false;
};
HeldLetter* heldLetter = nullptr;
constexpr int kHeldPresses = 20;

void CALLBACK PressHeldLetter(HWND, UINT, UINT_PTR timer, DWORD) {
  HeldLetter& held = *heldLetter;
  held.mostWaiting = std::max(held.mostWaiting, HttpFetchesWaiting());
  if (held.presses == kHeldPresses) {
    KillTimer(nullptr, timer);
    QueueKeyUp('B');
    held.released = true;
    return;
  }
  ++held.presses;
  QueueKeyDown('B');
}

TEST_F(ProgramWindowTest, ALetterHeldDownKeepsOneRequestWaitingForTheNewestText) {
  const std::string last(kHeldPresses, 'B');
  RecordingServer service([&](const RecordedRequest& request) {
    Sleep(300);
    const bool newest = request.requestLine.find("inputValue=" + last + "&") != std::string::npos;
    return RecordingServer::Response(
        200, newest ? "<complete><option value=\"v\">北京</option></complete>"
                    : "<complete></complete>");
  });
  _putenv_s("QUENLOR_TICKET_HOST", service.hostPort().c_str());
  RECT box;
  GetClientRect(handle(发站组合框), &box);
  Click(handle(发站组合框), 10, box.bottom / 2);
  HeldLetter held;
  heldLetter = &held;
  SetTimer(nullptr, 0, 30, PressHeldLetter);
  EXPECT_TRUE(PumpUntil(
      [&] {
        return held.released && HttpFetchesWaiting() == 0 &&
               ComboItemCount(kMainWindow, 发站组合框) > 0;
      },
      15000));
  heldLetter = nullptr;
  _putenv_s("QUENLOR_TICKET_HOST", "");
  std::string typed = last;
  std::transform(typed.begin(), typed.end(), typed.begin(), [](char c) { return c - 'A' + 'a'; });
  EXPECT_EQ(ComboEditText(kMainWindow, 发站组合框), typed);
  EXPECT_EQ(ComboItemText(kMainWindow, 发站组合框, 0), "北京"_gbk);
  EXPECT_LE(held.mostWaiting, 1);
  const std::vector<RecordedRequest> requests = service.requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_NE(requests.back().requestLine.find("inputValue=" + last + "&"), std::string::npos)
      << requests.back().requestLine;
  EXPECT_LE(requests.size(), static_cast<std::size_t>(kHeldPresses - 1));
}

// The names under a station box close once the focus leaves the box or another page shows,
// and only one box shows names at a time.
TEST_F(ProgramWindowTest, SuggestionsCloseWhenTheFocusLeavesTheBoxOrThePageChanges) {
  RecordingServer service([](const RecordedRequest&) {
    return RecordingServer::Response(
        200,
        "<complete><option value=\"v\">北京</option><option value=\"v\">北京西</option>"
        "</complete>");
  });
  _putenv_s("QUENLOR_TICKET_HOST", service.hostPort().c_str());
  auto open = [this](UnitId box) {
    return SendMessageW(handle(box), CB_GETDROPPEDSTATE, 0, 0) != 0;
  };
  auto clickInto = [this](UnitId box) {
    RECT area;
    GetClientRect(handle(box), &area);
    Click(handle(box), 10, area.bottom / 2);
  };
  auto clickTab = [this](int index) {
    RECT item{};
    SendMessageW(handle(主选择夹), TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
    Click(handle(主选择夹), (item.left + item.right) / 2, (item.top + item.bottom) / 2);
  };
  const struct {
    const char* what;
    std::function<void()> leave;
    bool arrivalOpen;
  } cases[] = {
      {"a click into 到站", [&] { clickInto(到站组合框); }, false},
      {"Tab", [] { PressKey(VK_TAB); }, false},
      {"a click on another page's tab", [&] { clickTab(1); }, false},
      {"Ctrl+Tab", [] { PressKey(VK_TAB, {VK_CONTROL}); }, false},
      {"letters typed into 到站",
       [&] {
         clickInto(到站组合框);
         TypeKeys("SH");
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clickTab(0);
    for (const UnitId box : {发站组合框, 到站组合框}) SetComboEditText(kMainWindow, box, "");
    clickInto(发站组合框);
    TypeKeys("BJ");
    ASSERT_TRUE(PumpUntil([&] { return open(发站组合框); }));
    c.leave();
    if (c.arrivalOpen) {
      EXPECT_TRUE(PumpUntil([&] { return open(到站组合框); }));
    }
    PumpUntilDrained();
    EXPECT_FALSE(open(发站组合框));
    EXPECT_EQ(open(到站组合框), c.arrivalOpen);
    if (open(到站组合框)) PressKey(VK_ESCAPE);
  }
  _putenv_s("QUENLOR_TICKET_HOST", "");
}

// The user closes the window a moment into the wait.
void CALLBACK CloseMainWindow(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  PostMessageW(RuntimeWindowHandle(kMainWindow), WM_CLOSE, 0, 0);
}

TEST_F(ProgramWindowTest, ClosingTheWindowDuringALookupGivesTheWaitUpAtOnce) {
  // The service holds its answer far longer than the test waits for the window to go.
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  int answered = 0;
  RecordingServer service([&](const RecordedRequest&) {
    std::unique_lock lock(mutex);
    released.wait_for(lock, std::chrono::seconds(8), [&] { return release; });
    ++answered;
    return RecordingServer::Response(200, "<complete></complete>");
  });
  _putenv_s("QUENLOR_TICKET_HOST", service.hostPort().c_str());
  HWND hwnd = window;
  RECT box;
  GetClientRect(handle(发站组合框), &box);
  Click(handle(发站组合框), 10, box.bottom / 2);
  SetTimer(nullptr, 0, 500, CloseMainWindow);
  TypeKeys("BJ");  // the second letter's handler waits for the reply
  PumpUntil([&] { return !IsWindow(hwnd); }, 7000);
  int answeredWhenGone = 0;
  {
    std::lock_guard lock(mutex);
    answeredWhenGone = answered;
    release = true;
  }
  released.notify_all();
  _putenv_s("QUENLOR_TICKET_HOST", "");
  EXPECT_FALSE(IsWindow(hwnd)) << "the window was left after its handler returned";
  EXPECT_EQ(RuntimeWindowHandle(kMainWindow), nullptr);
  EXPECT_EQ(service.requests().size(), 1u);
  EXPECT_EQ(answeredWhenGone, 0) << "the wait went on after the window closed";
}

// The control that holds the focus (a combo box for its edit field), 0 for none.
UnitId FocusedControl() {
  for (HWND focus = GetFocus(); focus != nullptr; focus = GetParent(focus)) {
    for (const ControlLayout& control : MainWindowLayout().controls) {
      if (RuntimeControlHandle(kMainWindow, control.id) == focus) return control.id;
    }
  }
  return 0;
}

// Steps that run one after another inside the wait of a request, each from a tick of a
// thread timer that the wait's own loop dispatches: nothing of the test dispatches
// meanwhile. A step may put real input into the queue (QueueKey); the next step runs
// once the thread has taken all of it, so it sees what the wait's loop made of that
// input. A step that returns false runs again at the next tick, for at most five seconds.
struct WaitScript {
  std::vector<std::function<bool()>> steps;
  std::size_t next = 0;
  int ticks = 0;  // of the current step
  bool running = false;
  std::function<void()> atEnd;  // run once, after the last step or the one that gave up
};
WaitScript* script = nullptr;

void CALLBACK RunScriptStep(HWND, UINT, UINT_PTR timer, DWORD) {
  WaitScript& run = *script;
  if (run.running || HIWORD(GetQueueStatus(QS_INPUT)) != 0) return;
  run.running = true;
  if (run.next < run.steps.size()) {
    if (run.steps[run.next]()) {
      ++run.next;
      run.ticks = 0;
    } else if (++run.ticks > 100) {
      ADD_FAILURE() << "step " << run.next << " of the script never came true";
      run.next = run.steps.size();
    }
  }
  if (run.next >= run.steps.size()) {
    KillTimer(nullptr, timer);
    if (run.atEnd) run.atEnd();
    run.atEnd = nullptr;
  }
  run.running = false;
}

// A query overtaken while it waits by a newer one (another arrival, the button clicked
// again inside the wait) is dropped: only the newer answer is shown, on both labels and in
// the list.
TEST_F(ProgramWindowTest, TheNewestQueryWins) {
  std::mutex mutex;
  std::condition_variable changed;
  bool arrived = false, release = false;
  RecordingServer service([&](const RecordedRequest& request) {
    const bool toShanghai =
        request.body.find("arriveStation_ticketLeft=%E4%B8%8A%E6%B5%B7&") != std::string::npos;
    if (toShanghai) {
      std::unique_lock lock(mutex);
      arrived = true;
      changed.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
    }
    const std::string train = toShanghai ? "OLD1" : "NEW1";
    return RecordingServer::Response(
        200, "<html>本次信息更新时间为" + std::string(toShanghai ? "08:00" : "09:00") +
                 "\"<script>parent.mygrid.addRow(1,0," + train +
                 "^x,北京^x,到^x,06:00,18:00,12:00,1,2,3,4,5,6,7,8,9,x);</script></html>");
  });
  _putenv_s("QUENLOR_TICKET_HOST", service.hostPort().c_str());
  SetComboEditText(kMainWindow, 发站组合框, "北京"_gbk);
  SetComboEditText(kMainWindow, 到站组合框, "上海"_gbk);
  SetControlCaption(kMainWindow, 信息标签, "");
  const Text newer = "日期：20130228；北京→广州列车过路车余票信息1条："_gbk;
  RECT button;
  GetClientRect(handle(查询按钮), &button);

  WaitScript run;
  run.steps.push_back([&] {
    std::lock_guard lock(mutex);
    return arrived;
  });
  run.steps.push_back([&] {
    SetComboEditText(kMainWindow, 到站组合框, "广州"_gbk);
    Click(handle(查询按钮), button.right / 2, button.bottom / 2);
    return true;
  });
  run.steps.push_back([&] { return ControlCaption(kMainWindow, 信息标签) == newer; });
  run.atEnd = [&] {
    std::lock_guard lock(mutex);
    release = true;
    changed.notify_all();
  };
  script = &run;
  SetTimer(nullptr, 0, 40, RunScriptStep);
  Click(handle(查询按钮), button.right / 2, button.bottom / 2);
  // The click's handler, the older query, runs inside this dispatch and the newer one inside
  // its wait: once the dispatch is back and the older answer let go, both have ended.
  ASSERT_TRUE(PumpUntil(
      [&] {
        std::lock_guard lock(mutex);
        return release;
      },
      12000));
  run.atEnd = nullptr;
  script = nullptr;
  _putenv_s("QUENLOR_TICKET_HOST", "");

  EXPECT_EQ(service.requests().size(), 2u);
  EXPECT_EQ(ControlCaption(kMainWindow, 信息标签), newer);
  EXPECT_EQ(ControlCaption(kMainWindow, 更新时间标签), "09:00");
  ASSERT_EQ(ListViewRowCount(kMainWindow, 列表框), 1);
  EXPECT_EQ(ListViewCell(kMainWindow, 列表框, 0, 1), "NEW1");
  ASSERT_FALSE(navigations.empty());
  EXPECT_NE(TextFind(navigations.back(), "city=%B9%E3%D6%DD"), -1) << navigations.back();
}

TEST_F(ProgramWindowTest, KeysKeepTheirMeaningWhileAQueryWaits) {
  // The ticket answer is held until the script lets it go; station names come at once.
  std::mutex mutex;
  std::condition_variable changed;
  bool arrived = false, release = false;
  RecordingServer service([&](const RecordedRequest& request) {
    if (request.body.rfind("method=queryststrainall", 0) == 0) {
      return RecordingServer::Response(200,
                                       "<complete><option value=\"v\">T1（北京－长沙）</option>"
                                       "<option value=\"v\">Z1（北京－上海）</option></complete>");
    }
    if (request.requestLine.find("inputValue=BJ&") != std::string::npos) {
      return RecordingServer::Response(
          200,
          "<complete><option value=\"v\">北京</option><option value=\"v\">北京西</option>"
          "</complete>");
    }
    std::unique_lock lock(mutex);
    arrived = true;
    changed.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
    return RecordingServer::Response(200, ExampleTicketReply().reply);
  });
  _putenv_s("QUENLOR_TICKET_HOST", service.hostPort().c_str());
  SetComboEditText(kMainWindow, 发站组合框, "北京"_gbk);
  SetComboEditText(kMainWindow, 到站组合框, "上海"_gbk);
  SetControlCaption(kMainWindow, 信息标签, "");

  WaitScript run;
  run.steps.push_back([&] {
    std::lock_guard lock(mutex);
    return arrived;
  });
  // Each key, and where the focus is afterwards: round the buttons, back through the
  // boxes, the radio group as one stop with the arrows inside it, a train picked from its
  // list, on to the departure box.
  struct Move {
    WORD key;
    bool shift;
    UnitId focus;
  };
  const Move moves[] = {
      {VK_TAB, false, 学生按钮},     {VK_TAB, false, 农民工按钮}, {VK_TAB, true, 学生按钮},
      {VK_TAB, true, 查询按钮},      {VK_TAB, true, 临客选择框},  {VK_TAB, true, 普快选择框},
      {VK_TAB, true, 快速选择框},    {VK_TAB, true, 动车选择框},  {VK_TAB, true, 直特选择框},
      {VK_TAB, true, 特快选择框},    {VK_TAB, true, 全部选择框},  {VK_TAB, true, 全部单选框},
      {VK_RIGHT, false, 始发单选框}, {VK_TAB, true, 车次组合框},  {VK_TAB, false, 始发单选框},
      {VK_TAB, true, 车次组合框},    {VK_TAB, true, 到站组合框},  {VK_TAB, true, 发站组合框},
  };
  // On the train box, F4 opens its list once the train list, fetched inside the wait,
  // is in; Down twice (past 全部车次 and the first train) and Enter pick the second train.
  const std::size_t onTrainBox = 15;
  auto dropped = [this] { return SendMessageW(handle(车次组合框), CB_GETDROPPEDSTATE, 0, 0) != 0; };
  const std::vector<std::function<bool()>> pickTrain = {
      [] { return QueueKey(VK_F4), true; },
      [=] { return dropped() && ComboItemCount(kMainWindow, 车次组合框) == 3; },
      [] { return QueueKey(VK_DOWN), true; },
      [] { return QueueKey(VK_DOWN), true; },
      [] { return QueueKey(VK_RETURN), true; },
      [=] {
        return !dropped() &&
               ComboItemText(kMainWindow, 车次组合框, ComboSelection(kMainWindow, 车次组合框)) ==
                   "Z1（北京－上海）"_gbk;
      },
  };
  std::vector<UnitId> visited, expected;
  for (const Move& move : moves) {
    if (expected.size() == onTrainBox + 1)
      run.steps.insert(run.steps.end(), pickTrain.begin(), pickTrain.end());
    expected.push_back(move.focus);
    run.steps.push_back([&visited, move] {
      visited.push_back(FocusedControl());
      if (move.shift)
        QueueKey(move.key, {VK_SHIFT});
      else
        QueueKey(move.key);
      return true;
    });
  }
  run.steps.push_back([&] {
    visited.push_back(FocusedControl());
    visited.erase(visited.begin());  // where the click left the focus
    return true;
  });
  // Letters typed into the box where the focus is, over its text: the second one starts a
  // lookup inside the wait, whose names fill the box.
  for (WORD key : {WORD(VK_HOME), WORD(VK_END), WORD(VK_DELETE), WORD('B'), WORD('J')}) {
    run.steps.push_back([key] {
      if (key == VK_END)
        QueueKey(VK_END, {VK_SHIFT});
      else
        QueueKey(key);
      return true;
    });
  }
  run.steps.push_back([] { return ComboItemCount(kMainWindow, 发站组合框) == 2; });
  run.atEnd = [&] {
    std::lock_guard lock(mutex);
    release = true;
    changed.notify_all();
  };
  script = &run;
  SetTimer(nullptr, 0, 40, RunScriptStep);

  RECT button;
  GetClientRect(handle(查询按钮), &button);
  Click(handle(查询按钮), button.right / 2, button.bottom / 2);  // returns once the query has
  ASSERT_TRUE(PumpUntil([] { return !ControlCaption(kMainWindow, 信息标签).empty(); }, 12000));
  run.atEnd = nullptr;
  script = nullptr;
  _putenv_s("QUENLOR_TICKET_HOST", "");

  EXPECT_EQ(visited, expected);
  EXPECT_TRUE(IsChecked(kMainWindow, 始发单选框));
  EXPECT_EQ(ComboEditText(kMainWindow, 发站组合框), "bj");
  EXPECT_EQ(ComboItemText(kMainWindow, 发站组合框, 0), "北京"_gbk);
  EXPECT_EQ(ComboItemText(kMainWindow, 发站组合框, 1), "北京西"_gbk);
  // The query sent what the window held when it was pressed, and shows its reply with the
  // stations that the boxes hold now.
  const std::vector<RecordedRequest> requests = service.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_NE(requests[0].body.find("startStation_ticketLeft=%E5%8C%97%E4%BA%AC&"), std::string::npos)
      << requests[0].body;
  EXPECT_NE(requests[0].body.find("&trainCode=&"), std::string::npos) << requests[0].body;
  EXPECT_EQ(requests[1].body.rfind("method=queryststrainall", 0), 0u) << requests[1].body;
  EXPECT_NE(requests[2].requestLine.find("inputValue=BJ&"), std::string::npos);
  // The train picked inside the wait went with the departure typed over afterwards.
  EXPECT_EQ(ComboSelection(kMainWindow, 车次组合框), -1);
  // 28 February, the day shown on 29 February 2012, comes next in 2013.
  EXPECT_EQ(ControlCaption(kMainWindow, 信息标签),
            "日期：20130228；bj→上海列车过路车余票信息3条："_gbk);
  ASSERT_EQ(ListViewRowCount(kMainWindow, 列表框),
            static_cast<int>(ExampleTicketReply().rows.size()));
  EXPECT_EQ(ListViewCell(kMainWindow, 列表框, 0, 1), ExampleTicketReply().rows[0][1]);
}

// A notification reaches the shell as the balloon of the program's icon in the notification
// area; clicking the balloon brings the window forward and tells the program, and the icon
// goes when the program ends.
TEST_F(ProgramWindowTest, NewsIsABalloonOfTheNotificationIcon) {
  struct Call {
    DWORD message;
    NOTIFYICONDATAW data;
  };
  std::vector<Call> calls;
  SetNotifyIconSinkForTesting([&](DWORD message, const NOTIFYICONDATAW& data) {
    calls.push_back({message, data});
    return TRUE;
  });
  static int activations = 0;
  activations = 0;
  SetNotificationActivatedHandler([] { ++activations; });

  NotifyUser(kMainWindow, "有票：Z13 北京→上海 2月1日"_gbk, "硬卧 5　软卧 有"_gbk, "quenlor");
  // A title longer than the balloon's is cut to its 63 characters.
  const Text longTitle(100, 'T');
  NotifyUser(kMainWindow, longTitle, "无座 2"_gbk, "quenlor");
  ASSERT_EQ(calls.size(), 2u);
  const struct {
    DWORD message;
    std::wstring title, text;
  } expected[] = {{NIM_ADD, L"有票：Z13 北京→上海 2月1日", L"硬卧 5　软卧 有"},
                  {NIM_MODIFY, std::wstring(63, L'T'), L"无座 2"}};
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const NOTIFYICONDATAW& data = calls[i].data;
    EXPECT_EQ(calls[i].message, expected[i].message);
    EXPECT_EQ(data.cbSize, sizeof(NOTIFYICONDATAW));
    EXPECT_EQ(data.uFlags & (NIF_INFO | NIF_MESSAGE | NIF_ICON),
              static_cast<UINT>(NIF_INFO | NIF_MESSAGE | NIF_ICON));
    EXPECT_EQ(std::wstring(data.szInfoTitle), expected[i].title);
    EXPECT_EQ(std::wstring(data.szInfo), expected[i].text);
    EXPECT_EQ(data.dwInfoFlags, static_cast<DWORD>(NIIF_INFO));
    EXPECT_EQ(data.uCallbackMessage, kNotifyIconMessage);
    EXPECT_EQ(data.hWnd, NotifyIconWindow());
    EXPECT_NE(data.hIcon, nullptr);
    EXPECT_EQ(data.uID, calls[0].data.uID);
  }

  // The pointer passing over the icon is no activation; a click on the balloon is.
  SendMessageW(NotifyIconWindow(), kNotifyIconMessage, calls[0].data.uID, WM_MOUSEMOVE);
  EXPECT_EQ(activations, 0);
  SendMessageW(NotifyIconWindow(), kNotifyIconMessage, calls[0].data.uID, NIN_BALLOONUSERCLICK);
  EXPECT_EQ(activations, 1);
  EXPECT_TRUE(IsWindowVisible(window));

  RemoveNotifyIcon();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[2].message, static_cast<DWORD>(NIM_DELETE));
  EXPECT_EQ(calls[2].data.uID, calls[0].data.uID);
  EXPECT_EQ(NotifyIconWindow(), nullptr);
  SetNotificationActivatedHandler(nullptr);
  SetNotifyIconSinkForTesting(nullptr);
}

}  // namespace
