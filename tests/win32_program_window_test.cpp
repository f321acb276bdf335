// The program's own window under the Win32 runtime: the real layout with the real
// wiring, so that the program's handlers answer real input as they do over Qt: the
// start-up state, the travel date, the class boxes, the banner and the station-name
// suggestions fetched from a loopback service.
#include "support/win32_program_window.h"

#include <commctrl.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/gui_runtime.h"
#include "platform/local_clock.h"
#include "platform/settings.h"
#include "platform/text.h"
#include "platform/win32/gui/runtime_handles.h"
#include "support/recording_server.h"
#include "window/controls.h"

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
  _putenv_s("QUENLOR_TICKET_HOST", "");
  // One letter asks nothing; the second one asks for the names that begin with both,
  // in capitals.
  const std::vector<RecordedRequest> requests = service.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].requestLine.find("inputValue=BJ&"), std::string::npos)
      << requests[0].requestLine;
  EXPECT_EQ(ComboItemText(kMainWindow, 发站组合框, 0), "北京"_gbk);
  EXPECT_EQ(ComboItemText(kMainWindow, 发站组合框, 1), "北京西"_gbk);
  EXPECT_EQ(ComboEditText(kMainWindow, 发站组合框), "bj") << "the typed text was replaced";
  // The pointer is no longer busy once the answer is in.
  MoveMouse(RuntimeTabPageHandle(kMainWindow, 主选择夹, 1), 560, 60);
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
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

}  // namespace
