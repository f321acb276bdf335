// Watching trains through the program's window under the Win32 runtime, with real input:
// the result list's context menu starts a watch of the row, the page 有票提醒 lists it, its two
// buttons cancel the selected watches or every watch, the user's closing asks first while
// watches run, and a click on the notification's balloon shows the page. The schedule's
// clock stands still, so that no watch asks the service again meanwhile.
#include "support/win32_program_window.h"

#include <commctrl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gui_runtime.h"
#include "platform/notification.h"
#include "platform/text.h"
#include "platform/win32/gui/notify_icon.h"
#include "platform/win32/gui/runtime_handles.h"
#include "support/recording_server.h"
#include "support/ticket_reply_fixtures.h"
#include "watch/watch_runner.h"
#include "window/controls.h"

namespace {

class WatchPageTest : public ProgramWindowTest {
 protected:
  WatchPageTest()
      : service_([](const RecordedRequest&) {
          return RecordingServer::Response(200, ExampleTicketReply().reply);
        }) {}

  void SetUp() override {
    _putenv_s("QUENLOR_TICKET_HOST", service_.hostPort().c_str());
    ProgramWatches() = WatchBoard{};
    SetWatchClockForTesting([] {
      return WatchClockReading{0, LocalDate{2012, 2, 29}, "10:00:00"};
    });
    SetWatchNewsRecorder([](const Text&, const Text&) {});
    ProgramWindowTest::SetUp();
  }
  void TearDown() override {
    ProgramWindowTest::TearDown();
    ProgramWatches() = WatchBoard{};
    SetWatchClockForTesting(nullptr);
    SetWatchNewsRecorder(nullptr);
    SetQuestionAnswerer(nullptr);
    _putenv_s("QUENLOR_TICKET_HOST", "");
  }

  void clickCentre(UnitId control) {
    RECT box;
    GetClientRect(handle(control), &box);
    Click(handle(control), box.right / 2, box.bottom / 2);
  }
  POINT rowPoint(UnitId list, int row) {
    RECT item{};
    item.left = LVIR_BOUNDS;
    SendMessageW(handle(list), LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&item));
    return {item.left + 30, (item.top + item.bottom) / 2};
  }
  void clickRow(UnitId list, int row) {
    const POINT at = rowPoint(list, row);
    Click(handle(list), at.x, at.y);
  }
  // The query of 北京 to 上海, with a real click on 查询; false when its rows did not come.
  bool query() {
    SetComboEditText(kMainWindow, 发站组合框, "北京"_gbk);
    SetComboEditText(kMainWindow, 到站组合框, "上海"_gbk);
    clickCentre(查询按钮);
    return PumpUntil([] {
      return ListViewRowCount(kMainWindow, 列表框) ==
             static_cast<int>(ExampleTicketReply().rows.size());
    });
  }
  // Selects the result row `row` with a click, opens the list's menu on it with a real right
  // click and picks its first item, 有票时提醒我; the menu's captions (UTF-8).
  std::vector<std::string> watchRow(int row) {
    clickRow(列表框, row);
    const POINT at = rowPoint(列表框, row);
    return PickFromNextMenu([&] { Click(handle(列表框), at.x, at.y, /*right=*/true); }, 0);
  }
  void showWatchPage() {
    RECT item{};
    SendMessageW(handle(主选择夹), TCM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&item));
    Click(handle(主选择夹), (item.left + item.right) / 2, (item.top + item.bottom) / 2);
  }
  // The trains on the page, as the program keeps them and as its list view shows them.
  std::vector<Text> watchedTrains() {
    std::vector<Text> trains;
    for (int row = 0; row < ListViewRowCount(kMainWindow, 提醒列表框); ++row)
      trains.push_back(ListViewCell(kMainWindow, 提醒列表框, row, 0));
    EXPECT_EQ(SendMessageW(handle(提醒列表框), LVM_GETITEMCOUNT, 0, 0),
              static_cast<LRESULT>(trains.size()));
    return trains;
  }

  void watchFirstRow() { watchRow(0); }
  void closeAsTheUserDoes() {
    PressKey(VK_F4, {VK_MENU});
    PumpUntilDrained();
  }
  bool windowShown() {
    return RuntimeWindowHandle(kMainWindow) != nullptr && IsWindowVisible(window);
  }
  bool windowGone() { return RuntimeWindowHandle(kMainWindow) == nullptr; }

  RecordingServer service_;
};

