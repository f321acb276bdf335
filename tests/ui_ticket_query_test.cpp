// The remaining-ticket query through the real window: real clicks and keys, the request
// as it arrives on a loopback server, and the list, labels and weather page it leaves.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "net/http_fetch.h"
#include "platform/gui_runtime.h"
#include "platform/qt/qstring_text.h"
#include "platform/worker_wait.h"
#include "query/ticket_reply.h"
#include "support/information_line_checks.h"
#include "support/main_window_fixture.h"
#include "support/recording_server.h"
#include "support/runtime_widgets.h"
#include "support/sample_rows.h"
#include "support/sample_service.h"
#include "support/ticket_reply_fixtures.h"
#include "window/controls.h"

namespace {

const char kTicketPath[] = "/TrainQuery/iframeLeftTicketByStation.jsp";

// The value of `key` in a form body, or "<absent>".
std::string FormValue(const std::string& body, const std::string& key) {
  const std::string prefix = key + "=";
  std::size_t at = 0;
  while (true) {
    const std::size_t end = body.find('&', at);
    const std::string field = body.substr(at, end == std::string::npos ? end : end - at);
    if (field.rfind(prefix, 0) == 0) return field.substr(prefix.size());
    if (end == std::string::npos) return "<absent>";
    at = end + 1;
  }
}

// The main window with helpers to run a query the way the user does.
class QueryWindowTest : public MainWindowTest {
 protected:
  // Clicks a query button and waits until the query has written its summary line.
  void runQuery(UnitId button) {
    const Text marker = "(waiting)";
    SetControlCaption(kMainWindow, 信息标签, marker);
    click(button);
    EXPECT_TRUE(waitUntil([&] { return ControlCaption(kMainWindow, 信息标签) != marker; }));
  }

  void fillStations(const QString& departure, const QString& arrival) {
    typeInto(发站组合框, departure);
    typeInto(到站组合框, arrival);
  }

  // Empties the edit field of a station box with real keys.
  void clearBox(UnitId combo) {
    QLineEdit* edit = widgetAs<QComboBox>(combo)->lineEdit();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
  }
};

// The main window talking to a loopback server whose ticket answers the test decides.
class TicketQueryWindowTest : public QueryWindowTest {
 protected:
  TicketQueryWindowTest()
      : server_([this](const RecordedRequest& request) { return Answer(request); }) {}

  void SetUp() override {
    setenv("QUENLOR_TICKET_HOST", server_.hostPort().c_str(), 1);
    setenv("QUENLOR_WEATHER_HOST", server_.hostPort().c_str(), 1);
    QueryWindowTest::SetUp();
  }

  std::string Answer(const RecordedRequest& request) {
    if (request.requestLine.find(kTicketPath) == std::string::npos) {
      return RecordingServer::Response(200, "<complete></complete>");
    }
    std::function<void()> before;
    std::vector<std::string> extra;
    {
      std::lock_guard<std::mutex> lock(answerMutex_);
      before = onTicketRequest_;
      if (!cookie_.empty()) extra.push_back("Set-Cookie: " + cookie_ + "; Path=/");
    }
    if (before) before();
    return RecordingServer::Response(200, ExampleTicketReply().reply, extra);
  }

  // The ticket requests received so far.
  std::vector<RecordedRequest> ticketRequests() const {
    std::vector<RecordedRequest> found;
    for (const RecordedRequest& request : server_.requests()) {
      if (request.requestLine.find(kTicketPath) != std::string::npos) found.push_back(request);
    }
    return found;
  }

  // Runs a query through `button` and returns the body of the request it sent ("" when
  // none or more than one came).
  std::string query(UnitId button) {
    const std::size_t before = ticketRequests().size();
    runQuery(button);
    const std::vector<RecordedRequest> requests = ticketRequests();
    if (requests.size() != before + 1) return "";
    return requests.back().body;
  }

  Text weatherAddress(const std::string& encodedCity) const {
    return "http://" + server_.hostPort() + "/weather/get.asp?city=" + encodedCity;
  }

