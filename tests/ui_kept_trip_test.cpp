// What the window keeps of the trip between runs, through the real window: the watches kept
// by the last run on the page 有票提醒 (a kept file that cannot be taken said in the
// information line and left alone), the form of the last run with its day (today once that
// has passed), the swap button, and the stations used last in an empty station box's list.
#include <gtest/gtest.h>

#include <QTableView>
#include <QTest>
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
#include "support/main_window_fixture.h"
#include "support/recording_server.h"
#include "support/watch_fixtures.h"
#include "watch/watch_runner.h"
#include "window/controls.h"

namespace {

const char kTicketPath[] = "/TrainQuery/iframeLeftTicketByStation.jsp";

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class KeptTripTest : public MainWindowTest {
 protected:
  KeptTripTest()
      : server_([](const RecordedRequest& request) {
          if (request.requestLine.find(kTicketPath) == std::string::npos)
            return RecordingServer::Response(200, "");
          return RecordingServer::Response(
              200,
              "<div title=\"本次信息更新时间为12:00\"></div><script>\nparent.mygrid.addRow(1,1,"
              "T1^x^0,广州^gz,深圳^sz,17:00,09:00,16:00,--,--,0,--,--,--,--,--,c,20100517);\n"
              "</script>");
        }) {}

  void SetUp() override {
    setenv("QUENLOR_TICKET_HOST", server_.hostPort().c_str(), 1);
    setenv("QUENLOR_WEATHER_HOST", server_.hostPort().c_str(), 1);
    ProgramWatches() = WatchBoard{};
    SetWatchClockForTesting([this] { return WatchClockReading{0, Today(), "10:00:00"}; });
    MainWindowTest::SetUp();
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    ProgramWatches() = WatchBoard{};
    SetWatchClockForTesting(nullptr);
    unsetenv("QUENLOR_TICKET_HOST");
    unsetenv("QUENLOR_WEATHER_HOST");
  }
  // The files the last run left, written before the window is made.
  bool LoadWindow() override {
    if (!watchesFile.empty()) Spill(KeptFilePath(kWatchesFileName), watchesFile);
    if (form) {
      EXPECT_TRUE(WriteFormFile(KeptFilePath(kFormFileName), *form));
    }
    return MainWindowTest::LoadWindow();
  }
  static void Spill(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  std::vector<Text> items(UnitId combo) const {
    std::vector<Text> texts;
    for (int i = 0; i < ComboItemCount(kMainWindow, combo); ++i)
      texts.push_back(ComboItemText(kMainWindow, combo, i));
    return texts;
  }

  std::string watchesFile;
  std::optional<KeptForm> form;
  RecordingServer server_;
};

// A board of the watches of the last run: one of a day now past, two to come.
std::string LastRunsWatches() {
  WatchBoard board;
  const LocalDate then{2010, 5, 1};
  for (const char* day : {"10", "17", "20"}) {
    TicketQueryForm asked = WatchedForm("05", day);
    asked.year = 2010;
    WatchedTrain watch = NewWatch(
        asked, WatchedRow(day[0] == '1' && day[1] == '0' ? "K10" : "T1", {"0", "--", "无"}), then,
        0, 300, 0.5);
    SetWatchWish(watch, {{false, false, true}, 3});
    EXPECT_FALSE(AddWatch(board, std::move(watch)));
  }
  return WatchesText(board);
}

class KeptWatchesTest : public KeptTripTest {
 protected:
  KeptWatchesTest() { watchesFile = LastRunsWatches(); }
};

TEST_F(KeptWatchesTest, TheWatchesOfTheLastRunComeBackWithoutThoseWhoseDayIsOver) {
  ASSERT_EQ(ListViewRowCount(kMainWindow, 提醒列表框), 2);
  EXPECT_EQ(ListViewCell(kMainWindow, 提醒列表框, 0, 1), "5月17日"_gbk);
  EXPECT_EQ(ListViewCell(kMainWindow, 提醒列表框, 1, 1), "5月20日"_gbk);
  for (int row = 0; row < 2; ++row) {
    EXPECT_EQ(ListViewCell(kMainWindow, 提醒列表框, row, 0), "T1");
    EXPECT_EQ(ListViewCell(kMainWindow, 提醒列表框, row, 4), "未查询"_gbk);
  }
  EXPECT_EQ(ProgramWatches().watches[1].wish.least, 3);
  // Nothing was said, and the file stays as it was until the user changes a watch.
  EXPECT_EQ(ControlCaption(kMainWindow, 信息标签), Text());
  EXPECT_EQ(Slurp(KeptFilePath(kWatchesFileName)), watchesFile);
  // The class boxes show the watch picked in the list (on the schedule's next tick); a click
  // changes what it waits for, and the file follows.
  showPage(4);
  EXPECT_FALSE(IsChecked(kMainWindow, 提醒硬卧选择框));
  SetTimerInterval(kMainWindow, 提醒时钟, 20);
  QTableView* list = widgetAs<QTableView>(提醒列表框);
  ASSERT_NE(list, nullptr);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualRect(list->model()->index(1, 0)).center());
  ASSERT_TRUE(waitUntil([] { return IsChecked(kMainWindow, 提醒硬卧选择框); }));
  EXPECT_FALSE(IsChecked(kMainWindow, 提醒硬座选择框));
  EXPECT_EQ(ComboSelection(kMainWindow, 张数组合框), 2);
  click(提醒硬座选择框);
  pickItem(张数组合框, 5);
  const WatchWish wish = ProgramWatches().watches[1].wish;
  EXPECT_EQ(wish.classes, (std::array<bool, kWatchedClassCount>{true, false, true}));
  EXPECT_EQ(wish.least, 6);
  const KeptWatches kept = ReadWatchesFile(KeptFilePath(kWatchesFileName));
  ASSERT_EQ(kept.watches.size(), 2u);
  EXPECT_EQ(kept.watches[1].wish.classes, wish.classes);
  EXPECT_EQ(kept.watches[1].wish.least, 6);
  EXPECT_EQ(kept.watches[0].wish.least, 3) << "the watch not picked changed too";
}

class DamagedWatchesTest : public KeptTripTest {
 protected:
  DamagedWatchesTest() { watchesFile = LastRunsWatches().substr(0, 60); }
};

TEST_F(DamagedWatchesTest, ADamagedFileIsSaidAndLeftAloneUntilTheUserWatches) {
  EXPECT_EQ(ListViewRowCount(kMainWindow, 提醒列表框), 0);
  const Text line = ControlToolTip(kMainWindow, 信息标签);
  EXPECT_NE(line.find("damaged; no watches are restored"), Text::npos) << line;
  EXPECT_EQ(ControlCaption(kMainWindow, 信息标签).rfind("保存的记录有误"_gbk, 0), 0u);
  EXPECT_EQ(Slurp(KeptFilePath(kWatchesFileName)), watchesFile);
  // A query and its answer change no watch: the file stays. A watch started does.
  SetComboEditText(kMainWindow, 发站组合框, "广州"_gbk);
  SetComboEditText(kMainWindow, 到站组合框, "深圳"_gbk);
  click(查询按钮);
  ASSERT_TRUE(waitUntil([] { return ListViewRowCount(kMainWindow, 列表框) == 1; }));
  EXPECT_EQ(Slurp(KeptFilePath(kWatchesFileName)), watchesFile);
  ASSERT_FALSE(StartWatch(WatchedForm(), WatchedRow("T1", {"0"})));
  EXPECT_EQ(ReadWatchesFile(KeptFilePath(kWatchesFileName)).watches.size(), 1u);
}

class KeptFormTest : public KeptTripTest {
 protected:
  KeptFormTest() {
    KeptForm kept;
    kept.form.year = 2010;
    kept.form.month = "06";
    kept.form.day = "03";
    kept.form.departure = "北京西"_gbk;
    kept.form.arrival = "武昌"_gbk;
    kept.form.stopKinds = {false, true, false, false, false};
    kept.form.classes = {false, false, true, true, false, false, false};
    kept.recentStations = {"武昌"_gbk, "北京西"_gbk, "郑州"_gbk};
    form = kept;
  }
};

TEST_F(KeptFormTest, TheFormOfTheLastRunComesBack) {
  EXPECT_EQ(ComboSelection(kMainWindow, 月组合框), 5);
  EXPECT_EQ(ComboSelection(kMainWindow, 日组合框), 2);
  EXPECT_EQ(ComboEditText(kMainWindow, 发站组合框), "北京西"_gbk);
  EXPECT_EQ(ComboEditText(kMainWindow, 到站组合框), "武昌"_gbk);
  EXPECT_TRUE(IsChecked(kMainWindow, 始发单选框));
  EXPECT_FALSE(IsChecked(kMainWindow, 全部单选框));
  const UnitId boxes[] = {全部选择框, 特快选择框, 直特选择框, 动车选择框,
                          快速选择框, 普快选择框, 临客选择框};
  for (std::size_t i = 0; i < std::size(boxes); ++i)
    EXPECT_EQ(IsChecked(kMainWindow, boxes[i]), form->form.classes[i]) << i;
}

TEST_F(KeptFormTest, TheSwapButtonSwapsTheStations) {
  click(交换站按钮);
  EXPECT_EQ(ComboEditText(kMainWindow, 发站组合框), "武昌"_gbk);
  EXPECT_EQ(ComboEditText(kMainWindow, 到站组合框), "北京西"_gbk);
  EXPECT_EQ(ControlToolTip(kMainWindow, 交换站按钮), "交换发站和到站"_gbk);
  // From the keyboard too: it is the stop after 发站.
  pressKey(发站组合框, Qt::Key_Tab);
  EXPECT_EQ(focusedControl(), 交换站按钮);
  key(Qt::Key_Space);
  EXPECT_EQ(ComboEditText(kMainWindow, 发站组合框), "北京西"_gbk);
  EXPECT_EQ(ComboEditText(kMainWindow, 到站组合框), "武昌"_gbk);
}

TEST_F(KeptFormTest, AnEmptyStationBoxOffersTheStationsUsedLastNewestFirst) {
  SetComboEditText(kMainWindow, 到站组合框, Text());
  openDropDown(到站组合框);
  EXPECT_EQ(items(到站组合框), (std::vector<Text>{"武昌"_gbk, "北京西"_gbk, "郑州"_gbk}));
  // A pick from it is the station.
  key(Qt::Key_Down);
  key(Qt::Key_Return);
  EXPECT_EQ(ComboEditText(kMainWindow, 到站组合框), "北京西"_gbk);
  // An answered query's stations come first, and the form is kept at once.
  SetComboEditText(kMainWindow, 发站组合框, "广州"_gbk);
  SetComboEditText(kMainWindow, 到站组合框, "深圳"_gbk);
  click(查询按钮);
  ASSERT_TRUE(waitUntil([] { return ListViewRowCount(kMainWindow, 列表框) == 1; }));
  const ReadForm kept = ReadFormFile(KeptFilePath(kFormFileName));
  ASSERT_TRUE(kept.kept);
  EXPECT_EQ(kept.kept->form.departure, "广州"_gbk);
  EXPECT_EQ(kept.kept->form.arrival, "深圳"_gbk);
  EXPECT_EQ(kept.kept->recentStations,
            (std::vector<Text>{"广州"_gbk, "深圳"_gbk, "武昌"_gbk, "北京西"_gbk, "郑州"_gbk}));
  SetComboEditText(kMainWindow, 发站组合框, Text());
  openDropDown(发站组合框);
  EXPECT_EQ(items(发站组合框).front(), "广州"_gbk);
}

TEST_F(KeptFormTest, AQueryOfTheKeysKeepsItsFormAtOnce) {
  SetComboEditText(kMainWindow, 到站组合框, "深圳"_gbk);
  pressKey(到站组合框, Qt::Key_Return);
  ASSERT_TRUE(waitUntil([] { return ListViewRowCount(kMainWindow, 列表框) == 1; }));
  const ReadForm kept = ReadFormFile(KeptFilePath(kFormFileName));
  ASSERT_TRUE(kept.kept);
  EXPECT_EQ(kept.kept->form.arrival, "深圳"_gbk);
  EXPECT_EQ(kept.kept->form.month, "06");
  EXPECT_EQ(kept.kept->form.stopKinds, form->form.stopKinds);
  EXPECT_EQ(kept.kept->recentStations.front(), "北京西"_gbk);
}

// A form kept for a day that has passed comes back for today.
class PastFormTest : public KeptFormTest {
 protected:
  PastFormTest() {
    form->form.month = "05";
    form->form.day = "02";
  }
};

TEST_F(PastFormTest, AKeptDayThatHasPassedIsToday) {
  EXPECT_EQ(ComboSelection(kMainWindow, 月组合框), 4);
  EXPECT_EQ(ComboSelection(kMainWindow, 日组合框), 16);
  EXPECT_EQ(ComboEditText(kMainWindow, 发站组合框), "北京西"_gbk);
}

}  // namespace
