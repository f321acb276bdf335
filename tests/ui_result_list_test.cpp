// The result list and the form as a traveller uses them, through the real window: sorting by
// a column header, selecting and copying rows, Enter and F5 in the form, suggestions that
// open under the station box, a window that grows, the month box's arrows, the tool tips and
// the version on the about page. The page keys are cases shared by both runtimes
// (support/window_cases.h).
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui_runtime.h"
#include "platform/qt/combo_box.h"
#include "platform/settings.h"
#include "query/ticket_query.h"
#include "support/main_window_fixture.h"
#include "support/recording_server.h"
#include "support/runtime_widgets.h"
#include "window/controls.h"
#include "window/layout.h"

namespace {

const char kTicketPath[] = "/TrainQuery/iframeLeftTicketByStation.jsp";
const char kSuggestPath[] = "/TrainQuery/autocomplete.do?method=getStationName";

// One row call of the reply: the train, its times and travel time, and the eight counts.
struct ReplyRow {
  std::string train, departs, arrives, takes;
  std::vector<std::string> counts;
};

std::string TicketReply(const std::vector<ReplyRow>& rows) {
  std::string page = "<div title=\"本次信息更新时间为12:00\"></div><script>\n";
  int id = 0;
  for (const ReplyRow& row : rows) {
    page += "parent.mygrid.addRow(" + std::to_string(++id) + ",1," + row.train + "^x^0,北京^bj," +
            "上海^sh," + row.departs + "," + row.arrives + "," + row.takes;
    for (const std::string& count : row.counts) page += "," + count;
    page += ",code,20100517);\n";
  }
  return page + "</script>";
}

// Five trains whose columns each sort them another way; D31 and D311 tie on 软座.
const std::vector<ReplyRow> kRows = {
    {"K1", "21:05", "09:10", "12:05", {"有", "--", "5", "0", "--", "--", "--", "120"}},
    {"D311", "07:30", "12:40", "5:10", {"--", "有", "无", "--", "12", "300", "--", "*"}},
    {"G7", "10:00", "14:48", "04:48", {"--", "--", "--", "--", "有", "有", "--", ""}},
    {"D31", "06:55", "21:05", "14:10", {"--", "有", "--", "3", "9", "12", "2", "无"}},
    {"1461", "17:20", "13:05", "19:45", {"300", "--", "无", "--", "--", "--", "--", "8"}},
};

// The clock by which keys query at most once a second, moved on by the test alone.
class KeyClock {
 public:
  KeyClock() {
    SetKeyQueryClockForTesting([this] { return std::chrono::steady_clock::time_point() + now_; });
  }
  ~KeyClock() { SetKeyQueryClockForTesting(nullptr); }
  KeyClock(const KeyClock&) = delete;
  KeyClock& operator=(const KeyClock&) = delete;
  void pass(std::chrono::milliseconds span) const { now_ += span; }

 private:
  mutable std::chrono::milliseconds now_{std::chrono::hours(1)};
};

class ResultListTest : public MainWindowTest {
 protected:
  ResultListTest() : server_([this](const RecordedRequest& request) { return Answer(request); }) {}

  void SetUp() override {
    setenv("QUENLOR_TICKET_HOST", server_.hostPort().c_str(), 1);
    setenv("QUENLOR_WEATHER_HOST", server_.hostPort().c_str(), 1);
    MainWindowTest::SetUp();
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    unsetenv("QUENLOR_TICKET_HOST");
    unsetenv("QUENLOR_WEATHER_HOST");
  }

