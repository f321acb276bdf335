// The watch schedule at work against a loopback service: the watches' requests wait behind
// a request of the user's and behind each other, the news of an answer is told once, and a
// failed request is shown and waited out, and the answer for a watch cancelled while it waits
// reaches no other. The clock is the test's own.
#include "watch/watch_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "net/http_fetch.h"
#include "settings/program_settings.h"
#include "support/environment.h"
#include "support/event_timer.h"
#include "support/recording_server.h"
#include "support/watch_fixtures.h"

namespace {

// The service's page for `train` with 硬卧 at `sleeper` (UTF-8).
std::string Page(const std::string& train, const std::string& sleeper) {
  return "<div title=\"本次信息更新时间为10:00\"></div><script>\nparent.mygrid.addRow(1,1," +
         train + "^x^0,北京^BJ,上海^SH,17:00,09:00,16:00,0,--," + sleeper +
         ",0,--,--,--,0,x,20100210);\n</script>\n";
}

// The train code a request's form asks for ("" for every train).
std::string TrainOf(const RecordedRequest& request) {
  const std::string marker = "&trainCode=";
  const std::size_t at = request.body.find(marker);
  if (at == std::string::npos) return "?";
  const std::size_t from = at + marker.size();
  return request.body.substr(from, request.body.find('&', from) - from);
}

class WatchRunnerTest : public testing::Test {
 protected:
  void SetUp() override {
    ProgramWatches() = WatchBoard{};
    SetWatchClockForTesting([this] {
      return WatchClockReading{now, LocalDate{2010, 2, 1}, "10:00:00"};
    });
    SetWatchJitterForTesting([] { return 0.5; });
    WatchRunOptions options;
    options.boardChanged = [this] { ++changes; };
    SetWatchRunOptions(std::move(options));
    SetWatchNewsRecorder(
        [this](const Text& summary, const Text& body) { told.push_back(summary + "|" + body); });
  }
  void TearDown() override {
    ProgramWatches() = WatchBoard{};
    SetWatchClockForTesting(nullptr);
    SetWatchJitterForTesting(nullptr);
    SetWatchRunOptions({});
    SetWatchNewsRecorder(nullptr);
    SetProcessVariable("QUENLOR_TICKET_HOST", "");
  }

  void PointAt(const RecordingServer& server) {
    SetProcessVariable("QUENLOR_TICKET_HOST", server.hostPort());
  }

  // Watches of T1 and of K2, both due, asked of a service whose every answer (with 硬卧 at
  // `sleeper`) is slow, so that the steps run from the event loop surely run while one
  // waits.
  void WatchTwoDueTrainsOfASlowService(const std::string& sleeper) {
    slowService_.emplace([sleeper](const RecordedRequest& request) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      return RecordingServer::Response(200, Page(TrainOf(request), sleeper));
    });
    PointAt(*slowService_);
    now = -300;
    ASSERT_FALSE(StartWatch(WatchedForm(), WatchedRow("T1")));
    ASSERT_FALSE(StartWatch(WatchedForm(), WatchedRow("K2")));
    now = 0;
  }
  std::vector<RecordedRequest> slowRequests() const { return slowService_->requests(); }

  std::optional<RecordingServer> slowService_;
  std::int64_t now = 0;
  int changes = 0;
  std::vector<Text> told;
};

