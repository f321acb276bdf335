// Watched trains without a window: the waits between requests, the order in which watches
// and other requests go, the end of the travel day, and which answers are news.
#include "watch/watch_schedule.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/watch_fixtures.h"

namespace {

constexpr int kInterval = 300;
constexpr double kMiddle = 0.5;  // the jitter's unit that varies nothing

// The reply text (GBK) of one row call for `train` with the eight class counts (UTF-8).
Text Reply(const char* train, const std::vector<std::string>& counts) {
  std::string call =
      "parent.mygrid.addRow(1,1," + std::string(train) + "^x^0,北京^BJ,上海^SH,17:00,09:00,16:00";
  for (std::size_t c = 0; c < kWatchedClassCount; ++c)
    call += "," + (c < counts.size() ? counts[c] : std::string("--"));
  call += ",x,20100210);\n";
  return GbkFromUtf8("<script>\nparent.mygrid.clearAll();\n" + call + "</script>\n");
}

const LocalDate kToday{2010, 2, 1};

WatchBoard BoardOf(std::size_t count) {
  WatchBoard board;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string code = "T" + std::to_string(i + 1);
    EXPECT_FALSE(AddWatch(board, NewWatch(WatchedForm(), WatchedRow(code.c_str(), {"0"}), kToday, 0,
                                          kInterval, kMiddle)));
  }
  return board;
}

TEST(WatchSchedule, HasTicketsIsANumberAboveZeroOrYou) {
  const struct {
    const char* count;
    bool has;
  } cases[] = {{"1", true},    {"12", true},    {"有", true},  {"007", true}, {"0", false},
               {"00", false},  {"无", false},   {"--", false}, {"", false},   {"-3", false},
               {"1.5", false}, {"有票", false}, {" 5", false}, {"*", false}};
  for (const auto& c : cases) EXPECT_EQ(HasTickets(GbkFromUtf8(c.count)), c.has) << c.count;
}

TEST(WatchSchedule, ACountReachesAWishAndSoldOutIsNoughtOrNone) {
  const struct {
    const char* count;
    int least;
    bool reaches;
    bool soldOut;
  } cases[] = {
      {"1", 1, true, false},   {"3", 4, false, false},    {"4", 4, true, false},
      {"12", 9, true, false},  {"8", 9, false, false},    {"有", 9, true, false},
      {"0", 1, false, true},   {"00", 1, false, true},    {"无", 1, false, true},
      {"--", 1, false, false}, {"*", 1, false, false},    {"", 1, false, false},
      {"004", 4, true, false}, {"99999", 9, true, false}, {"-5", 1, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReachesCount(GbkFromUtf8(c.count), c.least), c.reaches) << c.count << " " << c.least;
    EXPECT_EQ(SoldOut(GbkFromUtf8(c.count)), c.soldOut) << c.count;
  }
}

