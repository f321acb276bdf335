// What the window keeps of the trip between runs, through the program's window under the
// Win32 runtime with real input: the form and the watches of the last run come back (a day
// that has passed as today, a watch whose day is over left out), the class boxes change what
// the picked watch waits for, the swap button, the stations used last in an empty station
// box's list, and a damaged watches file said in the window and left alone.
#include "support/win32_program_window.h"

#include <commctrl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "keep/form_file.h"
#include "keep/watch_file.h"
#include "platform/gui_runtime.h"
#include "platform/kept_file.h"
#include "support/watch_fixtures.h"
#include "watch/watch_runner.h"
#include "window/controls.h"

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Spill(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The watches of the last run: one of a day now over (the window's today is 29 February
// 2012), two to come, each waiting for three 硬卧.
std::string LastRunsWatches() {
  WatchBoard board;
  for (const char* day : {"28", "29", "20"}) {
    TicketQueryForm asked = WatchedForm(day[0] == '2' && day[1] == '0' ? "03" : "02", day);
    asked.year = 2012;
    WatchedTrain watch =
        NewWatch(asked, WatchedRow("T1", {"0", "--", "无"}), {2012, 2, 1}, 0, 300, 0.5);
    SetWatchWish(watch, {{false, false, true}, 3});
    EXPECT_FALSE(AddWatch(board, std::move(watch)));
  }
  return WatchesText(board);
}

class KeptTripTest : public ProgramWindowTest {
 protected:
  void SetUp() override {
    ProgramWatches() = WatchBoard{};
    SetWatchClockForTesting([] {
      return WatchClockReading{0, LocalDate{2012, 2, 29}, "10:00:00"};
    });
    if (!watchesFile.empty()) Spill(KeptFilePath(kWatchesFileName), watchesFile);
    if (form) {
      ASSERT_TRUE(WriteFormFile(KeptFilePath(kFormFileName), *form));
    }
    ProgramWindowTest::SetUp();
  }
  void TearDown() override {
    ProgramWindowTest::TearDown();
    ProgramWatches() = WatchBoard{};
    SetWatchClockForTesting(nullptr);
  }
  void clickCentre(UnitId control) {
    RECT box;
    GetClientRect(handle(control), &box);
    Click(handle(control), box.right / 2, box.bottom / 2);
  }
  void showWatchPage() {
    RECT item{};
    SendMessageW(handle(主选择夹), TCM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&item));
    Click(handle(主选择夹), (item.left + item.right) / 2, (item.top + item.bottom) / 2);
  }
  void clickRow(UnitId list, int row) {
    RECT item{};
    item.left = LVIR_BOUNDS;
    SendMessageW(handle(list), LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&item));
    Click(handle(list), item.left + 30, (item.top + item.bottom) / 2);
  }

  std::string watchesFile;
  std::optional<KeptForm> form;
};

class LastRunTest : public KeptTripTest {
 protected:
  LastRunTest() {
    watchesFile = LastRunsWatches();
    KeptForm kept;
    kept.form.year = 2012;
    kept.form.month = "02";
    kept.form.day = "10";  // over by now: today comes instead
    kept.form.departure = "北京西"_gbk;
    kept.form.arrival = "武昌"_gbk;
    kept.form.stopKinds = {false, false, true, false, false};
    kept.form.classes = {false, true, false, false, false, false, false};
    kept.recentStations = {"武昌"_gbk, "北京西"_gbk, "郑州"_gbk};
    form = kept;
  }
};

