// The several-days page without a window: its days across month and year ends, the pace of
// its requests, the merge of the days' answers, and the texts of its cells, heads and lines.
#include "days/several_days.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codepage.h"

namespace {

// A reply text (GBK) with one row call per train: (train, departure time, the eight counts).
struct ReplyRow {
  const char* train;
  const char* departs;
  std::vector<const char*> counts;
};

TicketTable Cut(const std::vector<ReplyRow>& rows) {
  std::string page = "<div title=\"本次信息更新时间为08:00\"></div><script>\n";
  int id = 0;
  for (const ReplyRow& row : rows) {
    page += "parent.mygrid.addRow(" + std::to_string(++id) + ",1," + row.train +
            "^x^0,北京^BJ,上海^SH," + row.departs + ",09:00,16:00";
    for (std::size_t c = 0; c < kDayClassCount; ++c)
      page += std::string(",") + (c < row.counts.size() ? row.counts[c] : "--");
    page += ",x,20100201);\n";
  }
  page += "</script>\n";
  return CutTicketTable(GbkFromUtf8(page));
}

std::vector<Text> ClassNames() {
  std::vector<Text> names;
  for (const char* name : {"硬座", "软座", "硬卧", "软卧", "一等座", "二等座", "高级软卧", "无座"})
    names.push_back(GbkFromUtf8(name));
  return names;
}

// The UTF-8 form of a text of the page, for messages and comparisons.
std::string Utf8(const Text& text) {
  std::u16string wide(text.size() + 1, u'\0');
  wide.resize(static_cast<std::size_t>(CodePageToWide(kCodePageAnsi, text.data(),
                                                      static_cast<int>(text.size()), wide.data(),
                                                      static_cast<int>(wide.size()))));
  std::string utf8(wide.size() * 3 + 1, '\0');
  utf8.resize(static_cast<std::size_t>(WideToCodePage(kCodePageUtf8, wide.data(),
                                                      static_cast<int>(wide.size()), utf8.data(),
                                                      static_cast<int>(utf8.size()))));
  return utf8;
}

TEST(SeveralDays, DaysRunAcrossMonthAndYearEndsWithTheirWeekdays) {
  const struct {
    LocalDate first;
    int offset;
    LocalDate day;
    const char* head;
  } cases[] = {
      {{2011, 2, 1}, 0, {2011, 2, 1}, "2月1日 周二"},
      {{2011, 1, 30}, 2, {2011, 2, 1}, "2月1日 周二"},
      {{2010, 12, 29}, 4, {2011, 1, 2}, "1月2日 周日"},
      {{2011, 2, 27}, 2, {2011, 3, 1}, "3月1日 周二"},
      {{2012, 2, 27}, 2, {2012, 2, 29}, "2月29日 无法查询"},
      {{2012, 2, 27}, 3, {2012, 3, 1}, "3月1日 周四"},
      {{2027, 1, 4}, 0, {2027, 1, 4}, "1月4日 周一"},
      {{2026, 12, 31}, 14, {2027, 1, 14}, "1月14日 周四"},
  };
  for (const auto& c : cases) {
    const DaysTable table = NewDaysTable(c.first, c.offset + 1);
    const DayColumn& column = table.days.back();
    EXPECT_EQ(column.day.year, c.day.year) << c.head;
    EXPECT_EQ(column.day.month, c.day.month) << c.head;
    EXPECT_EQ(column.day.day, c.day.day) << c.head;
    EXPECT_EQ(Utf8(DayHead(column)), c.head);
  }
  // Only the leap day lacks from the service's calendar, which the run passes over.
  DaysTable leap = NewDaysTable({2012, 2, 28}, 3);
  EXPECT_EQ(leap.days[1].state, DayState::kUnaskable);
  EXPECT_EQ(Utf8(DayHeadTip(leap.days[1])).rfind("2012年2月29日 周三：", 0), 0u);
  DaysRun run;
  run.ended = false;
  EXPECT_EQ(NextDayToAsk(run, leap, 0, false), 0u);
  run.nextDay = 1;
  EXPECT_EQ(NextDayToAsk(run, leap, 0, false), 2u);
}

TEST(SeveralDays, EachDayIsAskedWithTheFormOfItsOwnMonthAndDay) {
  TicketQueryForm form;
  form.passengerType = "0X";
  form.month = "12";
  form.day = "31";
  form.year = 2026;
  form.departure = GbkFromUtf8("北京");
  form.arrival = GbkFromUtf8("上海");
  form.stopKinds = {true, false, false, false, false};
  form.classes = {false, true, false, true, false, false, false};
  TicketQueryForm expected = form;
  expected.month = "01";
  expected.day = "03";
  expected.year = 2027;
  const TicketQueryForm day = DayForm(form, DayAfter({2026, 12, 31}, 3));
  EXPECT_EQ(TicketQueryBody(day), TicketQueryBody(expected));
  EXPECT_EQ(day.year, 2027);
  EXPECT_NE(TicketQueryBody(day).find("lx=0X&nmonth3=01&"), Text::npos);
  EXPECT_NE(TicketQueryBody(day).find("&nday3=03&"), Text::npos);
}

TEST(SeveralDays, RequestsGoOneAtATimeASecondApartAndBehindOtherRequests) {
  const DaysTable table = NewDaysTable({2011, 2, 1}, 3);
  DaysRun run;
  run.ended = false;
  // (now, another request waits, what may go); after each request its answer comes at once
  // (the step marks the request out and, on the next step, answered at that step's time).
  const struct {
    std::int64_t now;
    bool otherWaiting;
    bool answerBefore;  // the request out is answered at `now` first
    std::optional<std::size_t> next;
  } steps[] = {
      {0, true, false, std::nullopt},    // the user's request goes first
      {10, false, false, 0},             // then day 1 at once
      {20, false, false, std::nullopt},  // one at a time
      {500, false, true, std::nullopt},  // answered at 500: not before 1500
      {1499, false, false, std::nullopt},
      {1500, true, false, std::nullopt},  // the user's again
      {1600, false, false, 1},
      {5000, false, true, std::nullopt},
      {6000, false, false, 2},
      {7000, false, true, std::nullopt},
      {9000, false, false, std::nullopt},  // every day asked
  };
  for (const auto& step : steps) {
    if (step.answerBefore) {
      run.inFlight = false;
      run.lastAnswerAt = step.now;
    }
    const std::optional<std::size_t> next = NextDayToAsk(run, table, step.now, step.otherWaiting);
    EXPECT_EQ(next, step.next) << "at " << step.now;
    if (next) {
      run.inFlight = true;
      run.nextDay = *next + 1;
    }
  }
  EXPECT_TRUE(RunFinished(run, table));
  run.ended = true;
  run.nextDay = 0;
  EXPECT_EQ(NextDayToAsk(run, table, 100000, false), std::nullopt);  // a cancelled run
}

TEST(SeveralDays, TheDaysAnswersMergeIntoOneRowPerTrain) {
  DaysTable table = NewDaysTable({2011, 2, 1}, 3);
  MergeDayAnswer(table, 0, Cut({{"T1", "08:00", {"12", "--", "0"}}, {"Z13", "19:00", {"无"}}}));
  MarkDayFailed(table, 1, GbkFromUtf8("无法连接余票查询服务"));
  // Day 3: T1 at another time (the first answer's cells stay), a train not met before, and
  // the same train twice (the first row counts).
  MergeDayAnswer(table, 2,
                 Cut({{"D31", "07:00", {"--", "有"}},
                      {"T1", "08:30", {"3", "--", "5"}},
                      {"T1", "08:45", {"99", "--", "99"}}}));
  ASSERT_EQ(table.trains.size(), 3u);
  EXPECT_EQ(Utf8(DayHead(table.days[1])), "2月2日 失败");
  EXPECT_NE(Utf8(DayHeadTip(table.days[1])).find("：无法连接余票查询服务"), std::string::npos);

  const std::vector<Text> names = ClassNames();
  auto rows = [&](int seatClass) {
    const std::vector<Text> cells = DaysTableCells(table, seatClass, names);
    std::vector<std::string> lines;
    const std::size_t width = static_cast<std::size_t>(DaysTableWidth(table));
    for (std::size_t at = 0; at < cells.size(); at += width) {
      std::string line;
      for (std::size_t c = 0; c < width; ++c) line += (c ? "|" : "") + Utf8(cells[at + c]);
      lines.push_back(line);
    }
    return lines;
  };
  const std::string T1 = "T1|北京|上海|08:00|09:00|16:00|",
                    Z13 = "Z13|北京|上海|19:00|09:00|16:00|",
                    D31 = "D31|北京|上海|07:00|09:00|16:00|";
  EXPECT_EQ(rows(0), (std::vector<std::string>{T1 + "12|—|3", Z13 + "无|—|—", D31 + "—|—|--"}));
  EXPECT_EQ(rows(2), (std::vector<std::string>{T1 + "0|—|5", Z13 + "--|—|—", D31 + "—|—|--"}));
  EXPECT_EQ(rows(kAllClasses), (std::vector<std::string>{T1 + "硬座 12|—|硬座 3 硬卧 5",
                                                         Z13 + "无票|—|—", D31 + "—|—|软座 有"}));

  const struct {
    int seatClass;
    const char* summary;
  } summaries[] = {{0, "3天中有票：2天"},
                   {1, "3天中有票：1天"},
                   {2, "3天中有票：1天"},
                   {3, "3天中有票：0天"},
                   {kAllClasses, "3天中有票：2天"}};
  for (const auto& s : summaries) EXPECT_EQ(Utf8(DaysSummary(table, s.seatClass)), s.summary);
  EXPECT_TRUE(DayCellHasTickets(table.trains[0], 2, 2));
  EXPECT_FALSE(DayCellHasTickets(table.trains[0], 0, 2));
  EXPECT_FALSE(DayCellHasTickets(table.trains[1], 1, kAllClasses));
  EXPECT_EQ(Utf8(DaysProgress(2, 7)), "正在查询 3/7 天…");
}

TEST(SeveralDays, RowsSortByTrainColumnsAndByDayCountsAsTheResultList) {
  DaysTable table = NewDaysTable({2011, 2, 1}, 2);
  MergeDayAnswer(table, 0,
                 Cut({{"T31", "08:00", {"5", "--", "2"}},
                      {"D5", "09:00", {"有", "--", "0"}},
                      {"K100", "07:00", {"0", "--", "无"}},
                      {"T4", "10:00", {"40"}}}));
  MergeDayAnswer(table, 1, Cut({{"T31", "08:00", {"1"}}, {"G1", "06:00", {"30", "--", "30"}}}));
  // Rows: 0 T31, 1 D5, 2 K100, 3 T4, 4 G1 (not in day 1's answer).
  const struct {
    int seatClass;
    int column;
    bool descending;
    std::vector<int> order;
  } cases[] = {
      {0, 0, false, {1, 4, 2, 3, 0}},  // 车次: D, G, K, T4, T31
      {0, 3, false, {4, 2, 0, 1, 3}},  // 发时
      {0, 6, false, {1, 3, 0, 2, 4}},  // 有, 40, 5, 0, then "—" last
      {0, 6, true, {4, 2, 0, 3, 1}},
      {2, 6, false, {0, 1, 2, 3, 4}},            // 2, 0, 无, --, —
      {kAllClasses, 6, false, {1, 3, 0, 2, 4}},  // 有; 40; 5+2; none; absent
      {kAllClasses, 7, false, {4, 0, 1, 2, 3}},  // day 2: 60, 1, then the absent ones
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DaysRowOrder(table, c.seatClass, c.column, c.descending), c.order)
        << "class " << c.seatClass << " column " << c.column;
  }
}

TEST(SeveralDays, TheFormLineNamesThePairTrainStopKindClassesAndPassengers) {
  TicketQueryForm form;
  form.passengerType = "00";
  form.departure = GbkFromUtf8("北京");
  form.arrival = GbkFromUtf8("上海");
  form.stopKinds = {false, false, false, false, true};
  form.classes = {false, true, false, true, false, false, false};
  EXPECT_EQ(DaysFormLine(form), GbkFromUtf8("北京→上海　全部车次　过路　特快、动车　普通"));
  form.trainEntry = GbkFromUtf8("T31（北京→杭州）");
  form.classes = {true, true, true, true, true, true, true};
  form.stopKinds = {true, false, false, false, false};
  form.passengerType = "0M";
  EXPECT_EQ(DaysFormLine(form), GbkFromUtf8("北京→上海　T31次　全部　全部车型　农民工团体"));
}

}  // namespace