  std::string Answer(const RecordedRequest& request) {
    if (request.requestLine.find(kSuggestPath) != std::string::npos) {
      while (holdSuggestions_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return RecordingServer::Response(
          200, "<complete><option value=\"BJP\">北京</option><option>北京西</option>\n</complete>");
    }
    if (request.requestLine.find(kTicketPath) == std::string::npos) {
      return RecordingServer::Response(200, "");
    }
    std::lock_guard<std::mutex> lock(mutex_);
    return RecordingServer::Response(200, TicketReply(rows_));
  }

  std::vector<std::string> ticketBodies() const {
    std::vector<std::string> bodies;
    for (const RecordedRequest& request : server_.requests()) {
      if (request.requestLine.find(kTicketPath) != std::string::npos) {
        bodies.push_back(request.body);
      }
    }
    return bodies;
  }

  // Puts the stations in and runs the ordinary query; false when no rows came.
  bool queryWithStations() {
    SetComboEditText(kMainWindow, 发站组合框, "北京"_gbk);
    SetComboEditText(kMainWindow, 到站组合框, "上海"_gbk);
    const std::size_t before = ticketBodies().size();
    click(查询按钮);
    return waitUntil([&] {
      return ticketBodies().size() == before + 1 && ListViewRowCount(kMainWindow, 列表框) > 0 &&
             view()->model()->rowCount() == ListViewRowCount(kMainWindow, 列表框);
    });
  }

  QTableView* view() const { return widgetAs<QTableView>(列表框); }

  void clickHeader(int column) {
    QHeaderView* header = view()->horizontalHeader();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
  }

  void clickRow(int row, Qt::KeyboardModifiers modifiers = {}) {
    const QPoint at = view()->visualRect(view()->model()->index(row, 0)).center();
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, modifiers, at);
  }

  // The 车次 column, top to bottom, as the list holds it and as its view shows it.
  std::vector<Text> trains() const {
    std::vector<Text> shown;
    for (int row = 0; row < ListViewRowCount(kMainWindow, 列表框); ++row) {
      shown.push_back(ListViewCell(kMainWindow, 列表框, row, 1));
      EXPECT_EQ(view()->model()->index(row, 1).data().toString().toStdString(), shown.back());
    }
    return shown;
  }

