// The page 多日余票 through the real window: the result list's 查看这几天 and the button
// 查询这几天 ask for each day in turn, one request at a time, a second after the last answer
// and behind the user's queries, each with the body the query button sends for that day; the
// table merges the days, follows 座别, sorts and copies; its menu and Enter open a cell in
// 余票查询 or watch it. The run's clock is the test's own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "days/days_page.h"
#include "platform/gui_runtime.h"
#include "support/main_window_fixture.h"
#include "support/recording_server.h"
#include "support/runtime_widgets.h"
#include "watch/watch_runner.h"
#include "window/controls.h"

namespace {

const char kTicketPath[] = "/TrainQuery/iframeLeftTicketByStation.jsp";

std::string FieldOf(const std::string& body, const std::string& key) {
  const std::string marker = key + "=";
  std::size_t at = body.rfind("&" + marker) != std::string::npos ? body.find("&" + marker) + 1
                                                                 : body.find(marker);
  if (at == std::string::npos) return "?";
  at += marker.size();
  return body.substr(at, body.find('&', at) - at);
}

// "MM-DD" of a request.
std::string DayOf(const std::string& body) {
  return FieldOf(body, "nmonth3") + "-" + FieldOf(body, "nday3");
}

// A row of the service's answer: the train and its 硬座, 软座 and 硬卧 counts.
struct Row {
  std::string train;
  std::string hardSeat, softSeat, hardSleeper;
};

class SeveralDaysTest : public MainWindowTest {
 protected:
  explicit SeveralDaysTest(LocalDate today = {2011, 1, 30})
      : MainWindowTest(today),
        server_([this](const RecordedRequest& request) { return answer(request); }) {}

  void SetUp() override {
    setenv("QUENLOR_TICKET_HOST", server_.hostPort().c_str(), 1);
    setenv("QUENLOR_WEATHER_HOST", server_.hostPort().c_str(), 1);
    ProgramWatches() = WatchBoard{};
    SetDaysClockForTesting([this] { return now_.load(); });
    MainWindowTest::SetUp();
    SetTimerInterval(kMainWindow, 多日时钟, 20);
  }
  void TearDown() override {
    released_ = true;
    MainWindowTest::TearDown();
    SetDaysClockForTesting(nullptr);
    ProgramWatches() = WatchBoard{};
    unsetenv("QUENLOR_TICKET_HOST");
    unsetenv("QUENLOR_WEATHER_HOST");
  }