TEST_F(WatchRunnerTest, AWatchWaitsBehindTheUsersRequestAndBehindAnotherWatch) {
  ASSERT_NO_FATAL_FAILURE(WatchTwoDueTrainsOfASlowService("0"));
  const std::string host = slowService_->hostPort();

  // The user's request waits; a step of the schedule meanwhile sends nothing.
  int stepsDuringUsersWait = 0;
  RunFromEventLoop([&] {
    RunWatchStep();
    ++stepsDuringUsersWait;
  });
  const HttpFetchResult users =
      HttpFetch("http://" + host + "/TrainQuery/iframeLeftTicketByStation.jsp",
                {.method = Text("POST"), .body = Text("lx=00&trainCode=&x=1")});
  EXPECT_EQ(users.outcome, FetchOutcome::kAnswered);
  EXPECT_EQ(stepsDuringUsersWait, 1);
  ASSERT_EQ(slowRequests().size(), 1u);

  // Now one watch goes; a step run while its answer waits sends no other.
  int stepsDuringWatchWait = 0;
  RunFromEventLoop([&] {
    RunWatchStep();
    ++stepsDuringWatchWait;
  });
  RunWatchStep();
  EXPECT_EQ(stepsDuringWatchWait, 1);
  ASSERT_EQ(slowRequests().size(), 2u);
  RunWatchStep();
  RunWatchStep();  // neither is due any more
  const std::vector<RecordedRequest> requests = slowRequests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(TrainOf(requests[1]), "T1");
  EXPECT_EQ(TrainOf(requests[2]), "K2");
  EXPECT_EQ(ProgramWatches().watches[0].dueAt, 300);
  EXPECT_EQ(ProgramWatches().watches[0].lastAnswer, "10:00:00");
}

// The answer of a watch cancelled while its request waits goes nowhere: not to the watch that
// takes its place in the list, which keeps its own turn.
TEST_F(WatchRunnerTest, AnAnswerForAWatchCancelledMeanwhileReachesNoOtherWatch) {
  ASSERT_NO_FATAL_FAILURE(WatchTwoDueTrainsOfASlowService("5"));
  RunFromEventLoop([] { CancelWatches({0}); });
  RunWatchStep();  // T1's request, cancelled while it waits
  ASSERT_EQ(slowRequests().size(), 1u);
  EXPECT_EQ(TrainOf(slowRequests()[0]), "T1");
  ASSERT_EQ(ProgramWatches().watches.size(), 1u);
  const WatchedTrain& k2 = ProgramWatches().watches[0];
  EXPECT_EQ(k2.trainCode, "K2");
  EXPECT_EQ(k2.state, WatchState::kWaiting);
  EXPECT_TRUE(k2.lastAnswer.empty()) << "K2 took T1's answer";
  EXPECT_TRUE(told.empty());
  RunWatchStep();  // K2's own turn
  ASSERT_EQ(slowRequests().size(), 2u);
  EXPECT_EQ(TrainOf(slowRequests()[1]), "K2");
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("K2"), std::string::npos);
}

TEST_F(WatchRunnerTest, TicketsComingBackAreToldOnceAndAFailureWaitsLonger) {
  std::atomic<int> answer{0};
  // 硬卧 in the answers one after the other; "fail" is a server error.
  const std::vector<std::string> answers = {"0", "5", "4", "fail", "4", "0", "有"};
  RecordingServer server([&](const RecordedRequest&) {
    const std::string sleeper = answers[static_cast<std::size_t>(answer++) % answers.size()];
    if (sleeper == "fail") return RecordingServer::Response(500, "");
    return RecordingServer::Response(200, Page("Z13", sleeper));
  });
  PointAt(server);
  ASSERT_FALSE(StartWatch(WatchedForm(), WatchedRow("Z13")));
  const int interval = WatchIntervalSeconds();
  // Per answer: what was told, the state shown, and the wait to the next request.
  const struct {
    const char* told;
    const char* status;
    int wait;
  } expected[] = {
      {nullptr, "等待", 1},
      {"有票：Z13 北京→上海 2月10日|硬卧 5", "有票：硬卧 5", 1},
      {nullptr, "有票：硬卧 4", 1},
      {nullptr, nullptr, 2},  // the failure: its status has the reason
      {nullptr, "有票：硬卧 4", 1},
      {nullptr, "等待", 1},
      // Back after one answer sold out, minutes after the news: shown, not told again.
      {nullptr, "有票：硬卧 有", 1},
  };
  std::size_t toldBefore = 0;
  for (const auto& step : expected) {
    now = ProgramWatches().watches[0].dueAt;
    RunWatchStep();
    const WatchedTrain& watch = ProgramWatches().watches[0];
    if (step.told != nullptr) {
      ASSERT_EQ(told.size(), toldBefore + 1);
      EXPECT_EQ(told.back(), GbkFromUtf8(step.told));
    }
    EXPECT_EQ(told.size(), toldBefore + (step.told != nullptr ? 1 : 0));
    toldBefore = told.size();
    if (step.status != nullptr) {
      EXPECT_EQ(WatchStatusText(watch), GbkFromUtf8(step.status));
    } else {
      EXPECT_EQ(WatchStatusText(watch).rfind("失败："_gbk, 0), 0u) << WatchStatusText(watch);
    }
    EXPECT_EQ(watch.dueAt - now, step.wait * interval);
  }
  EXPECT_EQ(server.requests().size(), std::size(expected));
  EXPECT_GE(changes, static_cast<int>(std::size(expected)));
}