  std::atomic<bool> holdSuggestions_{false};
  std::mutex mutex_;
  std::vector<ReplyRow> rows_ = kRows;
  RecordingServer server_;
};

TEST_F(ResultListTest, AHeaderClickSortsByItsColumnAndASecondClickReverses) {
  ASSERT_TRUE(queryWithStations());
  struct Case {
    const char* what;
    int column;
    std::vector<Text> first;   // the trains after the first click
    std::vector<Text> second;  // and after the second
  };
  const Case cases[] = {
      {"ID", 0, {"K1", "D311", "G7", "D31", "1461"}, {"1461", "D31", "G7", "D311", "K1"}},
      {"车次", 1, {"1461", "D31", "D311", "G7", "K1"}, {"K1", "G7", "D311", "D31", "1461"}},
      {"发时", 4, {"D31", "D311", "G7", "1461", "K1"}, {"K1", "1461", "G7", "D311", "D31"}},
      {"到时", 5, {"K1", "D311", "1461", "G7", "D31"}, {"D31", "G7", "1461", "D311", "K1"}},
      {"历时", 6, {"G7", "D311", "K1", "D31", "1461"}, {"1461", "D31", "K1", "D311", "G7"}},
      // Rows that tie keep the reply's order in both directions.
      {"硬座: 有, numbers high to low, then --",
       7,
       {"K1", "1461", "D311", "G7", "D31"},
       {"D311", "G7", "D31", "1461", "K1"}},
      {"软座", 8, {"D311", "D31", "K1", "G7", "1461"}, {"K1", "G7", "1461", "D311", "D31"}},
      {"硬卧: a number, 无, --",
       9,
       {"K1", "D311", "1461", "G7", "D31"},
       {"G7", "D31", "D311", "1461", "K1"}},
      {"无座: numbers, 无, * and the empty cell last",
       14,
       {"K1", "1461", "D31", "D311", "G7"},
       {"G7", "D311", "D31", "1461", "K1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the reply's order.
    SetListViewSortMark(kMainWindow, 列表框, {});
    ASSERT_TRUE(queryWithStations());
    const std::size_t requests = server_.requests().size();
    clickHeader(c.column);
    EXPECT_EQ(trains(), c.first);
    EXPECT_EQ(view()->horizontalHeader()->sortIndicatorSection(), c.column);
    EXPECT_EQ(view()->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    clickHeader(c.column);
    EXPECT_EQ(trains(), c.second);
    EXPECT_EQ(view()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(server_.requests().size(), requests) << "sorting sent a request";
  }
}

TEST_F(ResultListTest, ANewAnswerKeepsTheChosenSort) {
  ASSERT_TRUE(queryWithStations());
  clickHeader(6);
  clickHeader(6);  // 历时, longest first
  {
    std::lock_guard<std::mutex> lock(mutex_);
    rows_ = {kRows[2], kRows[4], kRows[0]};
  }
  ASSERT_TRUE(queryWithStations());
  ASSERT_TRUE(waitUntil([&] { return ListViewRowCount(kMainWindow, 列表框) == 3; }));
  EXPECT_EQ(trains(), (std::vector<Text>{"1461", "K1", "G7"}));
  EXPECT_EQ(ListViewSortMark(kMainWindow, 列表框).column, 6);
  EXPECT_TRUE(ListViewSortMark(kMainWindow, 列表框).descending);
}

// The clipboard's text of the rows copied, in UTF-8 as the system holds it.
std::string Copied() {
  return QApplication::clipboard()->text().toStdString();
}

const std::string kTitles =
    "ID\t车次\t发站\t到站\t发时\t到时\t历时\t硬座\t软座\t硬卧\t软卧\t一等座\t二等座\t高级软卧\t无座"
    "\n";

TEST_F(ResultListTest, SelectedRowsAreCopiedUnderTheTitlesInTheOrderShown) {
  ASSERT_TRUE(queryWithStations());
  clickHeader(1);  // 1461, D31, D311, G7, K1
  clickRow(3);
  clickRow(0, Qt::ControlModifier);
  view()->setFocus();
  QApplication::clipboard()->setText(QStringLiteral("before"));
  QTest::keyClick(view(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Copied(),
            kTitles +
                "5\t1461\t北京\t上海\t17:20\t13:05\t19:45\t300\t--\t无\t--\t--\t--\t--\t8\n"
                "3\tG7\t北京\t上海\t10:00\t14:48\t04:48\t--\t--\t--\t--\t有\t有\t--\t\n");

  // Ctrl+A selects every row; the context menu's 复制, after 有票时提醒我, copies them.
  QTest::keyClick(view(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(ListViewSelectedRows(kMainWindow, 列表框).size(), kRows.size());
  std::vector<std::string> captions;
  QTimer::singleShot(50, [&captions] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    for (QAction* action : menu->actions()) captions.push_back(action->text().toStdString());
    QAction* copy = menu->actions().value(1);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(copy).center());
  });
  QTest::keyClick(view(), Qt::Key_Menu);
  ASSERT_TRUE(waitUntil([] { return Copied().find("K1") != std::string::npos; }));
  EXPECT_EQ(captions, (std::vector<std::string>{"有票时提醒我", "复制", "全选", "查看这几天"}));
  const std::string all = Copied();
  EXPECT_EQ(all.substr(0, kTitles.size()), kTitles);
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 6);
  EXPECT_LT(all.find("\t1461\t"), all.find("\tK1\t")) << "not in the order shown";

  // Nothing selected: the clipboard keeps what it had.
  ListViewReorderRows(kMainWindow, 列表框, {0, 1, 2, 3, 4});
  view()->clearSelection();
  QApplication::clipboard()->setText(QStringLiteral("kept"));
  QTest::keyClick(view(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Copied(), "kept");
}

TEST_F(ResultListTest, EnterRunsTheOrdinaryQueryAndF5TheLastQueryAgain) {
  // Each key comes a second after the one before, as a key may query only once a second.
  const KeyClock clock;
  SetComboEditText(kMainWindow, 发站组合框, "北京"_gbk);
  SetComboEditText(kMainWindow, 到站组合框, "上海"_gbk);
  // F5 before any query button has been pressed asks nothing.
  key(Qt::Key_F5);
  DispatchPosted();
  EXPECT_TRUE(ticketBodies().empty());

  click(学生按钮);
  ASSERT_TRUE(waitUntil([&] { return ticketBodies().size() == 1; }));
  const std::string student = ticketBodies().back();
  ASSERT_EQ(student.substr(0, 6), "lx=0X&");
  struct Case {
    const char* what;
    UnitId control;  // 0: F5 where the focus is
    std::string passenger;
  };
  const Case cases[] = {
      {"F5 after 学生团体查询", 0, "0X"},
      {"Enter in the departure box", 发站组合框, "00"},
      {"F5 after Enter", 0, "00"},
      {"Enter in the month box", 月组合框, "00"},
      {"Enter in the day box", 日组合框, "00"},
      {"Enter in the train box", 车次组合框, "00"},
      {"Enter on a stop-kind button", 始发单选框, "00"},
      {"Enter on a class box", 动车选择框, "00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clock.pass(std::chrono::seconds(1));
    const std::size_t before = ticketBodies().size();
    if (c.control == 0) {
      key(Qt::Key_F5);
    } else {
      QWidget* target = widget(c.control);
      if (auto* combo = qobject_cast<QComboBox*>(target); combo && combo->lineEdit()) {
        target = combo->lineEdit();
      }
      target->setFocus();
      QTest::keyClick(target, Qt::Key_Return);
    }
    ASSERT_TRUE(waitUntil([&] { return ticketBodies().size() == before + 1; }));
    const std::string body = ticketBodies().back();
    EXPECT_EQ(body.substr(0, 6), "lx=" + c.passenger + "&");
    // The rest of the body is the form as 学生团体查询 sent it (the check box clicked by
    // Enter stays as it was).
    EXPECT_EQ(body.substr(6), student.substr(6));
  }
  EXPECT_TRUE(IsChecked(kMainWindow, 动车选择框)) << "Enter toggled the box";
  EXPECT_FALSE(IsChecked(kMainWindow, 始发单选框)) << "Enter checked the button";
}

// A key held down: its first press counts, each repeat of the system's does nothing, even
// seconds on. And presses of F5 and Enter start at most one query a second between them.
TEST_F(ResultListTest, KeysHeldDownQueryOnceAndKeysQueryAtMostOnceASecond) {
  const KeyClock clock;
  ASSERT_TRUE(queryWithStations());
  QLineEdit* departure = widgetAs<QComboBox>(发站组合框)->lineEdit();
  const struct {
    const char* what;
    Qt::Key key;
    QWidget* focus;  // null: where it is
  } held[] = {{"F5", Qt::Key_F5, nullptr}, {"Enter", Qt::Key_Return, departure}};
  for (const auto& c : held) {
    SCOPED_TRACE(c.what);
    clock.pass(std::chrono::seconds(5));
    if (c.focus != nullptr) c.focus->setFocus();
    const std::size_t before = ticketBodies().size();
    QWindow* target = window()->windowHandle();
    qt_handleKeyEvent(target, QEvent::KeyPress, c.key, Qt::NoModifier, QString(), false);
    QCoreApplication::processEvents();
    for (int repeat = 0; repeat < 20; ++repeat) {
      clock.pass(std::chrono::seconds(2));
      qt_handleKeyEvent(target, QEvent::KeyPress, c.key, Qt::NoModifier, QString(), true);
      QCoreApplication::processEvents();
    }
    qt_handleKeyEvent(target, QEvent::KeyRelease, c.key, Qt::NoModifier, QString(), false);
    ASSERT_TRUE(DispatchPosted());
    EXPECT_EQ(ticketBodies().size(), before + 1);
  }

  // Presses (not repeats) at these milliseconds from the last query by a key, F5 and Enter
  // in turn; the ones marked start a query.
  const struct {
    int at;
    bool queries;
  } presses[] = {{5000, true}, {400, false}, {999, false}, {1000, true},
                 {300, false}, {1500, true}, {0, false}};
  int sinceQuery = 0;
  for (std::size_t i = 0; i < std::size(presses); ++i) {
    SCOPED_TRACE(i);
    clock.pass(std::chrono::milliseconds(presses[i].at - sinceQuery));
    sinceQuery = presses[i].queries ? 0 : presses[i].at;
    const std::size_t before = ticketBodies().size();
    if (i % 2 == 0) {
      key(Qt::Key_F5);
    } else {
      departure->setFocus();
      QTest::keyClick(departure, Qt::Key_Return);
    }
    ASSERT_TRUE(DispatchPosted());
    EXPECT_EQ(ticketBodies().size(), before + (presses[i].queries ? 1 : 0));
  }
}

// The names under a box close once the focus leaves the box or another page shows, and
// only one box shows names at a time.
TEST_F(ResultListTest, SuggestionsCloseWhenTheFocusLeavesTheBoxOrThePageChanges) {
  auto* departure = dynamic_cast<GuiComboBox*>(widgetAs<QComboBox>(发站组合框));
  auto* arrival = dynamic_cast<GuiComboBox*>(widgetAs<QComboBox>(到站组合框));
  ASSERT_NE(departure, nullptr);
  ASSERT_NE(arrival, nullptr);
  const struct {
    const char* what;
    std::function<void()> leave;
    bool arrivalOpen;  // the arrival box shows its own names afterwards
  } cases[] = {
      {"a click into 到站", [&] { clickAt(到站组合框, QPoint(10, arrival->height() / 2)); }, false},
      {"Tab", [&] { key(Qt::Key_Tab); }, false},
      {"a click on another page's tab", [&] { showPage(2); }, false},
      {"Ctrl+Tab", [&] { key(Qt::Key_Tab, Qt::ControlModifier); }, false},
      {"a click on the result list", [&] { clickAt(列表框, QPoint(60, 60)); }, false},
      {"letters typed into 到站", [&] { typeInto(到站组合框, "sh"); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    showPage(1);
    for (const UnitId box : {发站组合框, 到站组合框}) SetComboEditText(kMainWindow, box, "");
    arrival->hideSuggestions();
    typeInto(发站组合框, "bj");
    ASSERT_TRUE(waitUntil([&] { return departure->suggestionsOpen(); }));
    c.leave();
    if (c.arrivalOpen) {
      EXPECT_TRUE(waitUntil([&] { return arrival->suggestionsOpen(); }));
    }
    ASSERT_TRUE(DispatchPosted());
    EXPECT_FALSE(departure->suggestionsOpen());
    EXPECT_EQ(arrival->suggestionsOpen(), c.arrivalOpen);
  }
}

TEST_F(ResultListTest, SuggestionsOpenUnderTheBoxStillBeingTypedIn) {
  auto* box = dynamic_cast<GuiComboBox*>(widgetAs<QComboBox>(发站组合框));
  ASSERT_NE(box, nullptr);
  typeInto(发站组合框, "bj");
  ASSERT_TRUE(waitUntil([&] { return box->suggestionsOpen(); })) << "the names stayed hidden";
  EXPECT_EQ(ComboItemCount(kMainWindow, 发站组合框), 2);
  EXPECT_EQ(box->lineEdit()->text(), QStringLiteral("bj"));
  EXPECT_EQ(box->lineEdit()->cursorPosition(), 2);
  EXPECT_EQ(focusedControl(), 发站组合框);
  EXPECT_FALSE(dropDownOpen(发站组合框)) << "the box's own list took the keyboard";
  // Typing on asks again; the list shows the new names.
  typeInto(发站组合框, "x");
  EXPECT_EQ(box->lineEdit()->text(), QStringLiteral("bjx"));
  ASSERT_TRUE(waitUntil([&] { return box->suggestionsOpen(); }));
  key(Qt::Key_Escape);
  EXPECT_FALSE(box->suggestionsOpen());
  EXPECT_EQ(box->lineEdit()->text(), QStringLiteral("bjx"));
  // Down and Enter pick the second name, as a pick from the list does.
  typeInto(发站组合框, "y");
  ASSERT_TRUE(waitUntil([&] { return box->suggestionsOpen(); }));
  key(Qt::Key_Down);
  key(Qt::Key_Return);
  EXPECT_EQ(ComboEditText(kMainWindow, 发站组合框), "北京西"_gbk);
  EXPECT_FALSE(box->suggestionsOpen());

  // A reply that comes after the user has clicked elsewhere opens nothing. The typing
  // returns only once the reply is in.
  holdSuggestions_ = true;
  QTimer::singleShot(100, [&] {
    clickAt(列表框, QPoint(60, 60));
    holdSuggestions_ = false;
  });
  typeInto(到站组合框, "sh");
  EXPECT_EQ(focusedControl(), 列表框);
  auto* arrival = dynamic_cast<GuiComboBox*>(widgetAs<QComboBox>(到站组合框));
  ASSERT_TRUE(waitUntil([&] { return ComboItemCount(kMainWindow, 到站组合框) == 2; }));
  DispatchPosted();
  EXPECT_FALSE(arrival->suggestionsOpen());
}

TEST_F(ResultListTest, TheWindowGrowsWithTheListAndTheBrowserAndNoLessThanItsLayout) {
  const QSize layout = window()->size();
  window()->resize(layout.width() + 200, layout.height() + 150);
  ASSERT_TRUE(waitUntil([&] { return window()->width() == layout.width() + 200; }));
  struct Case {
    UnitId control;
    int left, top, width, height;
  };
  const Case grown[] = {
      {列表框, 8, 216, 983, 310},      {浏览器, 1, 536, 990, 160},
      {主选择夹, 0, 0, 994, 534},      {外形框1, 128, 0, 864, 30},
      {查询按钮, 481, 115, 56, 24},    {信息标签, 8, 192, 606, 24},
      {透明标签3, 614, 184, 178, 30},  {月组合框, 81, 42, 42, 20},
      {提醒列表框, 8, 40, 976, 450},   {取消提醒按钮, 8, 498, 80, 24},
      {全部取消按钮, 96, 498, 80, 24}, {多日列表框, 8, 90, 976, 436},
      {多日说明标签, 8, 40, 976, 16},  {多日进度标签, 396, 66, 588, 16},
  };
  for (const Case& c : grown) {
    EXPECT_EQ(ControlLeft(kMainWindow, c.control), c.left) << c.control;
    EXPECT_EQ(ControlTop(kMainWindow, c.control), c.top) << c.control;
    EXPECT_EQ(ControlWidth(kMainWindow, c.control), c.width) << c.control;
    EXPECT_EQ(ControlHeight(kMainWindow, c.control), c.height) << c.control;
  }
  // Every other control keeps the layout's place and size.
  for (const ControlLayout& control : MainWindowLayout().controls) {
    if (control.kind == ControlKind::Timer || control.id == 跑马灯标签) continue;
    bool anchored = false;
    for (const Case& c : grown) anchored = anchored || c.control == control.id;
    if (anchored) continue;
    EXPECT_EQ(ControlTop(kMainWindow, control.id), control.top) << control.id;
    EXPECT_EQ(ControlWidth(kMainWindow, control.id), control.width) << control.id;
    EXPECT_EQ(ControlHeight(kMainWindow, control.id), control.height) << control.id;
  }
  // The list's page fills the grown container: its rows show to the bottom.
  EXPECT_EQ(widget(列表框)->parentWidget()->height(), 534 - 30);
  window()->resize(layout.width() - 100, layout.height() - 100);
  DispatchPosted();
  EXPECT_EQ(window()->size(), layout);
  EXPECT_EQ(ControlWidth(kMainWindow, 列表框), 783);
}

// The arrows on the closed month box: a key that changes the month is a pick of it, which
// puts the day back on "1"; one that goes past either end of the list changes nothing.
TEST_F(ResultListTest, ArrowsPastTheEndOfTheMonthsKeepTheDay) {
  struct Case {
    int month;  // selection before
    Qt::Key key;
    int monthAfter, dayAfter;
  };
  for (const Case& c : {Case{11, Qt::Key_Down, 11, 24}, Case{0, Qt::Key_Up, 0, 24},
                        Case{10, Qt::Key_Down, 11, 0}}) {
    SetComboSelection(kMainWindow, 月组合框, c.month);
    SetComboSelection(kMainWindow, 日组合框, 24);
    widget(月组合框)->setFocus();
    key(c.key);
    EXPECT_EQ(ComboSelection(kMainWindow, 月组合框), c.monthAfter) << c.month;
    EXPECT_EQ(ComboSelection(kMainWindow, 日组合框), c.dayAfter) << c.month;
  }
}

TEST_F(ResultListTest, TheQueryAndFilterButtonsExplainThemselvesAndTheAboutPageGivesTheVersion) {
  const UnitId explained[] = {查询按钮,   学生按钮,   农民工按钮, 全部单选框, 始发单选框,
                              终到单选框, 始终单选框, 过路单选框, 全部选择框, 特快选择框,
                              直特选择框, 动车选择框, 快速选择框, 普快选择框, 临客选择框};
  std::vector<QString> tips;
  for (const UnitId control : explained) {
    const QString tip = widget(control)->toolTip();
    EXPECT_FALSE(tip.isEmpty()) << control;
    EXPECT_EQ(std::count(tips.begin(), tips.end(), tip), 0) << control << " says what another says";
    tips.push_back(tip);
  }
  EXPECT_TRUE(widget(列表框)->toolTip().isEmpty());
  // Under the disclaimer: the version, the licence, the settings file and how a real host
  // is set.
  const Text about = ControlCaption(kMainWindow, 编辑框1);
  const std::size_t end = about.find("不影响其余条款的效力。"_gbk);
  ASSERT_NE(end, Text::npos);
  const Text under = about.substr(end);
  for (const Text& line : {"\r\n版本："_gbk + ProgramVersion() + "\r\n", "\r\n许可：MIT 许可证"_gbk,
                           "\r\n设置文件："_gbk + SettingsFilePath() + "\r\n", Text("[hosts]"),
                           Text("ticket = "), Text("QUENLOR_TICKET_HOST")}) {
    EXPECT_NE(under.find(line), Text::npos) << line;
  }
}

}  // namespace
