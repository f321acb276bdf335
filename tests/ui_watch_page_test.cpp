// Watching trains through the real window: the result list's menu item starts a watch of
// the rows picked with the form of the answer shown, the page 有票提醒 lists the watches and
// what their answers said, its two buttons cancel them, and closing the window while
// watches run asks first. The schedule's clock is the test's own.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMessageBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/watch_page.h"
#include "platform/gui_runtime.h"
#include "support/main_window_fixture.h"
#include "support/recording_server.h"
#include "support/runtime_widgets.h"
#include "watch/watch_runner.h"
#include "window/controls.h"
#include "window/layout.h"

namespace {

const char kTicketPath[] = "/TrainQuery/iframeLeftTicketByStation.jsp";

// The train a request's form asks for ("" for every train).
std::string TrainOf(const std::string& body) {
  const std::string marker = "&trainCode=";
  const std::size_t at = body.find(marker);
  if (at == std::string::npos) return "?";
  const std::size_t from = at + marker.size();
  return body.substr(from, body.find('&', from) - from);
}

class WatchPageTest : public MainWindowTest {
 protected:
  WatchPageTest() : server_([this](const RecordedRequest& request) { return answer(request); }) {}

  void SetUp() override {
    setenv("QUENLOR_TICKET_HOST", server_.hostPort().c_str(), 1);
    setenv("QUENLOR_WEATHER_HOST", server_.hostPort().c_str(), 1);
    ProgramWatches() = WatchBoard{};
    SetWatchClockForTesting([this] { return WatchClockReading{now_, Today(), "10:00:00"}; });
    SetWatchJitterForTesting([] { return 0.5; });
    SetWatchNewsRecorder(
        [this](const Text& summary, const Text& body) { told_.push_back(summary + "|" + body); });
    MainWindowTest::SetUp();
    // The schedule's steps come quickly; the clock decides what is due.
    SetTimerInterval(kMainWindow, 提醒时钟, 20);
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    ProgramWatches() = WatchBoard{};
    SetWatchClockForTesting(nullptr);
    SetWatchJitterForTesting(nullptr);
    SetWatchNewsRecorder(nullptr);
    SetQuestionAnswerer(nullptr);
    unsetenv("QUENLOR_TICKET_HOST");
    unsetenv("QUENLOR_WEATHER_HOST");
  }

  // Every train of `trains_` with its 硬卧 count; a watch's request gets only its train.
  std::string answer(const RecordedRequest& request) {
    if (request.requestLine.find(kTicketPath) == std::string::npos)
      return RecordingServer::Response(200, "");
    std::lock_guard<std::mutex> lock(mutex_);
    if (failing_) return RecordingServer::Response(503, "");
    const std::string only = TrainOf(request.body);
    std::string page = "<div title=\"本次信息更新时间为12:00\"></div><script>\n";
    int id = 0;
    for (const auto& [train, sleeper] : trains_) {
      ++id;
      if (!only.empty() && only != train) continue;
      const auto departure = departures_.find(train);
      page += "parent.mygrid.addRow(" + std::to_string(id) + ",1," + train +
              "^x^0,北京^bj,上海^sh," +
              (departure == departures_.end() ? "17:00" : departure->second) +
              ",09:00,16:00,--,--," + sleeper + ",--,--,--,--,--,code,20100517);\n";
    }
    return RecordingServer::Response(200, page + "</script>");
  }

  // The bodies of the ticket requests for `train` ("" for the user's queries).
  std::vector<std::string> bodiesFor(const std::string& train) const {
    std::vector<std::string> bodies;
    for (const RecordedRequest& request : server_.requests())
      if (request.requestLine.find(kTicketPath) != std::string::npos &&
          TrainOf(request.body) == train)
        bodies.push_back(request.body);
    return bodies;
  }

  // The ordinary query of 北京 to 上海; false when its rows did not come.
  bool query() {
    SetComboEditText(kMainWindow, 发站组合框, "北京"_gbk);
    SetComboEditText(kMainWindow, 到站组合框, "上海"_gbk);
    const std::size_t before = bodiesFor("").size();
    click(查询按钮);
    return waitUntil([&] {
      return bodiesFor("").size() == before + 1 &&
             ListViewRowCount(kMainWindow, 列表框) == static_cast<int>(trains_.size());
    });
  }

  // The whole information line: a line too long for the label shows whole in its tool tip.
  static Text informationLine() {
    const Text whole = ControlToolTip(kMainWindow, 信息标签);
    return whole.empty() ? ControlCaption(kMainWindow, 信息标签) : whole;
  }

  QTableView* view(UnitId list) const { return widgetAs<QTableView>(list); }

  void clickRow(UnitId list, int row, Qt::KeyboardModifiers modifiers = {}) {
    const QPoint at = view(list)->visualRect(view(list)->model()->index(row, 0)).center();
    QTest::mouseClick(view(list)->viewport(), Qt::LeftButton, modifiers, at);
  }