TEST_F(WatchPageTest, TheMenuWatchesARowAndThePageButtonsCancelTheWatches) {
  ASSERT_TRUE(query());
  EXPECT_EQ(watchRow(0), (std::vector<std::string>{"有票时提醒我", "复制\tCtrl+C", "全选\tCtrl+A",
                                                   "查看这几天"}));
  EXPECT_EQ(ControlCaption(kMainWindow, 信息标签), "提示：开始提醒T1次列车，有票时通知您。"_gbk);
  ASSERT_EQ(watchedTrains(), std::vector<Text>{"T1"});
  EXPECT_EQ(ListViewCell(kMainWindow, 提醒列表框, 0, 1), "2月28日"_gbk);
  EXPECT_EQ(ListViewCell(kMainWindow, 提醒列表框, 0, 2), "北京→上海"_gbk);
  EXPECT_EQ(ListViewCell(kMainWindow, 提醒列表框, 0, 4), "等待"_gbk);
  // The menu's keys pick as well: the menu key, then Down and Enter.
  clickRow(列表框, 1);
  PickFromNextMenu([&] { PressKey(VK_APPS); }, 0);
  ASSERT_EQ(watchedTrains(), (std::vector<Text>{"T1", "D3"}));

  showWatchPage();
  EXPECT_EQ(TabbedPage(kMainWindow, 主选择夹), 4);
  // 取消提醒 takes off the selected watch only, and nothing when none is selected.
  clickRow(提醒列表框, 0);
  clickCentre(取消提醒按钮);
  EXPECT_EQ(watchedTrains(), std::vector<Text>{"D3"});
  EXPECT_TRUE(ListViewSelectedRows(kMainWindow, 提醒列表框).empty());
  clickCentre(取消提醒按钮);
  EXPECT_EQ(watchedTrains(), std::vector<Text>{"D3"});
  clickCentre(全部取消按钮);
  EXPECT_TRUE(watchedTrains().empty());
  EXPECT_EQ(RunningWatches(ProgramWatches()), 0u);
}

// Every selected row is tried: one already watched keeps no other from being watched, and a
// train that has left on the travel day, today, is refused; the line names the refused ones.
TEST_F(WatchPageTest, EverySelectedRowIsTriedAndTheRefusedOnesAreNamed) {
  Text time = "06:00:00";
  // The travel day shown, 28 February, is 2013's: the watches' clock stands on that day.
  SetWatchClockForTesting([&] { return WatchClockReading{0, LocalDate{2013, 2, 28}, time}; });
  const auto informationLine = [] {
    const Text whole = ControlToolTip(kMainWindow, 信息标签);
    return whole.empty() ? ControlCaption(kMainWindow, 信息标签) : whole;
  };
  const auto watchEveryRow = [&] {
    clickRow(列表框, 0);
    PressKey('A', {VK_CONTROL});
    PickFromNextMenu([&] { PressKey(VK_APPS); }, 0);
  };
  ASSERT_TRUE(query());
  watchRow(0);
  ASSERT_EQ(watchedTrains(), std::vector<Text>{"T1"});
  watchEveryRow();
  EXPECT_EQ(informationLine(), "提示：开始提醒D3次列车，有票时通知您。已在提醒T1次列车。"_gbk);
  EXPECT_EQ(watchedTrains(), (std::vector<Text>{"T1", "D3"}));

  // At noon D3 (07:00) has left, T1 (17:00) has not.
  time = "12:00:00";
  ProgramWatches() = WatchBoard{};
  watchEveryRow();
  EXPECT_EQ(informationLine(), "提示：开始提醒T1次列车，有票时通知您。D3次列车今天已开出。"_gbk);
  EXPECT_EQ(watchedTrains(), std::vector<Text>{"T1"});
}

