// The train list of 车次组合框, fetched when its list is opened in the real window,
// against a loopback server that records each request.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QObject>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lookup/train_list.h"
#include "support/main_window_fixture.h"
#include "support/recording_server.h"

namespace {

// Drives the train combo box of the real window against a loopback server and checks the request
// an opening posts, the entries it leaves and whether the list drops down. A test sets the reply
// before it opens the list; the server's handler reads that reply under a mutex that the test's
// setters share. Where a test must look at or change the window while the fetch is pending, the
// reply is held and a short timer polls the recorded requests, acts once the new one is in, then
// releases it.
std::vector<Text> Gbk(const std::vector<std::string>& utf8) {
  std::vector<Text> texts;
  for (const std::string& text : utf8) texts.push_back(GbkFromUtf8(text));
  return texts;
}

class TrainListTest : public MainWindowTest {
 protected:
  void SetUp() override {
    server_ = std::make_unique<RecordingServer>([this](const RecordedRequest& request) {
      std::unique_lock lock(mutex_);
      // A reply of its own for the arrival station it names, when one is set.
      const std::string* reply = &reply_;
      bool hold = holdReply_;
      for (const ArrivalReply& byArrival : byArrival_) {
        if (request.body.find("&tostation=" + byArrival.arrival + "&") == std::string::npos)
          continue;
        reply = &byArrival.reply;
        hold = byArrival.hold;
      }
      // A held reply waits (at most a few seconds) until the test lets it go.
      for (int i = 0; i < 500 && hold && !released_; ++i) {
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        lock.lock();
      }
      return RecordingServer::Response(200, *reply);
    });
    setenv("QUENLOR_TICKET_HOST", server_->hostPort().c_str(), 1);
    MainWindowTest::SetUp();
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    unsetenv("QUENLOR_TICKET_HOST");
    server_.reset();
  }

  void setReply(const std::string& body, bool hold = false) {
    std::lock_guard lock(mutex_);
    reply_ = body;
    holdReply_ = hold;
    released_ = false;
  }
  // The reply to the requests for the arrival station `arrival` (as sent), held back until
  // released when `hold` is set.
  struct ArrivalReply {
    std::string arrival, reply;
    bool hold = false;
  };
  void setRepliesByArrival(std::vector<ArrivalReply> replies) {
    std::lock_guard lock(mutex_);
    byArrival_ = std::move(replies);
    released_ = false;
  }
  void releaseReply() {
    std::lock_guard lock(mutex_);
    released_ = true;
  }

  std::vector<RecordedRequest> requests() const { return server_->requests(); }

  std::vector<Text> trains() const {
    std::vector<Text> texts;
    for (int i = 0; i < ComboItemCount(kMainWindow, 车次组合框); ++i) {
      texts.push_back(ComboItemText(kMainWindow, 车次组合框, i));
    }
    return texts;
  }

  // A real click on the box's arrow: the train list is fetched before the list opens
  // (an empty list does not open).
  void openList() { click(车次组合框); }
  // Closes the list, if it is open, with the Escape key.
  void closeList() {
    if (!dropDownOpen(车次组合框)) return;
    QTest::keyClick(widgetAs<QComboBox>(车次组合框)->view(), Qt::Key_Escape);
    // On a time-out this leaves only the helper: the test is marked failed but runs on.
    ASSERT_TRUE(waitUntil([&] { return !dropDownOpen(车次组合框); }));
  }
  void openAndClose() {
    openList();
    closeList();
  }

 private:
  std::unique_ptr<RecordingServer> server_;
  std::mutex mutex_;
  std::string reply_;
  bool holdReply_ = false;
  bool released_ = false;
  std::vector<ArrivalReply> byArrival_;
};

TEST_F(TrainListTest, OpeningTheListPostsTheStationsAndTheDate) {
  struct Case {
    const char* departure;  // UTF-8
    const char* arrival;
    int month;  // selection indexes
    int day;
    const char* body;
  };
  // Station names go out as percent-encoded UTF-8, with outer blanks kept as they are, and empty
  // names do not stop the request. Indexes count from zero and are padded to two digits: 9 and 30
  // give 1031.
  const Case cases[] = {
      {"北京", "上海", 1, 0,
       "method=queryststrainall&fromstation=%E5%8C%97%E4%BA%AC&tostation=%E4%B8%8A%E6%B5%B7"
       "&date=20100201"},
      {"", "", 11, 4, "method=queryststrainall&fromstation=&tostation=&date=20101205"},
      {" 北京西 ", "bj", 9, 30,
       "method=queryststrainall&fromstation= %E5%8C%97%E4%BA%AC%E8%A5%BF &tostation=bj"
       "&date=20101031"},
  };
  setReply("<complete></complete>");
  std::size_t sent = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    SetComboEditText(kMainWindow, 发站组合框, GbkFromUtf8(c.departure));
    SetComboEditText(kMainWindow, 到站组合框, GbkFromUtf8(c.arrival));
    SetComboSelection(kMainWindow, 月组合框, c.month);
    // The day is set last because picking a month puts the day back to 1.
    SetComboSelection(kMainWindow, 日组合框, c.day);
    openAndClose();

    const std::vector<RecordedRequest> recorded = requests();
    ASSERT_EQ(recorded.size(), sent + 1);
    const RecordedRequest& request = recorded[sent++];
    EXPECT_EQ(request.requestLine, "POST /TrainQuery/autocomplete.do HTTP/1.1");
    EXPECT_EQ(request.body, c.body);
  }
}