  // Opens the result list's context menu on `row` with a real right click, as the window
  // system delivers it, and picks its item `item` with the mouse; the captions of the menu
  // (UTF-8).
  std::vector<std::string> pickFromMenuOnRow(int row, int item) {
    QWidget* viewport = view(列表框)->viewport();
    const QPoint at = viewport->mapTo(
        window(), view(列表框)->visualRect(view(列表框)->model()->index(row, 1)).center());
    return PickFromNextMenu(
        [&] { QTest::mouseClick(window()->windowHandle(), Qt::RightButton, {}, at); }, item);
  }

  // The page's rows, five cells each (UTF-8), as its view shows them.
  std::vector<std::vector<std::string>> pageRows() const {
    std::vector<std::vector<std::string>> rows;
    const auto* model = view(提醒列表框)->model();
    for (int row = 0; row < model->rowCount(); ++row) {
      std::vector<std::string>& cells = rows.emplace_back();
      for (int column = 0; column < 5; ++column)
        cells.push_back(model->index(row, column).data().toString().toStdString());
    }
    return rows;
  }

  // Makes every watch due and waits until `train`'s request has been answered `count` times
  // in all.
  bool askedAgain(const std::string& train, std::size_t count) {
    now_ += 400;
    return waitUntil([&] {
      return bodiesFor(train).size() >= count && ProgramWatches().inFlight == std::nullopt;
    });
  }

  // A close of the window as the window system sends it when the user closes it.
  void closeAsTheUserDoes() {
    QCloseEvent close;
    QApplication::sendEvent(window()->windowHandle(), &close);
    DispatchPosted();
  }
  void watchFirstRow() { pickFromMenuOnRow(0, 0); }
  bool windowShown() { return window() != nullptr && window()->isVisible(); }
  bool windowGone() { return window() == nullptr; }

  // Waits until the schedule has taken `steps` more steps and has no request in flight.
  bool scheduleStepped(int steps) {
    QTimer* timer = RuntimeControlTimer(kMainWindow, 提醒时钟);
    if (timer == nullptr) return false;
    // Connected after the program's own handler, so that it counts steps taken.
    int taken = 0;
    QObject counter;
    QObject::connect(timer, &QTimer::timeout, &counter, [&taken] { ++taken; });
    return waitUntil([&] { return taken >= steps && ProgramWatches().inFlight == std::nullopt; });
  }