TEST_F(LastRunTest, TheFormAndTheWatchesComeBackAndTheClassBoxesChangeAWatch) {
  EXPECT_EQ(ComboSelection(kMainWindow, 月组合框), 1);
  // February has 28 days in the day box: the 29th shows as the 28th.
  EXPECT_EQ(ComboSelection(kMainWindow, 日组合框), 27);
  EXPECT_EQ(ComboEditText(kMainWindow, 发站组合框), "北京西"_gbk);
  EXPECT_EQ(ComboEditText(kMainWindow, 到站组合框), "武昌"_gbk);
  EXPECT_TRUE(IsChecked(kMainWindow, 终到单选框));
  EXPECT_FALSE(IsChecked(kMainWindow, 全部单选框));
  EXPECT_TRUE(IsChecked(kMainWindow, 特快选择框));
  EXPECT_FALSE(IsChecked(kMainWindow, 直特选择框));
  ASSERT_EQ(ListViewRowCount(kMainWindow, 提醒列表框), 2);
  EXPECT_EQ(ListViewCell(kMainWindow, 提醒列表框, 0, 1), "2月29日"_gbk);
  EXPECT_EQ(ListViewCell(kMainWindow, 提醒列表框, 1, 1), "3月20日"_gbk);
  EXPECT_EQ(ListViewCell(kMainWindow, 提醒列表框, 0, 4), "未查询"_gbk);
  EXPECT_EQ(Slurp(KeptFilePath(kWatchesFileName)), watchesFile);

  // The picked watch's classes and count show in the boxes, and a click changes them.
  showWatchPage();
  SetTimerInterval(kMainWindow, 提醒时钟, 20);
  clickRow(提醒列表框, 1);
  ASSERT_TRUE(PumpUntil([] { return IsChecked(kMainWindow, 提醒硬卧选择框); }));
  EXPECT_EQ(ComboSelection(kMainWindow, 张数组合框), 2);
  clickCentre(提醒无座选择框);
  ASSERT_TRUE(PumpUntil([] { return ProgramWatches().watches[1].wish.classes[7]; }));
  EXPECT_FALSE(ProgramWatches().watches[0].wish.classes[7]);
  const KeptWatches kept = ReadWatchesFile(KeptFilePath(kWatchesFileName));
  ASSERT_EQ(kept.watches.size(), 2u);
  EXPECT_TRUE(kept.watches[1].wish.classes[7]);
  EXPECT_TRUE(kept.watches[1].wish.classes[2]);
  EXPECT_EQ(kept.watches[1].wish.least, 3);
}

TEST_F(LastRunTest, TheSwapButtonAndTheStationsUsedLast) {
  clickCentre(交换站按钮);
  EXPECT_EQ(ComboEditText(kMainWindow, 发站组合框), "武昌"_gbk);
  EXPECT_EQ(ComboEditText(kMainWindow, 到站组合框), "北京西"_gbk);
  EXPECT_EQ(ControlToolTip(kMainWindow, 交换站按钮), "交换发站和到站"_gbk);
  // Tab from 发站 stops at the button; the space bar swaps back.
  SetFocus(handle(发站组合框));
  PressKey(VK_TAB);
  PumpUntilDrained();
  EXPECT_EQ(GetFocus(), handle(交换站按钮));
  PressKey(VK_SPACE);
  PumpUntilDrained();
  EXPECT_EQ(ComboEditText(kMainWindow, 发站组合框), "北京西"_gbk);
  // An empty box's list offers the stations used last, newest first.
  SetComboEditText(kMainWindow, 到站组合框, Text());
  pickItem(到站组合框, 2);
  EXPECT_EQ(ComboItemCount(kMainWindow, 到站组合框), 3);
  EXPECT_EQ(ComboItemText(kMainWindow, 到站组合框, 0), "武昌"_gbk);
  EXPECT_EQ(ComboEditText(kMainWindow, 到站组合框), "郑州"_gbk);
}

class DamagedWatchesTest : public KeptTripTest {
 protected:
  DamagedWatchesTest() { watchesFile = LastRunsWatches().substr(0, 60); }
};

TEST_F(DamagedWatchesTest, ADamagedFileIsSaidInTheWindowAndLeftAlone) {
  EXPECT_EQ(ListViewRowCount(kMainWindow, 提醒列表框), 0);
  EXPECT_EQ(ControlCaption(kMainWindow, 信息标签).rfind("保存的记录有误"_gbk, 0), 0u);
  EXPECT_NE(ControlToolTip(kMainWindow, 信息标签).find("no watches are restored"), Text::npos);
  EXPECT_EQ(Slurp(KeptFilePath(kWatchesFileName)), watchesFile);
}

}  // namespace