TEST_F(TrainListTest, ListIsReplacedOnlyOnceTheReplyHasCome) {
  setReply(
      "<complete><option value=\"T1\">T1</option><option value=\"K2\">K2</option>\n"
      "</complete>");
  openAndClose();
  ASSERT_EQ(trains(), Gbk({"全部车次", "T1", "K2"}));
  EXPECT_EQ(ComboSelection(kMainWindow, 车次组合框), -1);

  // While the next reply is held back, the list still shows the earlier entries.
  setReply("<complete><option>Z13</option></complete>", /*hold=*/true);
  std::vector<Text> duringWait;
  std::atomic<bool> looked{false};
  QObject scope;
  auto* look = new QTimer(&scope);
  look->setInterval(1);
  QObject::connect(look, &QTimer::timeout, &scope, [&] {
    if (requests().size() < 2) return;
    look->stop();
    duringWait = trains();
    looked = true;
    releaseReply();
  });
  look->start();
  openDropDown(车次组合框);

  EXPECT_TRUE(looked);
  EXPECT_EQ(duringWait, Gbk({"全部车次", "T1", "K2"}));
  EXPECT_EQ(trains(), Gbk({"全部车次", "Z13"}));
  pickItem(车次组合框, 1);
  EXPECT_EQ(ComboSelection(kMainWindow, 车次组合框), 1);
  EXPECT_EQ(ComboItemText(kMainWindow, 车次组合框, 1), "Z13");
}

// The list opened for 北京→上海, the arrival changed to 杭州 and the list opened again while
// the first reply waits: the reply for 上海, coming last, leaves the list for 杭州 alone.
TEST_F(TrainListTest, AnOlderReplyThatComesLastIsDropped) {
  const std::string shanghai = "%E4%B8%8A%E6%B5%B7", hangzhou = "%E6%9D%AD%E5%B7%9E";
  setRepliesByArrival({{shanghai, "<complete><option>T1</option></complete>", true},
                       {hangzhou, "<complete><option>K2</option><option>Z3</option></complete>"}});
  SetComboEditText(kMainWindow, 发站组合框, "北京"_gbk);
  SetComboEditText(kMainWindow, 到站组合框, "上海"_gbk);
  QObject scope;
  auto* look = new QTimer(&scope);
  look->setInterval(1);
  QObject::connect(look, &QTimer::timeout, &scope, [&] {
    if (requests().size() < 1) return;
    look->stop();
    SetComboEditText(kMainWindow, 到站组合框, "杭州"_gbk);
    LoadTrainList();  // the second run, answered at once, inside the first one's wait
    releaseReply();
  });
  look->start();
  LoadTrainList();
  ASSERT_EQ(requests().size(), 2u);
  EXPECT_NE(requests()[0].body.find(shanghai), std::string::npos);
  EXPECT_EQ(trains(), Gbk({"全部车次", "K2", "Z3"}));
}

// The train the next query asks for: the trainCode field of its body ("?" when no query came).
std::string TrainOfQuery(const std::vector<RecordedRequest>& requests) {
  for (auto request = requests.rbegin(); request != requests.rend(); ++request) {
    if (request->requestLine.find("iframeLeftTicketByStation") == std::string::npos) continue;
    const std::size_t at = request->body.find("&trainCode=");
    if (at == std::string::npos) return "?";
    const std::size_t from = at + 11;
    return request->body.substr(from, request->body.find('&', from) - from);
  }
  return "?";
}