TEST_F(WatchRunnerTest, AFailedAnswerShowsTheWordsOfTheQuery) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    const char* shown;
  };
  const Case cases[] = {
      {"an answer of the service without the train", 200, Page("K2", "5"),
       "失败：没有该车次的余票信息"},
      {"a page of status 200 without the update-time marker", 200,
       "<html>garbage parent.mygrid.addRow(1,1,T1,北京,上海,17:00,09:00,16:00,0,--,5,0,--,--,--,"
       "0,x,20100210);</script>",
       "失败：余票查询服务的回答无法识别"},
      {"an empty page of status 200", 200, "", "失败：余票查询服务的回答无法识别"},
      {"an error status", 503, "", "失败：余票查询服务回答了错误503"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramWatches() = WatchBoard{};
    RecordingServer server(
        [&](const RecordedRequest&) { return RecordingServer::Response(c.status, c.body); });
    PointAt(server);
    ASSERT_FALSE(StartWatch(WatchedForm(), WatchedRow("T1")));
    now = ProgramWatches().watches[0].dueAt;
    RunWatchStep();
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(WatchStatusText(ProgramWatches().watches[0]), GbkFromUtf8(c.shown));
  }
}

// A class that keeps coming and going: the first return is told at once; after that only a
// return that follows two sold-out answers in a row or more, 30 minutes or more after the
// last news. The page's state follows every answer.
TEST_F(WatchRunnerTest, AFlappingClassTellsOnceInAWhile) {
  struct Answer {
    int minute;           // of the clock, when the watch asks
    const char* sleeper;  // 硬卧 in the answer; "fail" for a server error
    bool told;
  };
  const struct {
    const char* what;
    std::vector<Answer> answers;
  } cases[] = {
      {"back at every other answer, a minute apart",
       {{1, "5", true},
        {2, "0", false},
        {3, "5", false},
        {4, "0", false},
        {5, "5", false},
        {6, "0", false},
        {7, "3", false}}},
      {"two answers sold out, but too soon",
       {{1, "5", true}, {2, "0", false}, {3, "0", false}, {4, "5", false}}},
      {"two answers sold out and 30 minutes on",
       {{1, "5", true}, {10, "0", false}, {20, "0", false}, {31, "5", true}}},
      {"29 minutes on is too soon, the next return counts",
       {{1, "5", true},
        {5, "0", false},
        {10, "0", false},
        {30, "5", false},
        {31, "0", false},
        {32, "0", false},
        {33, "有", true}}},
      {"30 minutes on after one answer sold out",
       {{1, "5", true},
        {40, "0", false},
        {41, "5", false},
        {42, "0", false},
        {43, "0", false},
        {44, "5", true}}},
      {"a failure neither counts nor breaks the run",
       {{1, "5", true}, {10, "0", false}, {15, "fail", false}, {20, "0", false}, {40, "5", true}}},
      {"a failure is no sold-out answer",
       {{1, "5", true}, {10, "0", false}, {15, "fail", false}, {40, "5", false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramWatches() = WatchBoard{};
    told.clear();
    std::atomic<std::size_t> asked{0};
    RecordingServer server([&](const RecordedRequest&) {
      const std::string sleeper = c.answers[std::min(asked++, c.answers.size() - 1)].sleeper;
      if (sleeper == "fail") return RecordingServer::Response(500, "");
      return RecordingServer::Response(200, Page("Z13", sleeper));
    });
    PointAt(server);
    now = 0;
    ASSERT_FALSE(StartWatch(WatchedForm(), WatchedRow("Z13", {"--", "--", "0"})));
    for (const Answer& answer : c.answers) {
      SCOPED_TRACE(answer.minute);
      const std::size_t toldBefore = told.size();
      now = answer.minute * 60;
      ProgramWatches().watches[0].dueAt = now;
      RunWatchStep();
      EXPECT_EQ(told.size(), toldBefore + (answer.told ? 1 : 0));
      const Text status = WatchStatusText(ProgramWatches().watches[0]);
      const std::string sleeper = answer.sleeper;
      if (sleeper == "fail") {
        EXPECT_EQ(status.rfind("失败："_gbk, 0), 0u) << status;
      } else if (sleeper == "0") {
        EXPECT_EQ(status, "等待"_gbk);
      } else {
        EXPECT_EQ(status, "有票：硬卧 "_gbk + GbkFromUtf8(sleeper));
      }
    }
    EXPECT_EQ(server.requests().size(), c.answers.size());
  }
}

// The year of the answer's day is the one it was asked for: an answer shown since before
// midnight for the day that has just ended makes no watch, where the day alone would read as
// next year's.
TEST_F(WatchRunnerTest, NoWatchIsMadeFromAnAnswerWhoseDayIsOver) {
  SetWatchClockForTesting([this] { return WatchClockReading{now, LocalDate{2010, 2, 11}, ""}; });
  const struct {
    int year;
    const char* day;
    bool made;
    LocalDate travelDay;
  } cases[] = {
      {2010, "10", false, {}},
      {2010, "11", true, {2010, 2, 11}},
      {2011, "10", true, {2011, 2, 10}},
      {0, "10", true, {2011, 2, 10}},  // a form that says no year: the next 10 February
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-02-" + c.day);
    ProgramWatches() = WatchBoard{};
    TicketQueryForm form = WatchedForm("02", c.day);
    form.year = c.year;
    const std::optional<Text> reason = StartWatch(form, WatchedRow("T1"));
    EXPECT_EQ(!reason, c.made);
    if (!c.made) {
      ASSERT_TRUE(reason);
      EXPECT_EQ(*reason, "提示：该答案的乘车日期已过，不能提醒。"_gbk);
      EXPECT_TRUE(ProgramWatches().watches.empty());
      continue;
    }
    ASSERT_EQ(ProgramWatches().watches.size(), 1u);
    const LocalDate day = ProgramWatches().watches[0].travelDay;
    EXPECT_EQ(day.year, c.travelDay.year);
    EXPECT_EQ(day.month, c.travelDay.month);
    EXPECT_EQ(day.day, c.travelDay.day);
  }
}

TEST_F(WatchRunnerTest, WatchesEndWithTheirTravelDayAndWhenAllAreCancelled) {
  RecordingServer server(
      [](const RecordedRequest&) { return RecordingServer::Response(200, Page("T1", "0")); });
  PointAt(server);
  ASSERT_FALSE(StartWatch(WatchedForm(), WatchedRow("T1")));
  TicketQueryForm later = WatchedForm();
  later.day = "20";
  ASSERT_FALSE(StartWatch(later, WatchedRow("T1")));
  // 11 February: the watch of the 10th is over and sends nothing more.
  SetWatchClockForTesting([this] {
    return WatchClockReading{now, LocalDate{2010, 2, 11}, "00:00:01"};
  });
  now = 100000;
  RunWatchStep();
  EXPECT_EQ(ProgramWatches().watches[0].state, WatchState::kEnded);
  EXPECT_EQ(RunningWatches(ProgramWatches()), 1u);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_NE(server.requests()[0].body.find("nday3=20&"), std::string::npos);
  EndAllWatches();
  EXPECT_EQ(RunningWatches(ProgramWatches()), 0u);
  now += 100000;
  RunWatchStep();
  EXPECT_EQ(server.requests().size(), 1u);
}

}  // namespace