  std::string answer(const RecordedRequest& request) {
    if (request.requestLine.find(kTicketPath) == std::string::npos)
      return RecordingServer::Response(200, "");
    const std::string day = DayOf(request.body);
    const std::string train = FieldOf(request.body, "trainCode");
    {
      std::lock_guard<std::mutex> lock(mutex_);
      arrivals_.push_back(day + (train.empty() ? "" : " " + train));
    }
    if (holding(day)) {
      held_ = true;
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (!released_ && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (failingDays_.count(day)) return RecordingServer::Response(503, "");
    std::string page = "<div title=\"本次信息更新时间为12:00\"></div><script>\n";
    int id = 0;
    const auto rows = days_.find(day);
    for (const Row& row : rows == days_.end() ? std::vector<Row>{} : rows->second) {
      if (!train.empty() && train != row.train) continue;
      page += "parent.mygrid.addRow(" + std::to_string(++id) + ",1," + row.train +
              "^x^0,北京^bj,上海^sh,08:00,20:00,12:00," + row.hardSeat + "," + row.softSeat + "," +
              row.hardSleeper + ",--,--,--,--,--,code,2010" + day + ");\n";
    }
    return RecordingServer::Response(200, page + "</script>");
  }

  void holdAnswerOf(const std::string& day) {
    std::lock_guard<std::mutex> lock(mutex_);
    holdDay_ = day;
  }
  bool holding(const std::string& day) {
    std::lock_guard<std::mutex> lock(mutex_);
    return holdDay_ == day;
  }

  // The ticket requests in the order they reached the service, "MM-DD" (and the train).
  std::vector<std::string> arrivals() {
    std::lock_guard<std::mutex> lock(mutex_);
    return arrivals_;
  }
  std::vector<RecordedRequest> ticketRequests() const {
    std::vector<RecordedRequest> requests;
    for (const RecordedRequest& request : server_.requests())
      if (request.requestLine.find(kTicketPath) != std::string::npos) requests.push_back(request);
    return requests;
  }

  // The ordinary query of 北京 to 上海 on the date the boxes show; false when it got no answer.
  bool query() {
    SetComboEditText(kMainWindow, 发站组合框, "北京"_gbk);
    SetComboEditText(kMainWindow, 到站组合框, "上海"_gbk);
    const std::size_t before = ticketRequests().size();
    click(查询按钮);
    return waitUntil([&] {
      return ticketRequests().size() == before + 1 &&
             !ControlCaption(kMainWindow, 信息标签).empty() &&
             ControlCaption(kMainWindow, 信息标签).rfind("正在"_gbk, 0) != 0;
    });
  }

  // Picks the item of 天数组合框 on its page, and goes back to 余票查询.
  void pickDays(int item) {
    showPage(5);
    pickItem(天数组合框, item);
    showPage(1);
  }

  QTableView* view(UnitId list) const { return widgetAs<QTableView>(list); }

  // Opens the context menu of `list` with a real right click on (row, column) and picks item
  // `item`; the menu's captions (UTF-8).
  std::vector<std::string> menuOn(UnitId list, int row, int column, int item) {
    QWidget* viewport = view(list)->viewport();
    const QPoint at = viewport->mapTo(
        window(), view(list)->visualRect(view(list)->model()->index(row, column)).center());
    return PickFromNextMenu(
        [&] { QTest::mouseClick(window()->windowHandle(), Qt::RightButton, {}, at); }, item);
  }

  // Waits until the days timer has ticked `ticks` times more.
  bool ticked(int ticks) {
    QTimer* timer = RuntimeControlTimer(kMainWindow, 多日时钟);
    if (timer == nullptr) return false;
    int taken = 0;
    QObject counter;
    QObject::connect(timer, &QTimer::timeout, &counter, [&taken] { ++taken; });
    return waitUntil([&] { return taken >= ticks; });
  }

  // Lets the run go on, a second at a time, until it says its summary.
  bool runEnded() {
    return waitUntil([&] {
      now_ += 1000;
      return !SeveralDaysRunning();
    });
  }

  // The cells of a row of the table, UTF-8.
  std::vector<std::string> rowOf(int row) const {
    std::vector<std::string> cells;
    const auto* model = view(多日列表框)->model();
    for (int column = 0; column < model->columnCount(); ++column)
      cells.push_back(model->index(row, column).data().toString().toStdString());
    return cells;
  }
  std::vector<std::string> heads() const {
    std::vector<std::string> titles;
    const auto* model = view(多日列表框)->model();
    for (int column = 0; column < model->columnCount(); ++column)
      titles.push_back(model->headerData(column, Qt::Horizontal).toString().toStdString());
    return titles;
  }
  std::string headTip(int column) const {
    return view(多日列表框)
        ->model()
        ->headerData(column, Qt::Horizontal, Qt::ToolTipRole)
        .toString()
        .toStdString();
  }

  std::mutex mutex_;
  std::map<std::string, std::vector<Row>> days_ = {
      {"01-30", {{"T1", "5", "--", "0"}, {"K2", "无", "--", "12"}}},
      {"01-31", {{"T1", "有", "20", "3"}, {"K2", "0", "--", "无"}}},
      {"02-01", {{"D9", "--", "2", "--"}, {"T1", "0", "--", "0"}}},
  };
  std::map<std::string, bool> failingDays_;
  std::vector<std::string> arrivals_;
  std::string holdDay_;  // the day whose answer waits until released_, under mutex_
  std::atomic<bool> held_{false}, released_{false};
  std::atomic<std::int64_t> now_{1000000};
  RecordingServer server_;
};

TEST_F(SeveralDaysTest, TheDaysGoOneAtATimeASecondApartEachWithTheQueryButtonsBody) {
  pickDays(0);  // 3 days
  ASSERT_TRUE(query());
  const std::string usersBody = ticketRequests().back().body;
  // The menu item switches to the page and asks for the first day at once.
  EXPECT_EQ(menuOn(列表框, 0, 1, 3),
            (std::vector<std::string>{"有票时提醒我", "复制", "全选", "查看这几天"}));
  EXPECT_EQ(TabbedPage(kMainWindow, 主选择夹), 5);
  ASSERT_TRUE(waitUntil([&] { return arrivals().size() == 2; }));
  EXPECT_EQ(ticketRequests()[1].body, usersBody) << "the first day is the day of the answer";
  // Not before a second has passed since the answer.
  ASSERT_TRUE(waitUntil([] { return !ListViewColumnTitles(kMainWindow, 多日列表框).empty(); }));
  ASSERT_TRUE(ticked(5));
  now_ += 999;
  ASSERT_TRUE(ticked(5));
  EXPECT_EQ(arrivals().size(), 2u);
  now_ += 1;
  ASSERT_TRUE(waitUntil([&] { return arrivals().size() == 3; }));
  EXPECT_EQ(arrivals()[2], "01-31");

  // The third day's request waits behind a query of the user's, which is held: the run's
  // timer goes on ticking meanwhile, past the day's time.
  holdAnswerOf("01-30");
  showPage(1);
  std::size_t askedDuringHold = 0;
  int polls = 0;
  auto* poll = new QTimer;
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, [&, poll] {
    if (!held_) return;
    if (polls++ == 0) now_ += 5000;
    if (polls < 20) return;
    askedDuringHold = arrivals().size();
    released_ = true;
    poll->stop();
    poll->deleteLater();
  });
  poll->start();
  click(查询按钮);  // the same day again; returns with its answer
  EXPECT_EQ(askedDuringHold, 4u) << "a day was asked while the user's query waited";
  ASSERT_TRUE(waitUntil([&] { return arrivals().size() == 5; }));
  EXPECT_EQ(arrivals()[4], "02-01");
  ASSERT_TRUE(runEnded());
  EXPECT_EQ(ControlCaption(kMainWindow, 多日进度标签), "3天中有票：3天"_gbk);

  // Each day's body is the body the query button sends for that day.
  const std::vector<RecordedRequest> requests = ticketRequests();
  const std::string runBody = requests[4].body;
  pickItem(月组合框, 1);
  pickItem(日组合框, 0);
  ASSERT_TRUE(query());
  EXPECT_EQ(ticketRequests().back().body, runBody);
  EXPECT_EQ(FieldOf(runBody, "nmonth3"), "02");
}

TEST_F(SeveralDaysTest, CancelDropsTheDayAskedAndAFailedDaySaysSoInItsHead) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    failingDays_["01-31"] = true;
  }
  pickDays(0);
  ASSERT_TRUE(query());
  showPage(5);
  click(查询这几天按钮);
  ASSERT_TRUE(runEnded());
  EXPECT_EQ(heads(), (std::vector<std::string>{"车次", "发站", "到站", "发时", "到时", "历时",
                                               "1月30日 周日", "1月31日 失败", "2月1日 周二"}));
  EXPECT_NE(headTip(7).find("服务"), std::string::npos) << headTip(7);
  EXPECT_EQ(rowOf(0)[7], "—");
  EXPECT_EQ(ControlCaption(kMainWindow, 多日进度标签), "3天中有票：2天"_gbk);