TEST(WatchSchedule, TheClockAfterAWaitWrapsAtMidnight) {
  const struct {
    const char* clock;
    std::int64_t seconds;
    const char* after;
  } cases[] = {
      {"20:15:00", 1800, "20:45"}, {"20:15:59", 1, "20:16"},   {"23:50:00", 1200, "00:10"},
      {"00:00:00", 0, "00:00"},    {"10:00:00", -60, "09:59"}, {"", 60, ""},
      {"1:00:00", 60, ""},         {"10:0a:00", 60, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ClockAfter(c.clock, c.seconds), c.after) << c.clock;
}

// What a watch waits for: the classes checked and the count. Per case: the classes of the
// row the watch starts from (its sold-out ones are waited for), a wish set instead when
// given, then per answer the counts of 硬座, 软座, 硬卧 and 软卧, the news and the status.
TEST(WatchSchedule, AWatchTellsOnlyOfTheClassesItWaitsForReachingTheCount) {
  struct Answer {
    std::vector<std::string> counts;
    const char* told;
    const char* status;
  };
  const struct {
    const char* name;
    std::vector<std::string> start;
    std::optional<WatchWish> wish;
    std::vector<Answer> answers;
  } cases[] = {
      {"a class that has tickets already is not waited for",
       {"314", "--", "0", "0"},
       std::nullopt,
       {{{"320", "--", "0", "0"}, "", "无票（10:00）"},
        {{"300", "--", "0", "2"}, "软卧 2", "有票：软卧 2（10:00）"}}},
      {"four 硬卧 wanted: three is not enough",
       {"0", "--", "0", "0"},
       WatchWish{{false, false, true, false}, 4},
       {{{"9", "--", "3", "有"}, "", "无票（10:00）"},
        {{"9", "--", "4", "有"}, "硬卧 4", "有票：硬卧 4（10:00）"},
        {{"9", "--", "6", "有"}, "", "有票：硬卧 6（10:00）"},
        {{"9", "--", "2", "有"}, "", "无票（10:00）"},
        {{"9", "--", "3", "有"}, "", "无票（10:00）"},
        // Below the count in two answers and long after the news: told again.
        {{"9", "--", "有", "有"}, "硬卧 有", "有票：硬卧 有（10:00）"}}},
      {"two classes wanted, told in column order, each once",
       {"无", "--", "无", "--"},
       std::nullopt,
       {{{"2", "--", "0", "--"}, "硬座 2", "有票：硬座 2（10:00）"},
        {{"2", "--", "1", "--"}, "硬卧 1", "有票：硬座 2　硬卧 1（10:00）"}}},
      {"no class wanted tells nothing",
       {"0", "--", "0", "0"},
       WatchWish{{}, 1},
       {{{"9", "--", "9", "9"}, "", "无票（10:00）"}}},
      {"a count above nine is kept at nine",
       {"0", "--", "0", "0"},
       WatchWish{{true, false, false, false}, 40},
       {{{"8", "--", "0", "0"}, "", "无票（10:00）"},
        {{"9", "--", "0", "0"}, "硬座 9", "有票：硬座 9（10:00）"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WatchBoard board;
    WatchedTrain watch =
        NewWatch(WatchedForm(), WatchedRow("T1", c.start), kToday, 0, kInterval, kMiddle);
    if (c.wish) SetWatchWish(watch, *c.wish);
    ASSERT_FALSE(AddWatch(board, std::move(watch)));
    std::int64_t now = 0;
    for (const Answer& answer : c.answers) {
      now += 40 * 60;
      const WatchNews news = TakeWatchAnswer(board, 0, Reply("T1", answer.counts), Text(), now,
                                             "10:00:00", kInterval, kMiddle);
      EXPECT_EQ(WatchNewsBody(news), GbkFromUtf8(answer.told)) << answer.counts[2];
      EXPECT_EQ(WatchStatusText(board.watches[0]), GbkFromUtf8(answer.status)) << answer.counts[2];
    }
  }
}

// A wish changed between answers shows in the status at once; what the last answer showed
// already is no news under the new wish.
TEST(WatchSchedule, AChangedWishShowsAtOnceAndTellsOfWhatComesNext) {
  WatchBoard board;
  ASSERT_FALSE(AddWatch(board, NewWatch(WatchedForm(), WatchedRow("T1", {"0", "--", "0"}), kToday,
                                        0, kInterval, kMiddle)));
  TakeWatchAnswer(board, 0, Reply("T1", {"0", "--", "3"}), Text(), 60, "10:00:00", kInterval,
                  kMiddle);
  EXPECT_EQ(WatchStatusText(board.watches[0]), "有票：硬卧 3（10:00）"_gbk);
  SetWatchWish(board.watches[0], {{true, false, true, false}, 4});
  EXPECT_EQ(WatchStatusText(board.watches[0]), "无票（10:00）"_gbk);
  SetWatchWish(board.watches[0], {{true, false, true, false}, 3});
  EXPECT_EQ(WatchStatusText(board.watches[0]), "有票：硬卧 3（10:00）"_gbk);
  const WatchNews same = TakeWatchAnswer(board, 0, Reply("T1", {"0", "--", "3"}), Text(), 120,
                                         "10:01:00", kInterval, kMiddle);
  EXPECT_TRUE(same.classes.empty());
  // Half an hour after the news of 硬卧, 硬座 comes.
  const WatchNews seat =
      TakeWatchAnswer(board, 0, Reply("T1", {"5", "--", "3"}), Text(), 60 + kQuietSecondsAfterNews,
                      "10:30:00", kInterval, kMiddle);
  EXPECT_EQ(WatchNewsBody(seat), "硬座 5"_gbk);
  // A watch not asked yet stays so.
  WatchedTrain fresh =
      NewWatch(WatchedForm(), WatchedRow("K2", {"0"}), kToday, 0, kInterval, kMiddle);
  SetWatchWish(fresh, {{true}, 2});
  EXPECT_EQ(WatchStatusText(fresh), "未查询"_gbk);
}

TEST(WatchSchedule, WaitsVaryByATenthAndDoubleOnFailureToHalfAnHour) {
  const struct {
    int interval;
    int failures;
    double unit;
    int expected;
  } cases[] = {
      {300, 0, 0.5, 300},   {300, 0, 0.0, 270},   {300, 0, 1.0, 330},  {60, 0, 0.0, 54},
      {3600, 0, 1.0, 3960}, {300, 1, 0.5, 600},   {300, 2, 0.5, 1200}, {300, 3, 0.5, 1800},
      {300, 9, 0.5, 1800},  {300, 40, 1.0, 1980}, {60, 4, 0.5, 960},   {3600, 2, 0.5, 3600},
      {1000, 1, 0.0, 1620}, {300, 0, -3.0, 270},  {300, 0, 7.0, 330},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WatchWaitSeconds(c.interval, c.failures, c.unit), c.expected)
        << c.interval << " s, " << c.failures << " failures, unit " << c.unit;
  }
  // Every unit stays within the bounds.
  for (double unit = 0; unit <= 1.0; unit += 0.01) {
    const int wait = WatchWaitSeconds(kInterval, 0, unit);
    EXPECT_GE(wait, 270);
    EXPECT_LE(wait, 330);
  }
}

TEST(WatchSchedule, AFailureDoublesTheWaitAndASuccessResetsIt) {
  WatchBoard board = BoardOf(1);
  ASSERT_EQ(board.watches[0].dueAt, kInterval);
  std::int64_t now = board.watches[0].dueAt;
  // Per failure: the wait, and the time of the next request the status names.
  const struct {
    int wait;
    const char* next;
  } expected[] = {{600, "10:10"}, {1200, "10:20"}, {1800, "10:30"}, {1800, "10:30"}};
  for (const auto& [wait, next] : expected) {
    TakeWatchAnswer(board, 0, Text(), "网络错误"_gbk, now, "10:00:00", kInterval, kMiddle);
    EXPECT_EQ(board.watches[0].dueAt - now, wait);
    EXPECT_EQ(WatchStatusText(board.watches[0]), "失败：网络错误（下次 "_gbk + next + "）"_gbk);
    now = board.watches[0].dueAt;
  }
  // An answer without the train is a failure too.
  TakeWatchAnswer(board, 0, Reply("K2", {"5"}), Text(), now, "10:00:00", kInterval, kMiddle);
  EXPECT_EQ(board.watches[0].dueAt - now, 1800);
  EXPECT_EQ(board.watches[0].lastAnswer, "");
  TakeWatchAnswer(board, 0, Reply("T1", {"0"}), Text(), now, "10:30:00", kInterval, kMiddle);
  EXPECT_EQ(board.watches[0].dueAt - now, kInterval);
  EXPECT_EQ(board.watches[0].lastAnswer, "10:30:00");
  EXPECT_EQ(WatchStatusText(board.watches[0]), "无票（10:30）"_gbk);
}

TEST(WatchSchedule, OneRequestAtATimeAndNoneWhileAnotherWaits) {
  WatchBoard board = BoardOf(3);
  board.watches[0].dueAt = 100;
  board.watches[1].dueAt = 50;
  board.watches[2].dueAt = 400;
  EXPECT_EQ(NextDueWatch(board, 49, false), std::nullopt);
  // The user's request waits: no watch goes, however overdue.
  EXPECT_EQ(NextDueWatch(board, 200, true), std::nullopt);
  // Then the one due longest ago goes first.
  ASSERT_EQ(NextDueWatch(board, 200, false), 1u);
  board.inFlight = 1;
  // Behind another watch's request, none goes.
  EXPECT_EQ(NextDueWatch(board, 200, false), std::nullopt);
  TakeWatchAnswer(board, 1, Reply("T2", {"0"}), Text(), 200, "10:00:00", kInterval, kMiddle);
  board.inFlight.reset();
  EXPECT_EQ(NextDueWatch(board, 200, false), 0u);
  EXPECT_EQ(board.watches[1].dueAt, 200 + kInterval);
  // An ended watch is never due.
  EndWatch(board, 0);
  EXPECT_EQ(NextDueWatch(board, 200, false), std::nullopt);
  EXPECT_EQ(NextDueWatch(board, 400, false), 2u);
}

TEST(WatchSchedule, AWatchEndsWhenItsTravelDayIsOver) {
  const struct {
    const char* month;
    const char* day;
    LocalDate today;  // the day the watch starts
    LocalDate later;  // a day after that
    bool endedByThen;
  } cases[] = {
      {"02", "10", {2010, 2, 1}, {2010, 2, 10}, false},
      {"02", "10", {2010, 2, 1}, {2010, 2, 11}, true},
      {"02", "01", {2010, 2, 1}, {2010, 2, 1}, false},
      {"02", "01", {2010, 2, 1}, {2010, 3, 1}, true},
      // A day of the form before today is next year's.
      {"01", "05", {2010, 12, 30}, {2011, 1, 5}, false},
      {"01", "05", {2010, 12, 30}, {2011, 1, 6}, true},
      {"01", "05", {2010, 12, 30}, {2010, 12, 31}, false},
  };
  for (const auto& c : cases) {
    WatchBoard board;
    ASSERT_FALSE(AddWatch(board, NewWatch(WatchedForm(c.month, c.day), WatchedRow("T1", {}),
                                          c.today, 0, kInterval, kMiddle)));
    EndPastWatches(board, c.later);
    EXPECT_EQ(board.watches[0].state == WatchState::kEnded, c.endedByThen)
        << c.month << "-" << c.day << " watched from " << c.today.year << "-" << c.today.month
        << "-" << c.today.day << ", seen on " << c.later.year << "-" << c.later.month << "-"
        << c.later.day;
    EXPECT_EQ(RunningWatches(board), c.endedByThen ? 0u : 1u);
  }
}

TEST(WatchSchedule, ATrainHasLeftOnlyOnItsTravelDayFromItsDepartureMinuteOn) {
  const struct {
    const char* departure;
    LocalDate travelDay;
    const char* now;
    bool left;
  } cases[] = {
      {"17:00", kToday, "16:59:59", false},
      {"17:00", kToday, "17:00:00", true},
      {"17:00", kToday, "23:10:00", true},
      {"09:05", kToday, "10:00:00", true},
      {"17:00", {2010, 2, 2}, "23:10:00", false},
      {"17:00", {2011, 2, 1}, "23:10:00", false},
      // No time of day in the cell: nothing is known to have left.
      {"--", kToday, "23:10:00", false},
      {"", kToday, "23:10:00", false},
      {"1700", kToday, "23:10:00", false},
  };
  for (const auto& c : cases) {
    WatchRow row = WatchedRow("Z13");
    row.cells[kDepartureTimeCell] = c.departure;
    EXPECT_EQ(LeftAlready(row, c.travelDay, kToday, c.now), c.left)
        << c.departure << " on " << c.travelDay.year << "-" << c.travelDay.month << "-"
        << c.travelDay.day << " at " << c.now;
  }
}

TEST(WatchSchedule, TenWatchesAtMostAndNoneTwice) {
  WatchBoard board = BoardOf(kMostWatches);
  const WatchedTrain eleventh =
      NewWatch(WatchedForm(), WatchedRow("K99", {}), kToday, 0, kInterval, kMiddle);
  EXPECT_EQ(AddWatch(board, eleventh), "提示：最多同时提醒10个车次。"_gbk);
  EXPECT_EQ(board.watches.size(), kMostWatches);
  // A duplicate is told as such even on a full board.
  EXPECT_EQ(
      AddWatch(board, NewWatch(WatchedForm(), WatchedRow("T3", {}), kToday, 0, kInterval, kMiddle)),
      "提示：已在提醒T3次列车。"_gbk);
  // A cancelled watch leaves room, and its train may be watched again.
  RemoveWatches(board, {2});
  EXPECT_EQ(board.watches.size(), kMostWatches - 1);
  EXPECT_FALSE(AddWatch(
      board, NewWatch(WatchedForm(), WatchedRow("T3", {}), kToday, 0, kInterval, kMiddle)));
  // The same train with another form is another watch.
  WatchBoard small = BoardOf(1);
  EXPECT_FALSE(AddWatch(small, NewWatch(WatchedForm("02", "11"), WatchedRow("T1", {}), kToday, 0,
                                        kInterval, kMiddle)));
  TicketQueryForm student = WatchedForm();
  student.passengerType = "0X";
  EXPECT_FALSE(
      AddWatch(small, NewWatch(student, WatchedRow("T1", {}), kToday, 0, kInterval, kMiddle)));
  EXPECT_TRUE(
      AddWatch(small, NewWatch(student, WatchedRow("T1", {}), kToday, 0, kInterval, kMiddle)));
  EXPECT_EQ(small.watches.size(), 3u);
}

TEST(WatchSchedule, AClassGettingTicketsIsToldOnceAndAgainAfterLosingThem) {
  // Per case: the counts of 硬卧 and 软卧 in the row the watch starts from, then in each
  // answer; and the body of the news expected after each answer ("" for none).
  struct Step {
    const char* sleeper;
    const char* soft;
    const char* told;
  };
  const struct {
    const char* name;
    Step start;
    std::vector<Step> answers;
  } cases[] = {
      {"a class that gets tickets is told, then not while it keeps them",
       {"0", "0", ""},
       {{"5", "0", "硬卧 5"}, {"4", "0", ""}, {"有", "0", ""}}},
      {"losing and regaining tells again",
       {"0", "--", ""},
       {{"2", "--", "硬卧 2"}, {"0", "--", ""}, {"无", "--", ""}, {"3", "--", "硬卧 3"}}},
      {"what the first answer shows already is no news",
       {"5", "0", ""},
       {{"5", "0", ""}, {"5", "有", "软卧 有"}}},
      {"two classes at once, in column order", {"0", "0", ""}, {{"有", "7", "硬卧 有　软卧 7"}}},
      {"a failed answer keeps what the last one had",
       {"0", "0", ""},
       {{"2", "0", "硬卧 2"}, {nullptr, nullptr, ""}, {"2", "0", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WatchBoard board;
    ASSERT_FALSE(AddWatch(
        board,
        NewWatch(WatchedForm(), WatchedRow("T1", {"--", "--", c.start.sleeper, c.start.soft}),
                 kToday, 0, kInterval, kMiddle)));
    // The answers come twenty minutes apart, so that a class lost in two of them and
    // regained is told again (see AFlappingClassTellsOnceInAWhile for the quiet while).
    std::int64_t now = 0;
    for (const Step& step : c.answers) {
      const Text reply =
          step.sleeper == nullptr ? Text() : Reply("T1", {"--", "--", step.sleeper, step.soft});
      now += 20 * 60;
      const WatchNews news =
          TakeWatchAnswer(board, 0, reply, Text(), now, "10:00:00", kInterval, kMiddle);
      EXPECT_EQ(WatchNewsBody(news), GbkFromUtf8(step.told))
          << (step.sleeper ? step.sleeper : "(failed)");
    }
  }
}

TEST(WatchSchedule, TheNewsAndThePageTexts) {
  WatchBoard board;
  ASSERT_FALSE(AddWatch(board, NewWatch(WatchedForm("03", "05"), WatchedRow("Z13", {"0", "0", "0"}),
                                        kToday, 0, kInterval, kMiddle)));
  EXPECT_EQ(WatchStatusText(board.watches[0]), "未查询"_gbk);
  EXPECT_EQ(WatchNewsSummary(board.watches[0]), "有票：Z13 北京→上海 3月5日"_gbk);
  TakeWatchAnswer(board, 0, Reply("Z13", {"12", "0", "有"}), Text(), 0, "10:05:00", kInterval,
                  kMiddle);
  EXPECT_EQ(WatchStatusText(board.watches[0]), "有票：硬座 12　硬卧 有（10:05）"_gbk);
  EndWatch(board, 0);
  EXPECT_EQ(WatchStatusText(board.watches[0]), "已结束"_gbk);
  // The answer to an ended watch changes nothing.
  TakeWatchAnswer(board, 0, Reply("Z13", {"0"}), Text(), 0, "10:10:00", kInterval, kMiddle);
  EXPECT_EQ(board.watches[0].lastAnswer, "10:05:00");
}

TEST(WatchSchedule, TheRequestIsTheQueryFormWithTheTrainCode) {
  TicketQueryForm form = WatchedForm();
  form.trainEntry = "T109（北京－上海）"_gbk;
  const WatchedTrain watch = NewWatch(form, WatchedRow("Z13", {}), kToday, 0, kInterval, kMiddle);
  TicketQueryForm expected = WatchedForm();
  expected.trainEntry = "Z13";
  EXPECT_EQ(WatchQueryBody(watch), TicketQueryBody(expected));
  EXPECT_NE(WatchQueryBody(watch).find("trainCode=Z13&"), Text::npos) << WatchQueryBody(watch);
}

}  // namespace