  std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> trains_ = {{"T1", "无"}, {"K2", "0"}};
  std::map<std::string, std::string> departures_;  // 发时 of a train, when not 17:00
  bool failing_ = false;
  std::int64_t now_ = 0;
  std::vector<Text> told_;
  RecordingServer server_;
};

TEST_F(WatchPageTest, TheMenuWatchesTheRowWithTheFormOfTheAnswerAndThePageFollowsIt) {
  ASSERT_TRUE(query());
  const std::string usersBody = bodiesFor("").back();
  // The form changes after the answer: the watch keeps the answer's.
  SetChecked(kMainWindow, 特快选择框, false);
  EXPECT_EQ(pickFromMenuOnRow(0, 0),
            (std::vector<std::string>{"有票时提醒我", "复制", "全选", "查看这几天"}));
  EXPECT_EQ(ControlCaption(kMainWindow, 信息标签), "提示：开始提醒T1次列车，有票时通知您。"_gbk);
  EXPECT_EQ(pageRows(),
            (std::vector<std::vector<std::string>>{{"T1", "5月17日", "北京→上海", "", "等待"}}));

  // Its request is the answer's form with the train box set to the train.
  ASSERT_TRUE(askedAgain("T1", 1));
  std::string expected = usersBody;
  expected.replace(expected.find("&trainCode=") + 11, 0, "T1");
  EXPECT_EQ(bodiesFor("T1").front(), expected);
  EXPECT_EQ(pageRows()[0][3], "10:00:00");
  EXPECT_EQ(pageRows()[0][4], "等待");
  EXPECT_TRUE(told_.empty());

  // Tickets come back: told once, and the page says which.
  {
    std::lock_guard<std::mutex> lock(mutex_);
    trains_[0].second = "5";
  }
  ASSERT_TRUE(askedAgain("T1", 2));
  EXPECT_EQ(told_, (std::vector<Text>{"有票：T1 北京→上海 5月17日|硬卧 5"_gbk}));
  EXPECT_EQ(pageRows()[0][4], "有票：硬卧 5");
  ASSERT_TRUE(askedAgain("T1", 3));
  EXPECT_EQ(told_.size(), 1u) << "told again while the tickets stayed";

  // A failed request shows its reason on the page.
  {
    std::lock_guard<std::mutex> lock(mutex_);
    failing_ = true;
  }
  ASSERT_TRUE(askedAgain("T1", 4));
  EXPECT_EQ(pageRows()[0][4].rfind("失败：", 0), 0u) << pageRows()[0][4];
  // No answer shown (a failed query of the user's): the menu item watches nothing.
  click(查询按钮);
  ASSERT_TRUE(waitUntil([] { return ListViewRowCount(kMainWindow, 列表框) == 0; }));
  EXPECT_EQ(RunningWatches(ProgramWatches()), 1u);
}

TEST_F(WatchPageTest, ASecondWatchOfATrainAndAnEleventhAreRefusedWithTheirReason) {
  for (int i = 3; i <= 12; ++i) trains_.emplace_back("G" + std::to_string(i), "无");
  ASSERT_TRUE(query());
  pickFromMenuOnRow(0, 0);
  SetControlCaption(kMainWindow, 信息标签, "");
  pickFromMenuOnRow(0, 0);
  EXPECT_EQ(ControlCaption(kMainWindow, 信息标签), "提示：已在提醒T1次列车。"_gbk);
  EXPECT_EQ(ListViewRowCount(kMainWindow, 提醒列表框), 1);

  // Every row picked at once: the first ten are watched, the eleventh and twelfth are refused
  // and named.
  view(列表框)->setFocus();
  QTest::keyClick(view(列表框), Qt::Key_A, Qt::ControlModifier);
  ProgramWatches() = WatchBoard{};
  pickFromMenuOnRow(0, 0);
  EXPECT_EQ(informationLine(),
            "提示：开始提醒T1、K2、G3、G4、G5、G6、G7、G8、G9、G10次列车，有票时通知您。"
            "最多同时提醒10个车次。未提醒G11、G12次列车。"_gbk);
  EXPECT_EQ(ListViewRowCount(kMainWindow, 提醒列表框), 10);
  EXPECT_EQ(ListViewCell(kMainWindow, 提醒列表框, 9, 0), "G10");
}

// Several rows picked, the first of them watched already or gone: the others are watched all
// the same, and the line says which were refused and why.
TEST_F(WatchPageTest, ARefusedRowKeepsNoOtherSelectedRowFromBeingWatched) {
  trains_ = {{"T1", "无"}, {"K2", "0"}, {"Z3", "无"}};
  departures_ = {{"T1", "09:30"}};
  ASSERT_TRUE(query());
  // T1 left at 09:30 of the travel day, which is today; it is 10:00.
  clickRow(列表框, 0);
  pickFromMenuOnRow(0, 0);
  EXPECT_EQ(ControlCaption(kMainWindow, 信息标签), "提示：T1次列车今天已开出。"_gbk);
  EXPECT_EQ(ListViewRowCount(kMainWindow, 提醒列表框), 0);
  clickRow(列表框, 1);
  pickFromMenuOnRow(1, 0);
  ASSERT_EQ(ListViewRowCount(kMainWindow, 提醒列表框), 1);

  view(列表框)->setFocus();
  QTest::keyClick(view(列表框), Qt::Key_A, Qt::ControlModifier);
  pickFromMenuOnRow(0, 0);
  EXPECT_EQ(informationLine(),
            "提示：开始提醒Z3次列车，有票时通知您。T1次列车今天已开出。已在提醒K2次列车。"_gbk);
  EXPECT_EQ(pageRows().size(), 2u);
  EXPECT_EQ(pageRows()[1][0], "Z3");
}

TEST_F(WatchPageTest, TheButtonsCancelTheSelectedWatchesOrEveryWatch) {
  trains_.emplace_back("Z3", "无");
  ASSERT_TRUE(query());
  for (int row = 0; row < 3; ++row) {
    clickRow(列表框, row);
    pickFromMenuOnRow(row, 0);
  }
  ASSERT_EQ(ListViewRowCount(kMainWindow, 提醒列表框), 3);
  showPage(4);
  clickRow(提醒列表框, 0);
  clickRow(提醒列表框, 2, Qt::ControlModifier);
  click(取消提醒按钮);
  EXPECT_EQ(pageRows().size(), 1u);
  EXPECT_EQ(pageRows()[0][0], "K2");
  // Nothing selected: 取消提醒 cancels nothing.
  view(提醒列表框)->clearSelection();
  click(取消提醒按钮);
  EXPECT_EQ(ListViewRowCount(kMainWindow, 提醒列表框), 1);
  click(全部取消按钮);
  EXPECT_EQ(ListViewRowCount(kMainWindow, 提醒列表框), 0);
  EXPECT_TRUE(ProgramWatches().watches.empty());
  // Nothing is asked of the service for cancelled watches.
  const std::size_t requests = server_.requests().size();
  now_ += 400;
  ASSERT_TRUE(scheduleStepped(3));
  EXPECT_EQ(server_.requests().size(), requests);
}

// The question itself, as the user meets it: the window's title, the two buttons, 取消 the
// default that Enter and Escape take (the window and its watches stay), a click on 关闭.
TEST_F(WatchPageTest, TheQuestionBoxHasTheTwoAnswersAndTheKeys) {
  const struct {
    const char* name;
    Qt::Key key;  // 0: a click on 关闭
    bool closes;
  } cases[] = {{"Escape", Qt::Key_Escape, false},
               {"Enter", Qt::Key_Return, false},
               {"a click on 关闭", Qt::Key(0), true}};
  ASSERT_TRUE(query());
  pickFromMenuOnRow(0, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QString title, text;
    QStringList buttons;
    QTimer::singleShot(50, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      title = box->windowTitle();
      text = box->text();
      for (QAbstractButton* button : box->buttons()) {
        buttons.push_back(button->text());
        if (c.key == 0 && button->text() == QStringLiteral("关闭"))
          QTest::mouseClick(button, Qt::LeftButton);
      }
      if (c.key != 0) QTest::keyClick(box, c.key);
    });
    closeAsTheUserDoes();
    EXPECT_EQ(title, QStringLiteral("Quenlor"));
    EXPECT_EQ(text, QStringLiteral("正在提醒1个车次，关闭窗口将停止提醒。仍要关闭吗？"));
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("关闭"), QStringLiteral("取消")}));
    EXPECT_EQ(window() != nullptr, !c.closes);
  }
}