  // A run cancelled while its second day waits: the answer, when it comes, is dropped.
  {
    std::lock_guard<std::mutex> lock(mutex_);
    failingDays_.clear();
  }
  holdAnswerOf("01-31");
  for (const bool byEscape : {false, true}) {
    SCOPED_TRACE(byEscape ? "Escape" : "取消");
    held_ = false;
    released_ = false;
    click(查询这几天按钮);  // its first day is answered at once
    // The second day's request is cancelled while its answer is held.
    Text lineDuringWait;
    bool runningAfter = true, cancelled = false;
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
      if (!held_) return;
      poll->stop();
      poll->deleteLater();
      lineDuringWait = ControlCaption(kMainWindow, 多日进度标签);
      if (byEscape) {
        view(多日列表框)->setFocus();
        key(Qt::Key_Escape);
      } else {
        click(取消多日按钮);
      }
      runningAfter = SeveralDaysRunning();
      cancelled = true;
    });
    poll->start();
    ASSERT_TRUE(waitUntil([&] {
      now_ += 1000;
      return cancelled;
    }));
    EXPECT_EQ(lineDuringWait, "正在查询 2/3 天…"_gbk);
    EXPECT_FALSE(runningAfter);
    EXPECT_EQ(ControlCaption(kMainWindow, 多日进度标签), "已取消：已查询1/3天。"_gbk);
    released_ = true;
    const std::size_t asked = arrivals().size();
    now_ += 5000;
    ASSERT_TRUE(ticked(5));
    EXPECT_EQ(arrivals().size(), asked);
    EXPECT_EQ(heads()[7], "1月31日 周一");
    EXPECT_EQ(rowOf(0)[7], "—");
  }
}