// The balloon of a watch's news, clicked, brings the window forward on the watch page.
TEST_F(WatchPageTest, AClickOnTheBalloonShowsTheWatchPage) {
  SetNotifyIconSinkForTesting([](DWORD, const NOTIFYICONDATAW&) { return TRUE; });
  NotifyUser(kMainWindow, "有票：T1 北京→上海 2月28日"_gbk, "硬卧 3"_gbk, "quenlor");
  ASSERT_NE(NotifyIconWindow(), nullptr);
  EXPECT_EQ(TabbedPage(kMainWindow, 主选择夹), 1);
  SendMessageW(NotifyIconWindow(), kNotifyIconMessage, 1, NIN_BALLOONUSERCLICK);
  PumpUntilDrained();
  EXPECT_EQ(TabbedPage(kMainWindow, 主选择夹), 4);
  EXPECT_TRUE(IsWindowVisible(handle(提醒列表框)));
  RemoveNotifyIcon();
  SetNotifyIconSinkForTesting(nullptr);
}

// The program's icon in the notification area: its right-click menu brings the window forward
// on the watch page or cancels every watch, and the icon goes with the last watch.
TEST_F(WatchPageTest, TheIconsMenuShowsTheWindowOrCancelsEveryWatchAndTheIconGoesWithTheLast) {
  std::vector<DWORD> shell;
  SetNotifyIconSinkForTesting([&](DWORD message, const NOTIFYICONDATAW&) {
    shell.push_back(message);
    return TRUE;
  });
  ASSERT_TRUE(query());
  watchRow(0);
  ASSERT_EQ(RunningWatches(ProgramWatches()), 1u);
  NotifyUser(kMainWindow, "有票：T1 北京→上海 2月28日"_gbk, "硬卧 3"_gbk, "quenlor");
  ASSERT_EQ(shell, std::vector<DWORD>{NIM_ADD});
  // The shell tells the icon's window of the right click as it tells it of a balloon's.
  const auto rightClick = [] {
    SendMessageW(NotifyIconWindow(), kNotifyIconMessage, 1, WM_RBUTTONUP);
  };
  EXPECT_EQ(PickFromNextMenu(rightClick, 0), (std::vector<std::string>{"显示窗口", "全部取消"}));
  EXPECT_EQ(TabbedPage(kMainWindow, 主选择夹), 4);
  EXPECT_EQ(RunningWatches(ProgramWatches()), 1u);
  EXPECT_EQ(shell.size(), 1u) << "the icon went while a watch runs";

  PickFromNextMenu(rightClick, 1);
  EXPECT_EQ(RunningWatches(ProgramWatches()), 0u);
  EXPECT_TRUE(watchedTrains().empty());
  ASSERT_EQ(shell.size(), 2u);
  EXPECT_EQ(shell.back(), static_cast<DWORD>(NIM_DELETE));
  RemoveNotifyIcon();
  SetNotifyIconSinkForTesting(nullptr);
}

// The closing cases every runtime shares (support/watch_close_cases.h), driven with real
// input: Alt+F4, which the combo box that holds the focus as the window opens takes as well.
// They are those of a desktop without a notification area (the background's question is
// tested in win32_background_test).
class WatchCloseCases : public WatchPageTest {
 protected:
  void SetUp() override {
    SetNotifyIconAreaForTesting(false);
    WatchPageTest::SetUp();
  }
  void TearDown() override {
    WatchPageTest::TearDown();
    SetNotifyIconAreaForTesting(std::nullopt);
  }
};

}  // namespace

#include "support/watch_close_cases.h"