// A pick is taken back by 全部车次, by Delete or Backspace in the box, and by a change of
// either station; the query then asks for every train.
TEST_F(TrainListTest, ThePickIsClearedByAllTrainsTheKeysAndAStationChange) {
  setReply("<complete><option>T1</option><option>K2</option></complete>");
  struct Case {
    const char* name;
    std::function<void()> clear;
  };
  const Case cases[] = {
      {"全部车次", [&] { pickItem(车次组合框, 0); }},
      {"Delete", [&] { pressKey(车次组合框, Qt::Key_Delete); }},
      {"Backspace", [&] { pressKey(车次组合框, Qt::Key_Backspace); }},
      {"the departure typed", [&] { typeInto(发站组合框, QStringLiteral("西")); }},
      {"the arrival typed", [&] { typeInto(到站组合框, QStringLiteral("虹桥")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetComboEditText(kMainWindow, 发站组合框, "北京"_gbk);
    SetComboEditText(kMainWindow, 到站组合框, "上海"_gbk);
    openDropDown(车次组合框);
    pickItem(车次组合框, 2);
    ASSERT_EQ(ComboSelection(kMainWindow, 车次组合框), 2);
    click(查询按钮);
    ASSERT_EQ(TrainOfQuery(requests()), "K2");
    c.clear();
    EXPECT_EQ(ComboSelection(kMainWindow, 车次组合框), -1);
    EXPECT_EQ(ComboEditText(kMainWindow, 车次组合框), "");
    SetComboEditText(kMainWindow, 发站组合框, "北京"_gbk);
    SetComboEditText(kMainWindow, 到站组合框, "上海"_gbk);
    click(查询按钮);
    EXPECT_EQ(TrainOfQuery(requests()), "");
  }
  // Delete and Backspace in a station box still edit its text.
  SetComboEditText(kMainWindow, 到站组合框, "上海"_gbk);
  pressKey(到站组合框, Qt::Key_End);
  key(Qt::Key_Backspace);
  EXPECT_EQ(ComboEditText(kMainWindow, 到站组合框), "上"_gbk);
}

// Escape in the open list leaves the pick as it was before the opening, whatever the
// highlight went over, and never sets one.
TEST_F(TrainListTest, EscapeInTheOpenListLeavesThePickAsItWas) {
  setReply("<complete><option>T1</option><option>K2</option></complete>");
  const struct {
    const char* name;
    int pickBefore;  // -1: none
  } cases[] = {{"no pick", -1}, {"K2 picked", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.pickBefore >= 0) {
      openDropDown(车次组合框);
      pickItem(车次组合框, c.pickBefore);
    } else {
      pressKey(车次组合框, Qt::Key_Delete);
    }
    ASSERT_EQ(ComboSelection(kMainWindow, 车次组合框), c.pickBefore);
    pressKey(车次组合框, Qt::Key_F4);
    ASSERT_TRUE(waitUntil([&] { return dropDownOpen(车次组合框); }));
    key(Qt::Key_Down);
    key(Qt::Key_Up);
    key(Qt::Key_Up);
    closeList();
    EXPECT_EQ(ComboSelection(kMainWindow, 车次组合框), c.pickBefore);
    window()->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return window()->isActiveWindow(); }));
  }
}

TEST_F(TrainListTest, RepliesWithoutEntriesLeaveTheListEmpty) {
  // All are sent with status 200. The third has an entry but no closing tag, and counts as having
  // none.
  const char* replies[] = {"", "<complete></complete>", "<complete><option>T1</option>",
                           "<html>Not found</html>"};
  for (const char* reply : replies) {
    SCOPED_TRACE(reply);
    setReply("<complete><option>T1</option><option>K2</option></complete>\n");
    openDropDown(车次组合框);
    // Starts each round with two entries and K2 picked, so that both the emptying and the lost
    // selection are seen to come from the reply.
    pickItem(车次组合框, 1);
    ASSERT_EQ(ComboSelection(kMainWindow, 车次组合框), 1);

    setReply(reply);
    openAndClose();
    EXPECT_TRUE(trains().empty());
    EXPECT_EQ(ComboSelection(kMainWindow, 车次组合框), -1);
  }
}

TEST_F(TrainListTest, TheListDropsDownOnlyWhereTheUserStillIs) {
  struct Case {
    const char* name;
    std::function<void()> duringWait;
    bool opens;
  };
  QWidget other;
  other.resize(100, 100);
  const Case cases[] = {
      {"stayed", [] {}, true},
      {"another page", [&] { showPage(3); }, false},
      {"another window",
       [&] {
         other.show();
         other.activateWindow();
         waitUntil([&] { return !window()->isActiveWindow(); });
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setReply("<complete><option>T1</option><option>K2</option></complete>", /*hold=*/true);
    const std::size_t sent = requests().size();
    QObject scope;
    auto* look = new QTimer(&scope);
    look->setInterval(1);
    QObject::connect(look, &QTimer::timeout, &scope, [&] {
      if (requests().size() <= sent) return;
      look->stop();
      c.duringWait();
      releaseReply();
    });
    look->start();
    openList();
    ASSERT_TRUE(waitUntil([&] { return trains().size() == 3; }));
    // The list is filled in every case; it opens only over the page it belongs to.
    RuntimeProcessPendingEvents();
    EXPECT_EQ(dropDownOpen(车次组合框), c.opens);
    closeList();
    other.hide();
    showPage(1);
    window()->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return window()->isActiveWindow(); }));
  }
}

}  // namespace