TEST_F(SeveralDaysTest, TheCellsFollowTheClassPickedAndSortAndCopy) {
  ASSERT_TRUE(query());
  showPage(5);
  click(查询这几天按钮);
  ASSERT_TRUE(runEnded());
  ASSERT_EQ(ListViewRowCount(kMainWindow, 多日列表框), 3);
  // 7 days from 1月30日; the service knows three of them, the others answer no trains.
  EXPECT_EQ(heads().size(), 13u);
  EXPECT_EQ(heads()[12], "2月5日 周六");
  const struct {
    int item;  // of 座别组合框
    std::vector<std::string> t1, k2, d9;
    const char* summary;
  } cases[] = {
      {0,
       {"硬座 5", "硬座 有 软座 20 硬卧 3", "无票", "—"},
       {"硬卧 12", "无票", "—", "—"},
       {"—", "—", "软座 2", "—"},
       "7天中有票：3天"},
      {1, {"5", "有", "0", "—"}, {"无", "0", "—", "—"}, {"—", "—", "--", "—"}, "7天中有票：2天"},
      {3, {"0", "3", "0", "—"}, {"12", "无", "—", "—"}, {"—", "—", "--", "—"}, "7天中有票：2天"},
      {4, {"--", "--", "--", "—"}, {"--", "--", "—", "—"}, {"—", "—", "--", "—"}, "7天中有票：0天"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    pickItem(座别组合框, c.item);
    EXPECT_EQ(ControlCaption(kMainWindow, 多日进度标签), GbkFromUtf8(c.summary));
    const std::vector<std::string>* expected[] = {&c.t1, &c.k2, &c.d9};
    for (int row = 0; row < 3; ++row) {
      const std::vector<std::string> cells = rowOf(row);
      EXPECT_EQ(std::vector<std::string>(cells.begin() + 6, cells.begin() + 10), *expected[row])
          << cells[0];
    }
    // Cells with tickets are green; a cell of every class too long for its column shows its
    // whole text as its tip.
    const ListCellLook t1 = ListViewCellLook(kMainWindow, 多日列表框, 0, 6);
    EXPECT_EQ(t1.background.has_value(), c.item != 3 && c.item != 4);
    EXPECT_FALSE(ListViewCellLook(kMainWindow, 多日列表框, 0, 9).background.has_value());
    EXPECT_EQ(t1.toolTip, Text());
    EXPECT_EQ(ListViewCellLook(kMainWindow, 多日列表框, 0, 7).toolTip,
              c.item == 0 ? "硬座 有 软座 20 硬卧 3"_gbk : Text());
    const QModelIndex cell = view(多日列表框)->model()->index(0, 6);
    EXPECT_EQ(cell.data(Qt::BackgroundRole).isValid(), t1.background.has_value());
  }
  EXPECT_EQ(ControlCaption(kMainWindow, 多日进度标签), "7天中有票：0天"_gbk);
  pickItem(座别组合框, 3);  // 硬卧
  EXPECT_EQ(ticketRequests().size(), 8u) << "a class picked asked again";

  // A click on the first day's head sorts by its 硬卧 counts, most first; again, the other way.
  QHeaderView* header = view(多日列表框)->horizontalHeader();
  const auto clickHead = [&](int column) {
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
  };
  clickHead(6);
  EXPECT_EQ(rowOf(0)[0], "K2");  // 12, 0, then D9 not in that day's answer
  EXPECT_EQ(rowOf(1)[0], "T1");
  EXPECT_EQ(rowOf(2)[0], "D9");
  clickHead(6);
  EXPECT_EQ(rowOf(0)[0], "D9");
  EXPECT_EQ(rowOf(2)[0], "K2");

  // Ctrl+A and Ctrl+C: the rows as shown, under the heads, tab-separated.
  view(多日列表框)->setFocus();
  QTest::keyClick(view(多日列表框), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(view(多日列表框), Qt::Key_C, Qt::ControlModifier);
  const std::string copied = QApplication::clipboard()->text().toStdString();
  EXPECT_EQ(copied.substr(0, copied.find('\n')),
            "车次\t发站\t到站\t发时\t到时\t历时\t1月30日 周日\t1月31日 周一\t2月1日 周二\t2月2日 "
            "周三\t2月3日 周四\t2月4日 周五\t2月5日 周六");
  EXPECT_NE(copied.find("\nD9\t北京\t上海\t08:00\t20:00\t12:00\t—\t—\t--\t"), std::string::npos)
      << copied;
  EXPECT_LT(copied.find("\nD9\t"), copied.find("\nK2\t"));
}

TEST_F(SeveralDaysTest, TheMenuAndEnterOpenACellInTheQueryPageOrWatchIt) {
  pickDays(0);
  ASSERT_TRUE(query());
  showPage(5);
  click(查询这几天按钮);
  ASSERT_TRUE(runEnded());
  // T1 on 1月31日, from the menu opened on that cell.
  EXPECT_EQ(menuOn(多日列表框, 0, 7, 0),
            (std::vector<std::string>{"在余票查询中打开", "有票时提醒我", "复制", "全选"}));
  EXPECT_EQ(TabbedPage(kMainWindow, 主选择夹), 1);
  ASSERT_TRUE(waitUntil([&] { return arrivals().back() == "01-31 T1"; }));
  ASSERT_TRUE(waitUntil([] { return ListViewRowCount(kMainWindow, 列表框) == 1; }));
  EXPECT_EQ(ListViewCell(kMainWindow, 列表框, 0, 1), "T1");
  EXPECT_EQ(ComboSelection(kMainWindow, 日组合框), 30);
  EXPECT_EQ(ComboItemText(kMainWindow, 车次组合框, ComboSelection(kMainWindow, 车次组合框)), "T1");

  // Enter on K2's row, sorted by no day: its first day with tickets of every class (1月30日).
  showPage(5);
  view(多日列表框)->setFocus();
  view(多日列表框)->setCurrentIndex(view(多日列表框)->model()->index(1, 0));
  key(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return arrivals().back() == "01-30 K2"; }));
  EXPECT_EQ(TabbedPage(kMainWindow, 主选择夹), 1);

  // A double click on D9's 2月1日 cell, as the window system delivers it.
  showPage(5);
  const QPoint at = view(多日列表框)->visualRect(view(多日列表框)->model()->index(2, 8)).center();
  QTest::mouseDClick(window()->windowHandle(), Qt::LeftButton, {},
                     view(多日列表框)->viewport()->mapTo(window(), at));
  ASSERT_TRUE(waitUntil([&] { return arrivals().back() == "02-01 D9"; })) << arrivals().back();

  // 有票时提醒我 on T1's 2月1日 cell: a watch of T1 on that day.
  showPage(5);
  menuOn(多日列表框, 0, 8, 1);
  ASSERT_EQ(ProgramWatches().watches.size(), 1u);
  EXPECT_EQ(ProgramWatches().watches[0].trainCode, "T1");
  EXPECT_EQ(ProgramWatches().watches[0].travelDay.month, 2);
  EXPECT_EQ(ProgramWatches().watches[0].travelDay.day, 1);
  EXPECT_EQ(ControlCaption(kMainWindow, 多日进度标签),
            "提示：开始提醒2月1日T1次列车，有票时通知您。"_gbk);
  // A cell where the train is not in the day's answer watches nothing.
  menuOn(多日列表框, 2, 6, 1);
  EXPECT_EQ(ProgramWatches().watches.size(), 1u);

  // With one class chosen in 座别 the watch waits for that class alone.
  pickItem(座别组合框, 3);  // 硬卧
  menuOn(多日列表框, 0, 7, 1);
  ASSERT_EQ(ProgramWatches().watches.size(), 2u);
  std::array<bool, kWatchedClassCount> onlyBerth{};
  onlyBerth[2] = true;
  EXPECT_EQ(ProgramWatches().watches[1].wish.classes, onlyBerth);
  EXPECT_EQ(ProgramWatches().watches[1].wish.least, 1);
}

