// The several-days page without a window: the days of a run, the pace of its requests, the
// days' answers merged into one row per train, and the texts of its cells, heads and lines.
//
// Everything here is plain data and procedures over it; time comes in as arguments
// (milliseconds of a steady clock), so that a test drives a run with a clock of its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/gui_layout.h"
#include "platform/local_clock.h"
#include "platform/text.h"
#include "query/ticket_reply.h"
#include "window/travel_weekday.h"

// The cells of a train that every day shares (车次, 发站, 到站, 发时, 到时, 历时), and the
// seat and berth classes that each day gives for it, in the result list's column order.
constexpr std::size_t kTrainCells = 6;
constexpr std::size_t kDayClassCount = kTicketRowCells - kTrainCells;
// The class choice "全部座别".
constexpr int kAllClasses = -1;
// The least time from one day's answer to the next day's request.
constexpr std::int64_t kDayRequestGapMilliseconds = 1000;

// The calendar day `offset` days after `first` (across month and year ends, leap years
// included).
LocalDate DayAfter(const LocalDate& first, int offset);
// Whether the ticketing service's calendar has the day: the requests carry 2010, whose
// February has 28 days.
bool ServiceCanAsk(const LocalDate& day);

enum class DayState { kWaiting, kAsking, kAnswered, kFailed, kUnaskable };

struct DayColumn {
  LocalDate day;
  DayState state = DayState::kWaiting;
  Text failure;  // the query's failure words of a day that failed
};

// The rows of a run: one per train met in any day's answer, in the order first met.
struct DaysTable {
  std::vector<DayColumn> days;
  struct Train {
    std::array<Text, kTrainCells> cells;  // from the first answer that had the train
    // Per day: the train's class cells, joined by kClassSeparator; empty where that day's
    // answer has no such train (or no answer came).
    std::vector<Text> classes;
  };
  std::vector<Train> trains;
  std::unordered_map<Text, std::size_t> byCode;  // 车次 to its index in `trains`
};

// A table for `count` days from `first`, each waiting, or unaskable where the service's
// calendar lacks it.
DaysTable NewDaysTable(const LocalDate& first, int count);

// The form of one day's request: `form` with that day's month and day digits and year.
TicketQueryForm DayForm(const TicketQueryForm& form, const LocalDate& day);

// Takes the answer of day `index` (a reply already cut): adds the trains not met before and
// the day's classes of every train it holds. Rows with the same 车次 after the first in one
// answer are passed over.
void MergeDayAnswer(DaysTable& table, std::size_t index, const TicketTable& cut);
// The request of day `index` failed with `words`.
void MarkDayFailed(DaysTable& table, std::size_t index, const Text& words);

// The pace of a run: what has been asked and when the last answer came.
struct DaysRun {
  std::size_t nextDay = 0;                   // the first day not yet asked
  bool inFlight = false;                     // a day's request waits for its answer
  std::optional<std::int64_t> lastAnswerAt;  // milliseconds of the last answer
  bool ended = true;                         // finished or cancelled, or never started
};

// The day whose request may go at `now`: none while a request of the run is out, while
// another request (the user's) waits, sooner than kDayRequestGapMilliseconds after the last
// answer, or when every day has been asked. Unaskable days are passed over (and `nextDay`
// moves past them).
std::optional<std::size_t> NextDayToAsk(DaysRun& run, const DaysTable& table, std::int64_t now,
                                        bool otherRequestWaiting);
// Whether every day has been asked and answered (or could not be asked).
bool RunFinished(const DaysRun& run, const DaysTable& table);

// The cell of a train on a day for the class `seatClass` (0-based, or kAllClasses): the
// service's word for that class; for every class, those with tickets ("硬卧 12 软卧 2") or
// "无票"; "—" where the day's answer has no such train. `classNames` are the titles of the
// classes.
Text DayCell(const DaysTable::Train& train, std::size_t day, int seatClass,
             const std::vector<Text>& classNames);
// Whether that cell has tickets of the class (of any class for kAllClasses).
bool DayCellHasTickets(const DaysTable::Train& train, std::size_t day, int seatClass);

// Every cell of the table, row after row: the train's cells, then one per day.
std::vector<Text> DaysTableCells(const DaysTable& table, int seatClass,
                                 const std::vector<Text>& classNames);
// The number of texts per row of DaysTableCells.
int DaysTableWidth(const DaysTable& table);

// The head of a day's column: "2月1日 周一", "2月1日 失败" once its request failed, and
// "2月29日 无法查询" for a day the service's calendar lacks; the tip says more (the failure
// words of a failed day).
Text DayHead(const DayColumn& column);
Text DayHeadTip(const DayColumn& column);
// The columns of the table: the train's six, then one per day.
std::vector<ListColumn> DaysColumns(const DaysTable& table);

// "7天中有票：4天": the days on which any train has tickets of the class.
Text DaysSummary(const DaysTable& table, int seatClass);
// "正在查询 3/7 天…" while day `asking` (0-based) is asked.
Text DaysProgress(std::size_t asking, std::size_t days);
// The line naming what the page shows: the pair, the train, the stop kind, the classes
// and the passenger type of the form.
Text DaysFormLine(const TicketQueryForm& form);

// The rows in the order of `column` (a train column by the result list's rules, a day
// column by the count rules of the result list's class columns), as SortedRowOrder gives it.
std::vector<int> DaysRowOrder(const DaysTable& table, int seatClass, int column, bool descending);