  // A cookie that every ticket answer sets, when not empty.
  void setCookie(const std::string& cookie) {
    std::lock_guard<std::mutex> lock(answerMutex_);
    cookie_ = cookie;
  }
  // Runs on the server's thread before each ticket answer.
  void setOnTicketRequest(std::function<void()> action) {
    std::lock_guard<std::mutex> lock(answerMutex_);
    onTicketRequest_ = std::move(action);
  }

 private:
  std::mutex answerMutex_;
  std::string cookie_;
  std::function<void()> onTicketRequest_;

 protected:
  RecordingServer server_;
};

const char kExampleBodyTail[] =
    "&nmonth3=02&nmonth3_new_value=true&nday3=01&nday3_new_value=false"
    "&startStation_ticketLeft=%E5%8C%97%E4%BA%AC&startStation_ticketLeft_new_value=false"
    "&arriveStation_ticketLeft=%E4%B8%8A%E6%B5%B7&arriveStation_ticketLeft_new_value=false"
    "&trainCode=&trainCode_new_value=true&rFlag=1&name_ckball=value_ckball&tFlagT=T"
    "&tFlagZ=Z&tFlagDC=DC&tFlagK=K&tFlagPK=PK&tFlagQT=QT";

TEST_F(TicketQueryWindowTest, EachButtonPostsTheExampleAndShowsTheReply) {
  pickItem(月组合框, 1);  // "2"; the day goes back to "1"
  fillStations("北京", "上海");
  struct Case {
    UnitId button;
    const char* lx;
  };
  for (const Case& c : {Case{查询按钮, "00"}, Case{学生按钮, "0X"}, Case{农民工按钮, "0M"}}) {
    SCOPED_TRACE(c.lx);
    ListViewDeleteAllRows(kMainWindow, 列表框);
    SetControlCaption(kMainWindow, 更新时间标签, "--");
    const std::size_t navigationsBefore = navigations.size();

    EXPECT_EQ(query(c.button), std::string("lx=") + c.lx + kExampleBodyTail);
    const RecordedRequest request = ticketRequests().back();
    EXPECT_EQ(request.requestLine, std::string("POST ") + kTicketPath + " HTTP/1.1");
    EXPECT_EQ(request.Header("Host"), server_.hostPort());

    EXPECT_EQ(ControlCaption(kMainWindow, 更新时间标签), "15:00");
    // 1 February, picked on 17 May 2010, lies in 2011.
    EXPECT_EQ(ControlCaption(kMainWindow, 信息标签),
              "日期：20110201；北京→上海列车过路车余票信息3条："_gbk);
    const std::vector<std::vector<Text>>& rows = ExampleTicketReply().rows;
    ASSERT_EQ(ListViewRowCount(kMainWindow, 列表框), static_cast<int>(rows.size()));
    for (std::size_t row = 0; row < rows.size(); ++row) {
      for (std::size_t column = 0; column < rows[row].size(); ++column) {
        EXPECT_EQ(
            ListViewCell(kMainWindow, 列表框, static_cast<int>(row), static_cast<int>(column)),
            rows[row][column])
            << "row " << row << " column " << column;
      }
    }
    ASSERT_EQ(navigations.size(), navigationsBefore + 1);
    EXPECT_EQ(navigations.back(), weatherAddress("%C9%CF%BA%A3"));
  }
}

TEST_F(TicketQueryWindowTest, StopKindFollowsTheClickedRadioButton) {
  fillStations("北京", "上海");
  struct Case {
    UnitId radio;
    const char* rFlag;
  };
  const Case cases[] = {{始发单选框, "3"},
                        {终到单选框, "4"},
                        {始终单选框, "5"},
                        {过路单选框, "2"},
                        {全部单选框, "1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rFlag);
    click(c.radio);
    ASSERT_TRUE(IsChecked(kMainWindow, c.radio));
    EXPECT_EQ(FormValue(query(查询按钮), "rFlag"), c.rFlag);
  }
}

TEST_F(TicketQueryWindowTest, ClassParametersFollowTheClickedBoxes) {
  fillStations("北京", "上海");
  struct Case {
    const char* name;
    std::vector<UnitId> clicks;
    const char* tail;  // the body from "&rFlag=" on
  };
  const Case cases[] = {
      {"as the window opens",
       {},
       "&rFlag=1&name_ckball=value_ckball&tFlagT=T&tFlagZ=Z&tFlagDC=DC"
       "&tFlagK=K&tFlagPK=PK&tFlagQT=QT"},
      {"all classes cleared", {全部选择框}, "&rFlag=1"},
      {"extra trains alone", {临客选择框}, "&rFlag=1&tFlagQT=QT"},
      {"express added", {特快选择框}, "&rFlag=1&tFlagT=T&tFlagQT=QT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (UnitId box : c.clicks) click(box);
    const std::string body = query(查询按钮);
    const std::size_t at = body.find("&rFlag=");
    ASSERT_NE(at, std::string::npos) << body;
    EXPECT_EQ(body.substr(at), c.tail);
  }
}

TEST_F(TicketQueryWindowTest, MonthAndDayDigitsOfThePickedDate) {
  fillStations("北京", "上海");
  pickItem(月组合框, 11);  // "12"
  pickItem(日组合框, 4);   // "5"
  const std::string body = query(查询按钮);
  EXPECT_EQ(FormValue(body, "nmonth3"), "12");
  EXPECT_EQ(FormValue(body, "nday3"), "05");
  EXPECT_EQ(ControlCaption(kMainWindow, 信息标签),
            "日期：20101205；北京→上海列车过路车余票信息3条："_gbk);
}

TEST_F(TicketQueryWindowTest, MissingStationOnlyPromptsAndSendsNothing) {
  struct Case {
    bool clearDeparture;
    bool clearArrival;
    std::string prompt;
  };
  const Case cases[] = {
      {true, true, "提示：请输入发站名称！"},
      {true, false, "提示：请输入发站名称！"},
      {false, true, "提示：请输入到站名称！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prompt + (c.clearArrival ? " (both empty)" : ""));
    clearBox(发站组合框);
    clearBox(到站组合框);
    fillStations("北京", "上海");
    query(查询按钮);  // a result to keep
    if (c.clearDeparture) clearBox(发站组合框);
    if (c.clearArrival) clearBox(到站组合框);
    const std::size_t requestsBefore = ticketRequests().size();
    const std::size_t navigationsBefore = navigations.size();
    const Text updateTime = ControlCaption(kMainWindow, 更新时间标签);
    const int rows = ListViewRowCount(kMainWindow, 列表框);

    click(查询按钮);
    RuntimeProcessPendingEvents();
    EXPECT_EQ(ControlCaption(kMainWindow, 信息标签), GbkFromUtf8(c.prompt));
    EXPECT_EQ(ticketRequests().size(), requestsBefore);
    EXPECT_EQ(navigations.size(), navigationsBefore);
    EXPECT_EQ(ControlCaption(kMainWindow, 更新时间标签), updateTime);
    EXPECT_EQ(ListViewRowCount(kMainWindow, 列表框), rows);
  }
}

// Each way a query can fail is said in red in place of the summary line, naming the host
// as configured; the list is emptied, the update time shows "--:--", and the weather page
// still follows the arrival station.
TEST_F(TicketQueryWindowTest, EachFailureIsSaidInRedAndEmptiesTheResult) {
  const std::string hugeLine = "X-Big: " + std::string(100 * 1024, 'x') + "\r\n";
  struct Case {
    const char* name;
    std::optional<std::string> reply;  // the raw answer; none: the connection never answers
    bool listening;                    // false: nothing listens on the port
    const char* words;
    // In place of the request's own 10 s, so that the case does not wait them out.
    std::optional<std::chrono::milliseconds> timeout;
  };
  using std::chrono_literals::operator""ms;
  const Case cases[] = {
      {"connection refused", std::nullopt, false, "无法连接余票查询服务", std::nullopt},
      {"no answer within the time-out", std::nullopt, true, "余票查询服务10秒内没有回答", 1500ms},
      {"status 500", RecordingServer::Response(500, "oops"), true, "余票查询服务回答了错误500",
       std::nullopt},
      {"status 404", RecordingServer::Response(404, "本次信息更新时间为09:00\""), true,
       "余票查询服务回答了错误404", std::nullopt},
      {"no update-time marker", RecordingServer::Response(200, "<html>closed</html>"), true,
       "余票查询服务的回答无法识别", std::nullopt},
      {"a header line past the limit", "HTTP/1.1 200 OK\r\n" + hugeLine + "\r\n", true,
       "余票查询服务的回答无法识别", std::nullopt},
  };
  fillStations("北京", "上海");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setenv("QUENLOR_TICKET_HOST", server_.hostPort().c_str(), 1);
    query(查询按钮);
    ASSERT_GT(ListViewRowCount(kMainWindow, 列表框), 0);

    ScriptedServer failing([&c](int s, const ScriptedServer& self) {
      RecordedRequest request;
      ReadHttpRequest(s, request);
      if (c.reply) {
        WriteAll(s, *c.reply);
        return;
      }
      while (!self.stopping()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    const std::string host =
        c.listening ? failing.hostPort() : "127.0.0.1:" + std::to_string(UnusedLoopbackPort());
    setenv("QUENLOR_TICKET_HOST", host.c_str(), 1);
    const std::size_t navigationsBefore = navigations.size();
    const Text expected = "查询失败："_gbk + GbkFromUtf8(c.words) + "（"_gbk + host + "）。"_gbk;
    SetFetchTimeoutForTesting(c.timeout);
    click(查询按钮);
    const bool said = waitUntil([&] { return ControlCaption(kMainWindow, 信息标签) == expected; },
                                std::chrono::seconds(20));
    SetFetchTimeoutForTesting(std::nullopt);
    ASSERT_TRUE(said) << ControlCaption(kMainWindow, 信息标签);
    EXPECT_EQ(LabelTextColour(kMainWindow, 信息标签).red, 255);
    EXPECT_EQ(LabelTextColour(kMainWindow, 信息标签).green, 0);
    EXPECT_EQ(ListViewRowCount(kMainWindow, 列表框), 0);
    EXPECT_EQ(ControlCaption(kMainWindow, 更新时间标签), "--:--");
    ASSERT_EQ(navigations.size(), navigationsBefore + 1);
    EXPECT_EQ(navigations.back(), weatherAddress("%C9%CF%BA%A3"));
  }
}

// An answer with the update-time marker and no rows is a real answer: no train has tickets.
TEST_F(TicketQueryWindowTest, AnswerWithoutRowsIsStillAnAnswer) {
  fillStations("北京", "上海");
  RecordingServer empty([](const RecordedRequest&) {
    return RecordingServer::Response(
        200, "<html>余票信息每小时更新一次，本次信息更新时间为16:00\"<script></script></html>");
  });
  // A failure first, so that the colour has to come back.
  setenv("QUENLOR_TICKET_HOST", ("127.0.0.1:" + std::to_string(UnusedLoopbackPort())).c_str(), 1);
  runQuery(查询按钮);
  ASSERT_EQ(LabelTextColour(kMainWindow, 信息标签).red, 255);
  setenv("QUENLOR_TICKET_HOST", empty.hostPort().c_str(), 1);
  runQuery(查询按钮);
  EXPECT_EQ(ControlCaption(kMainWindow, 信息标签),
            "日期：20100517；北京→上海列车过路车余票信息0条："_gbk);
  const Rgb colour = LabelTextColour(kMainWindow, 信息标签);
  EXPECT_EQ(std::make_tuple(colour.red, colour.green, colour.blue), std::make_tuple(0, 128, 0));
  EXPECT_EQ(ControlCaption(kMainWindow, 更新时间标签), "16:00");
  EXPECT_EQ(ListViewRowCount(kMainWindow, 列表框), 0);
}

TEST_F(TicketQueryWindowTest, SessionCookieOfTheFirstAnswerComesBack) {
  fillStations("北京", "上海");
  const std::string cookie =
      "QUENLOR_SESSION=" +
      std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  setCookie(cookie);
  query(查询按钮);
  query(学生按钮);
  const std::vector<RecordedRequest> requests = ticketRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].Header("Cookie").find(cookie), std::string::npos);
  EXPECT_NE(requests[1].Header("Cookie").find(cookie), std::string::npos)
      << requests[1].Header("Cookie");
}

// Holds the server's answer until the window thread lets it go, so a test can look at
// the window while the query waits.
struct HeldAnswer {
  std::atomic<bool> arrived{false};
  std::atomic<bool> released{false};
  void hold() {
    arrived = true;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!released && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
};

// Runs `during` on the window thread once the held request has reached the server,
// then releases the answer. Gives up (releasing, without `during`) after five seconds.
void WhileHeld(HeldAnswer& held, std::function<void()> during) {
  auto* poll = new QTimer;
  poll->setInterval(5);
  auto ticks = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, [poll, &held, during, ticks] {
    const bool giveUp = ++*ticks > 1000;
    if (!held.arrived && !giveUp) return;
    poll->stop();
    if (held.arrived) during();
    held.released = true;
    poll->deleteLater();
  });
  poll->start();
}

TEST_F(TicketQueryWindowTest, PointerShowsBusyWhileTheQueryWaits) {
  fillStations("北京", "上海");
  HeldAnswer held;
  setOnTicketRequest([&held] { held.hold(); });
  int shapeDuringWait = -1;
  bool buttonEnabled = false;
  WhileHeld(held, [&] {
    const QCursor* cursor = QApplication::overrideCursor();
    shapeDuringWait = cursor != nullptr ? cursor->shape() : -1;
    buttonEnabled = widget(查询按钮)->isEnabled() && widget(学生按钮)->isEnabled();
  });
  query(查询按钮);
  EXPECT_EQ(shapeDuringWait, Qt::BusyCursor);
  EXPECT_TRUE(buttonEnabled);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// From the press until the answer the line says what is asked; Escape, wherever the focus is
// in the window, or the result list's menu item 取消查询 (there only while a query waits) ends
// the wait at once, before the answer: the line says so, the list keeps nothing, and the log
// line says cancelled rather than timed out.
TEST_F(TicketQueryWindowTest, AWaitingQuerySaysSoAndEscapeOrTheMenuCancelsIt) {
  QTableView* list = widgetAs<QTableView>(列表框);
  const auto rightClickOnFirstRow = [this, list] {
    const QPoint at =
        list->viewport()->mapTo(window(), list->visualRect(list->model()->index(0, 1)).center());
    QTest::mouseClick(window()->windowHandle(), Qt::RightButton, {}, at);
  };
  const std::vector<std::string> idleMenu = {"有票时提醒我", "复制", "全选", "查看这几天"};
  const std::vector<std::string> waitingMenu = {"有票时提醒我", "复制", "全选", "查看这几天",
                                                "取消查询"};
  struct Case {
    const char* name;
    std::function<void()> cancel;  // on the window thread, while the answer is held
  };
  std::vector<std::string> menuDuringWait;
  const Case cases[] = {
      {"Escape in a station box",
       [this] {
         widgetAs<QComboBox>(到站组合框)->lineEdit()->setFocus();
         key(Qt::Key_Escape);
       }},
      {"Escape in the result list",
       [this, list] {
         list->setFocus();
         key(Qt::Key_Escape);
       }},
      {"the menu item", [&] { menuDuringWait = PickFromNextMenu(rightClickOnFirstRow, 4); }},
  };
  fillStations("北京", "上海");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setOnTicketRequest(nullptr);
    query(查询按钮);
    ASSERT_GT(ListViewRowCount(kMainWindow, 列表框), 0);
    EXPECT_EQ(PickFromNextMenu(rightClickOnFirstRow, 99), idleMenu);

    HeldAnswer held;
    std::atomic<bool> answered{false};
    setOnTicketRequest([&] {
      held.hold();
      answered = true;
    });
    Text lineDuringWait;
    Rgb colourDuringWait{};
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
      if (!held.arrived) return;
      poll->stop();
      poll->deleteLater();
      lineDuringWait = ControlCaption(kMainWindow, 信息标签);
      colourDuringWait = LabelTextColour(kMainWindow, 信息标签);
      c.cancel();
    });
    poll->start();
    const std::size_t navigationsBefore = navigations.size();
    testing::internal::CaptureStderr();
    click(学生按钮);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(answered) << "the wait lasted until the answer";
    held.released = true;

    EXPECT_EQ(lineDuringWait, "正在查询北京→上海的余票…"_gbk);
    EXPECT_EQ(colourDuringWait.red, 0);
    EXPECT_EQ(colourDuringWait.green, 128);
    EXPECT_EQ(ControlCaption(kMainWindow, 信息标签), "已取消查询。"_gbk);
    EXPECT_EQ(LabelTextColour(kMainWindow, 信息标签).green, 128);
    EXPECT_EQ(ControlCaption(kMainWindow, 更新时间标签), "--:--");
    EXPECT_EQ(ListViewRowCount(kMainWindow, 列表框), 0);
    EXPECT_EQ(navigations.size(), navigationsBefore);
    EXPECT_NE(log.find(" failed: cancelled\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("in time"), std::string::npos) << log;
    // The abandoned answer, let go now, reaches nothing.
    ASSERT_TRUE(waitUntil([&] { return answered.load(); }));
    // Its worker has ended and what it left for the window has been handled.
    ASSERT_TRUE(waitUntil([] { return LiveWorkerThreads() == 0; }));
    ASSERT_TRUE(DispatchPosted());
    EXPECT_EQ(ListViewRowCount(kMainWindow, 列表框), 0);
    EXPECT_EQ(ControlCaption(kMainWindow, 信息标签), "已取消查询。"_gbk);
  }
  EXPECT_EQ(menuDuringWait, waitingMenu);
}

TEST_F(TicketQueryWindowTest, SummaryAndWeatherUseTheStationsShownAfterTheReply) {
  struct Case {
    const char* name;
    UnitId box;         // emptied while the reply is awaited
    const char* typed;  // then typed into it, UTF-8
    const char* line;   // the summary line, UTF-8
    const char* city;   // what follows "city=" in the weather address
  };
  const Case cases[] = {
      {"arrival changed", 到站组合框, "广州", "日期：20100517；北京→广州列车过路车余票信息3条：",
       "%B9%E3%D6%DD"},
      // Looked up as it is: the fixed page is only the one the window opens with.
      {"arrival emptied", 到站组合框, "", "日期：20100517；北京→列车过路车余票信息3条：", ""},
      {"departure changed", 发站组合框, "天津", "日期：20100517；天津→上海列车过路车余票信息3条：",
       "%C9%CF%BA%A3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearBox(发站组合框);
    clearBox(到站组合框);
    fillStations("北京", "上海");
    HeldAnswer held;
    setOnTicketRequest([&held] { held.hold(); });
    WhileHeld(held, [this, &c] {
      clearBox(c.box);
      typeInto(c.box, QString::fromUtf8(c.typed));
    });
    const std::string body = query(查询按钮);
    setOnTicketRequest(nullptr);
    EXPECT_EQ(FormValue(body, "startStation_ticketLeft"), "%E5%8C%97%E4%BA%AC");   // 北京
    EXPECT_EQ(FormValue(body, "arriveStation_ticketLeft"), "%E4%B8%8A%E6%B5%B7");  // 上海
    EXPECT_EQ(ControlCaption(kMainWindow, 信息标签), GbkFromUtf8(c.line));
    EXPECT_EQ(navigations.back(), weatherAddress(c.city));
  }
}

// A server whose answer tells which query it answers: its update time and its one train
// come from the arrival station asked for. The answer to 上海 can be held.
class RacingQueriesTest : public QueryWindowTest {
 protected:
  RacingQueriesTest()
      : racing_([this](const RecordedRequest& request) { return Answer(request); }) {}

  void SetUp() override {
    setenv("QUENLOR_TICKET_HOST", racing_.hostPort().c_str(), 1);
    setenv("QUENLOR_WEATHER_HOST", racing_.hostPort().c_str(), 1);
    QueryWindowTest::SetUp();
  }

  std::string Answer(const RecordedRequest& request) {
    if (request.requestLine.find(kTicketPath) == std::string::npos)
      return RecordingServer::Response(200, "<complete></complete>");
    const bool toShanghai =
        FormValue(request.body, "arriveStation_ticketLeft") == "%E4%B8%8A%E6%B5%B7";  // 上海
    if (toShanghai) held.hold();
    const std::string train = toShanghai ? "OLD1" : "NEW1";
    const std::string reply = "<html>本次信息更新时间为" +
                              std::string(toShanghai ? "08:00" : "09:00") +
                              "\"<script>parent.mygrid.addRow(1,0," + train + "^x,北京^x,到^x," +
                              "06:00,18:00,12:00,1,2,3,4,5,6,7,8,9,x);</script></html>";
    return RecordingServer::Response(200, reply);
  }

  std::size_t ticketRequests() const {
    std::size_t count = 0;
    for (const RecordedRequest& request : racing_.requests())
      count += request.requestLine.find(kTicketPath) != std::string::npos;
    return count;
  }

  // Presses 查询按钮 with the answer to 上海 held, runs `during` while it is held, and
  // waits until every query has ended.
  void queryHeld(std::function<void()> during) {
    WhileHeld(held, std::move(during));
    click(查询按钮);
    EXPECT_TRUE(waitUntil([] { return QApplication::overrideCursor() == nullptr; },
                          std::chrono::seconds(10)));
  }

  HeldAnswer held;
  RecordingServer racing_;
};

TEST_F(RacingQueriesTest, AnAnswerOvertakenByANewerQueryIsDropped) {
  fillStations("北京", "上海");
  queryHeld([this] {
    clearBox(到站组合框);
    typeInto(到站组合框, "广州");
    runQuery(查询按钮);  // the newer query, answered at once
  });
  EXPECT_EQ(ticketRequests(), 2u);
  EXPECT_EQ(ControlCaption(kMainWindow, 信息标签),
            "日期：20100517；北京→广州列车过路车余票信息1条："_gbk);
  EXPECT_EQ(ControlCaption(kMainWindow, 更新时间标签), "09:00");
  ASSERT_EQ(ListViewRowCount(kMainWindow, 列表框), 1);
  EXPECT_EQ(ListViewCell(kMainWindow, 列表框, 0, 1), "NEW1");
  ASSERT_FALSE(navigations.empty());
  EXPECT_EQ(navigations.back(),
            "http://" + racing_.hostPort() + "/weather/get.asp?city=%B9%E3%D6%DD");  // 广州
}

TEST_F(RacingQueriesTest, PressingTheSameQueryAgainWhileItWaitsSendsNothingNew) {
  fillStations("北京", "上海");
  const std::size_t navigationsBefore = navigations.size();
  queryHeld([this] {
    click(查询按钮);
    click(查询按钮);
  });
  EXPECT_EQ(ticketRequests(), 1u);
  EXPECT_EQ(ControlCaption(kMainWindow, 更新时间标签), "08:00");
  ASSERT_EQ(ListViewRowCount(kMainWindow, 列表框), 1);
  EXPECT_EQ(ListViewCell(kMainWindow, 列表框, 0, 1), "OLD1");
  EXPECT_EQ(navigations.size(), navigationsBefore + 1);
}

// The information line is one line: a longer one ends in "…" within the label, and the
// whole line is in the label's tool tip; a line that fits has none.
TEST_F(TicketQueryWindowTest, LongInformationLineIsElidedWithTheWholeLineInTheToolTip) {
  struct Case {
    const char* departure;
    const char* arrival;
    bool elided;
  };
  const Case cases[] = {
      {"北京西", "上海", false},
      {"乌鲁木齐南乌鲁木齐南乌鲁木齐南", "呼和浩特东呼和浩特东呼和浩特东呼和浩特东", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.departure);
    clearBox(发站组合框);
    clearBox(到站组合框);
    fillStations(QString::fromUtf8(c.departure), QString::fromUtf8(c.arrival));
    runQuery(查询按钮);
    const Text whole = "日期：20100517；"_gbk + GbkFromUtf8(c.departure) + "→"_gbk +
                       GbkFromUtf8(c.arrival) + "列车过路车余票信息3条："_gbk;
    ExpectInformationLineOnOneLine(whole, c.elided);
    // The toolkit shows the tip it was given.
    EXPECT_EQ(widget(信息标签)->toolTip(), c.elided ? DisplayFromGbk(whole) : QString());
  }
}

// The window against the real sample service.
class TicketQueryServiceTest : public QueryWindowTest {
 protected:
  TicketQueryServiceTest() { service_.PointProgramHere(); }
  SampleService service_;
};

TEST_F(TicketQueryServiceTest, EachButtonFillsTheListLabelsAndWeather) {
  fillStations("北京", "上海");
  for (UnitId button : {查询按钮, 学生按钮, 农民工按钮}) {
    SCOPED_TRACE(button);
    ListViewDeleteAllRows(kMainWindow, 列表框);
    SetControlCaption(kMainWindow, 更新时间标签, "--");
    navigations.clear();
    runQuery(button);

    const int rows = ListViewRowCount(kMainWindow, 列表框);
    ASSERT_GT(rows, 0);
    for (int row = 0; row < rows; ++row) {
      EXPECT_EQ(ListViewCell(kMainWindow, 列表框, row, 0), std::to_string(row + 1));
      EXPECT_FALSE(ListViewCell(kMainWindow, 列表框, row, 1).empty());
      EXPECT_EQ(ListViewCell(kMainWindow, 列表框, row, 2), "北京"_gbk);
      EXPECT_EQ(ListViewCell(kMainWindow, 列表框, row, 3), "上海"_gbk);
    }
    // The fixture's day is that of the rows that the Windows build's test sees too.
    ASSERT_EQ(rows, static_cast<int>(SampleQueryRows().size()));
    for (int row = 0; row < rows; ++row) {
      for (std::size_t column = 0; column < SampleQueryRows()[row].size(); ++column) {
        EXPECT_EQ(ListViewCell(kMainWindow, 列表框, row, static_cast<int>(column)),
                  GbkFromUtf8(SampleQueryRows()[row][column]))
            << "row " << row << " column " << column;
      }
    }
    const Text updateTime = ControlCaption(kMainWindow, 更新时间标签);
    EXPECT_TRUE(updateTime.size() == 5 && updateTime.substr(2) == ":00") << updateTime;
    EXPECT_EQ(
        ControlCaption(kMainWindow, 信息标签),
        "日期：20100517；北京→上海列车过路车余票信息"_gbk + std::to_string(rows) + "条："_gbk);
    ASSERT_EQ(navigations.size(), 1u);
    EXPECT_EQ(navigations.back(),
              "http://" + service_.hostPort() + "/weather/get.asp?city=%C9%CF%BA%A3");
  }
}

TEST_F(TicketQueryServiceTest, TrainPickedFromTheListNarrowsTheResult) {
  fillStations("北京", "上海");
  openDropDown(车次组合框);
  ASSERT_TRUE(waitUntil([] { return ComboItemCount(kMainWindow, 车次组合框) > 0; }));
  int z1 = -1;
  for (int i = 0; i < ComboItemCount(kMainWindow, 车次组合框); ++i) {
    if (ComboItemText(kMainWindow, 车次组合框, i).rfind("Z1"_gbk + "（"_gbk, 0) == 0) z1 = i;
  }
  ASSERT_GE(z1, 0);
  pickItem(车次组合框, z1);
  runQuery(查询按钮);
  ASSERT_EQ(ListViewRowCount(kMainWindow, 列表框), 1);
  EXPECT_EQ(ListViewCell(kMainWindow, 列表框, 0, 1), "Z1");
}

}  // namespace