// Across the year's end: the days of the next year are asked with their month and day, and
// their weekdays are of that year.
class SeveralDaysAtYearEndTest : public SeveralDaysTest {
 protected:
  SeveralDaysAtYearEndTest() : SeveralDaysTest({2010, 12, 30}) {}
};

TEST_F(SeveralDaysAtYearEndTest, TheRunCrossesIntoTheNextYear) {
  pickDays(1);  // 5 days
  ASSERT_TRUE(query());
  showPage(5);
  click(查询这几天按钮);
  ASSERT_TRUE(runEnded());
  const std::vector<std::string> titles = heads();
  EXPECT_EQ(std::vector<std::string>(titles.begin() + 6, titles.end()),
            (std::vector<std::string>{"12月30日 周四", "12月31日 周五", "1月1日 周六",
                                      "1月2日 周日", "1月3日 周一"}));
  EXPECT_EQ(arrivals(),
            (std::vector<std::string>{"12-30", "12-30", "12-31", "01-01", "01-02", "01-03"}));
  EXPECT_EQ(ControlCaption(kMainWindow, 多日进度标签), "5天中有票：0天"_gbk);
}

// 29 February of a leap year: the requests carry 2010, whose calendar lacks the day.
class SeveralDaysInALeapYearTest : public SeveralDaysTest {
 protected:
  SeveralDaysInALeapYearTest() : SeveralDaysTest({2012, 2, 28}) {}
};