// Midnight passes while the window is open: boxes that hold a day now past move to the new
// today (a day still to come stays), and an answer for the day that has ended makes no
// watch. The window's own second timer notices the change of the date source.
TEST_F(WatchPageTest, AtMidnightADayNowPastMovesToTheNewTodayAndMakesNoWatch) {
  const struct {
    const char* what;
    LocalDate before;
    int month, day;  // picked on `before`
    LocalDate after;
    int shownMonth, shownDay, shownYear;
  } cases[] = {
      {"today", {2027, 1, 4}, 1, 4, {2027, 1, 5}, 1, 5, 2027},
      {"a later day", {2027, 1, 4}, 1, 20, {2027, 1, 5}, 1, 20, 2027},
      {"the last day of the year", {2027, 12, 31}, 12, 31, {2028, 1, 1}, 1, 1, 2028},
      {"a day of next year", {2027, 1, 4}, 1, 2, {2027, 1, 5}, 1, 2, 2028},
      {"today, three days on", {2027, 1, 4}, 1, 4, {2027, 1, 7}, 1, 7, 2027},
  };
  auto shows = [&](int month, int day) {
    return ComboSelection(kMainWindow, 月组合框) == month - 1 &&
           ComboSelection(kMainWindow, 日组合框) == day - 1;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    today = c.before;
    ASSERT_TRUE(scheduleStepped(2));  // the window has seen the day
    pickItem(月组合框, c.month - 1);
    pickItem(日组合框, c.day - 1);
    ASSERT_TRUE(shows(c.month, c.day));
    today = c.after;
    EXPECT_TRUE(
        waitUntil([&] { return shows(c.shownMonth, c.shownDay); }, std::chrono::seconds(2)));
    ASSERT_TRUE(scheduleStepped(2));
    EXPECT_TRUE(shows(c.shownMonth, c.shownDay));
    EXPECT_EQ(ControlCaption(kMainWindow, 透明标签1), FormLegend(c.shownYear));
  }

  // The answer for 4 January, asked on that day, is still shown on the 5th.
  today = {2027, 1, 4};
  ASSERT_TRUE(scheduleStepped(2));
  pickItem(月组合框, 0);
  pickItem(日组合框, 3);
  ASSERT_TRUE(query());
  today = {2027, 1, 5};
  ASSERT_TRUE(waitUntil([&] { return shows(1, 5); }));
  pickFromMenuOnRow(0, 0);
  EXPECT_EQ(ControlCaption(kMainWindow, 信息标签), "提示：该答案的乘车日期已过，不能提醒。"_gbk);
  EXPECT_TRUE(ProgramWatches().watches.empty());
  // Asked again, the answer is for the 5th, which can be watched.
  ASSERT_TRUE(query());
  EXPECT_NE(bodiesFor("").back().find("nday3=05&"), std::string::npos) << bodiesFor("").back();
  pickFromMenuOnRow(0, 0);
  ASSERT_EQ(ProgramWatches().watches.size(), 1u);
  EXPECT_EQ(ProgramWatches().watches[0].travelDay.year, 2027);
}

// The closing cases every runtime shares (support/watch_close_cases.h), driven by the
// window system's close event.
using WatchCloseCases = WatchPageTest;

}  // namespace

#include "support/watch_close_cases.h"