TEST_F(SeveralDaysInALeapYearTest, TheTwentyNinthOfFebruaryCannotBeAsked) {
  pickDays(0);
  ASSERT_TRUE(query());
  showPage(5);
  click(查询这几天按钮);
  ASSERT_TRUE(runEnded());
  const std::vector<std::string> titles = heads();
  EXPECT_EQ(std::vector<std::string>(titles.begin() + 6, titles.end()),
            (std::vector<std::string>{"2月28日 周二", "2月29日 无法查询", "3月1日 周四"}));
  EXPECT_EQ(arrivals(), (std::vector<std::string>{"02-28", "02-28", "03-01"}));
}

// The weekday after the day box follows the month, the day and the travel year.
TEST_F(SeveralDaysTest, TheWeekdayStandsAfterTheDayBox) {
  EXPECT_EQ(ControlCaption(kMainWindow, 星期标签), "周日"_gbk);  // 2011-01-30
  const struct {
    int month, day;  // item indexes
    const char* weekday;
  } cases[] = {
      {1, 0, "周二"},    // 2011-02-01
      {0, 0, "周日"},    // 2012-01-01: a January day before today lies in the next year
      {11, 30, "周六"},  // 2011-12-31
      {0, 30, "周一"},   // 2011-01-31
  };
  for (const auto& c : cases) {
    pickItem(月组合框, c.month);
    pickItem(日组合框, c.day);
    EXPECT_EQ(ControlCaption(kMainWindow, 星期标签), GbkFromUtf8(c.weekday))
        << c.month + 1 << "/" << c.day + 1;
  }
}

}  // namespace
