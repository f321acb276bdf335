/*
 * Holds the model of the several-days table and the rules of its run, and turns both into texts
 * for the page, without touching a control or sending a request. NewDaysTable lays out the days
 * first, as each train later gets one classes text per day. NextDayToAsk then says which day may
 * go; its answer comes back through MergeDayAnswer or MarkDayFailed, until RunFinished. Trains
 * stay in the order met and are never removed, so their indexes, kept in byCode, hold for the
 * table's life. The cell, head, summary and sort functions only read the table, so another class
 * can be shown without asking again.
 */
#include "days/several_days.h"

#include <chrono>
#include <string>

#include "watch/watch_schedule.h"
#include "window/layout.h"
#include "window/result_table.h"

namespace {

// The classes of a train on a day are kept as one text, the cells joined by a comma: no
// cell of an answer holds one, since the answer's fields are split at commas.
constexpr char kClassSeparator = ',';

std::chrono::year_month_day CalendarDay(const LocalDate& day) {
  return std::chrono::year_month_day{std::chrono::year(day.year),
                                     std::chrono::month(static_cast<unsigned>(day.month)),
                                     std::chrono::day(static_cast<unsigned>(day.day))};
}

Text TwoDigits(int number) {
  return (number < 10 ? "0" : "") + std::to_string(number);
}

// The class cells of a train on a day, split; empty where the day has no such train.
std::vector<Text> ClassCells(const DaysTable::Train& train, std::size_t day) {
  // An empty text means that no answer for the day has held this train, whether the day was
  // answered, failed or not yet asked.
  if (day >= train.classes.size() || train.classes[day].empty()) return {};
  std::vector<Text> cells;
  cells.reserve(kDayClassCount);
  std::size_t from = 0;
  const Text& joined = train.classes[day];
  for (;;) {
    const std::size_t comma = joined.find(kClassSeparator, from);
    // Empty cells keep their place, so a position is still a class number: "5,,12" gives "5", ""
    // and "12".
    cells.push_back(joined.substr(from, comma == Text::npos ? Text::npos : comma - from));
    if (comma == Text::npos) break;
    from = comma + 1;
  }
  return cells;
}

// What a day cell is sorted by, as a class cell of the result list: the word of the class;
// for every class "有" when any class says so, else the sum of the counts, "无" when no class
// has tickets; the empty text where the day has no such train (empty cells come last).
Text SortText(const DaysTable::Train& train, std::size_t day, int seatClass) {
  const std::vector<Text> cells = ClassCells(train, day);
  if (cells.empty()) return Text();
  if (seatClass != kAllClasses) {
    return static_cast<std::size_t>(seatClass) < cells.size() ? cells[seatClass] : Text();
  }
  std::int64_t sum = 0;
  for (const Text& cell : cells) {
    // "有" names no number, so it stands for the whole day at once instead of joining the sum;
    // counts of 3 and 12 give "15".
    if (cell == "有"_gbk) return cell;
    if (HasTickets(cell)) sum += static_cast<std::int64_t>(TextToNumber(cell));
  }
  return sum > 0 ? std::to_string(sum) : "无"_gbk;
}

}  // namespace

LocalDate DayAfter(const LocalDate& first, int offset) {
  // Counting in sys_days carries over the ends of months and years: 30 December plus 3 is 2
  // January of the next year. A day its month lacks is carried as well, even with offset 0: 30
  // February 2025 becomes 2 March.
  const std::chrono::year_month_day day{std::chrono::sys_days(CalendarDay(first)) +
                                        std::chrono::days(offset)};
  return LocalDate{static_cast<int>(day.year()),
                   static_cast<int>(static_cast<unsigned>(day.month())),
                   static_cast<int>(static_cast<unsigned>(day.day()))};
}

bool ServiceCanAsk(const LocalDate& day) {
  return !(day.month == 2 && day.day == 29);
}

DaysTable NewDaysTable(const LocalDate& first, int count) {
  DaysTable table;
  for (int i = 0; i < count; ++i) {
    DayColumn& column = table.days.emplace_back();
    column.day = DayAfter(first, i);
    // Such a day keeps its column, so the days shown stay consecutive; NextDayToAsk steps over it
    // and RunFinished does not wait for it.
    if (!ServiceCanAsk(column.day)) column.state = DayState::kUnaskable;
  }
  return table;
}

// Everything but the date is carried over from the run's form; month and day go in as two-digit
// texts, 7 as "07", while the year stays a number.
TicketQueryForm DayForm(const TicketQueryForm& form, const LocalDate& day) {
  TicketQueryForm dayForm = form;
  dayForm.month = TwoDigits(day.month);
  dayForm.day = TwoDigits(day.day);
  dayForm.year = day.year;
  return dayForm;
}

void MergeDayAnswer(DaysTable& table, std::size_t index, const TicketTable& cut) {
  if (index >= table.days.size()) return;
  // An answer without a single train still counts as an answer, so the day is marked before the
  // rows are read.
  table.days[index].state = DayState::kAnswered;
  const std::size_t days = table.days.size();
  // A last row that is cut short is left out, as the bound asks for a full row's cells.
  for (std::size_t at = 0; at + kTicketTableWidth <= cut.cells.size(); at += kTicketTableWidth) {
    // The row's number comes first, then 车次 to 历时, then the classes.
    const Text& code = cut.cells[at + 1];
    // The size offered is the index the new train is about to get, and is stored only for a code
    // not seen before; the row must therefore be appended right away.
    auto [found, added] = table.byCode.try_emplace(code, table.trains.size());
    if (added) {
      DaysTable::Train& train = table.trains.emplace_back();
      for (std::size_t c = 0; c < kTrainCells; ++c) train.cells[c] = cut.cells[at + 1 + c];
      // Room for all days at once: a train first met on the third day has empty texts for the
      // first two.
      train.classes.resize(days);
    }
    Text& classes = table.trains[found->second].classes[index];
    if (!classes.empty()) continue;  // the same train twice in one answer: the first counts
    for (std::size_t c = 0; c < kDayClassCount; ++c) {
      if (c > 0) classes += kClassSeparator;
      classes += cut.cells[at + 1 + kTrainCells + c];
    }
  }
}

void MarkDayFailed(DaysTable& table, std::size_t index, const Text& words) {
  if (index >= table.days.size()) return;
  table.days[index].state = DayState::kFailed;
  table.days[index].failure = words;
}

// Claims nothing: the caller sets inFlight and moves nextDay past the day returned. An empty
// result means either "not now" or "no day left", which RunFinished tells apart.
std::optional<std::size_t> NextDayToAsk(DaysRun& run, const DaysTable& table, std::int64_t now,
                                        bool otherRequestWaiting) {
  if (run.ended || run.inFlight || otherRequestWaiting) return std::nullopt;
  while (run.nextDay < table.days.size() && table.days[run.nextDay].state == DayState::kUnaskable) {
    ++run.nextDay;
  }
  if (run.nextDay >= table.days.size()) return std::nullopt;
  // The gap runs from the last answer, not from the last request, so a slow reply does not shorten
  // the pause; with no answer yet there is no wait.
  if (run.lastAnswerAt && now - *run.lastAnswerAt < kDayRequestGapMilliseconds) return std::nullopt;
  return run.nextDay;
}

bool RunFinished(const DaysRun& run, const DaysTable& table) {
  // nextDay is already past the last day while that day's answer is on its way, so without this
  // test the run would end too early.
  if (run.inFlight) return false;
  for (std::size_t i = run.nextDay; i < table.days.size(); ++i) {
    // Days before nextDay are not looked at, so a failed day does not hold the run open.
    if (table.days[i].state != DayState::kUnaskable) return false;
  }
  return true;
}

Text DayCell(const DaysTable::Train& train, std::size_t day, int seatClass,
             const std::vector<Text>& classNames) {
  const std::vector<Text> cells = ClassCells(train, day);
  if (cells.empty()) return "—"_gbk;
  if (seatClass != kAllClasses) {
    return static_cast<std::size_t>(seatClass) < cells.size() ? cells[seatClass] : Text();
  }
  Text shown;
  for (std::size_t c = 0; c < cells.size(); ++c) {
    if (!HasTickets(cells[c])) continue;
    if (!shown.empty()) shown += ' ';
    // Only classes with tickets are named: 12 seats in 硬座 and none elsewhere read "硬座 12".
    shown += (c < classNames.size() ? classNames[c] : Text()) + " " + cells[c];
  }
  return shown.empty() ? "无票"_gbk : shown;
}

bool DayCellHasTickets(const DaysTable::Train& train, std::size_t day, int seatClass) {
  const std::vector<Text> cells = ClassCells(train, day);
  for (std::size_t c = 0; c < cells.size(); ++c) {
    if ((seatClass == kAllClasses || static_cast<std::size_t>(seatClass) == c) &&
        HasTickets(cells[c]))
      return true;
  }
  return false;
}

int DaysTableWidth(const DaysTable& table) {
  return static_cast<int>(kTrainCells + table.days.size());
}

// The cells lie row after row, trains in the order met, so a cell is at train * width + column:
// with 6 train cells and 3 days, train 2 on day 1 is at 2 * 9 + 7 = 25.
std::vector<Text> DaysTableCells(const DaysTable& table, int seatClass,
                                 const std::vector<Text>& classNames) {
  std::vector<Text> cells;
  cells.reserve(table.trains.size() * static_cast<std::size_t>(DaysTableWidth(table)));
  for (const DaysTable::Train& train : table.trains) {
    for (const Text& cell : train.cells) cells.push_back(cell);
    for (std::size_t day = 0; day < table.days.size(); ++day) {
      cells.push_back(DayCell(train, day, seatClass, classNames));
    }
  }
  return cells;
}

Text DayHead(const DayColumn& column) {
  const Text date =
      std::to_string(column.day.month) + "月"_gbk + std::to_string(column.day.day) + "日 "_gbk;
  switch (column.state) {
    case DayState::kFailed:
      return date + "失败"_gbk;
    case DayState::kUnaskable:
      return date + "无法查询"_gbk;
    // A day waiting, being asked or answered has the same head, so the columns need no rebuilding
    // as a run goes on normally.
    default:
      return date + WeekdayName(column.day);
  }
}

Text DayHeadTip(const DayColumn& column) {
  const Text date = std::to_string(column.day.year) + "年"_gbk + std::to_string(column.day.month) +
                    "月"_gbk + std::to_string(column.day.day) + "日 "_gbk + WeekdayName(column.day);
  switch (column.state) {
    case DayState::kFailed:
      return date + "："_gbk + column.failure;
    case DayState::kUnaskable:
      return date + "：余票查询服务的日历没有这一天"_gbk;
    default:
      return date;
  }
}

std::vector<ListColumn> DaysColumns(const DaysTable& table) {
  std::vector<ListColumn> columns = SeveralDaysTrainColumns();
  for (const DayColumn& day : table.days) {
    // The page measures its tips against this 96, less a margin, so the two widths must change
    // together.
    columns.push_back({DayHead(day), 96, Alignment::Centre, DayHeadTip(day)});
  }
  return columns;
}

Text DaysSummary(const DaysTable& table, int seatClass) {
  int withTickets = 0;
  for (std::size_t day = 0; day < table.days.size(); ++day) {
    for (const DaysTable::Train& train : table.trains) {
      if (DayCellHasTickets(train, day, seatClass)) {
        ++withTickets;
        // One train is enough: days are counted here, not trains.
        break;
      }
    }
  }
  return std::to_string(table.days.size()) + "天中有票："_gbk + std::to_string(withTickets) +
         "天"_gbk;
}

// The index counts from zero and the text from one: index 0 of 10 days reads "1/10".
Text DaysProgress(std::size_t asking, std::size_t days) {
  return "正在查询 "_gbk + std::to_string(asking + 1) + "/" + std::to_string(days) + " 天…"_gbk;
}

Text DaysFormLine(const TicketQueryForm& form) {
  static const char* const kStopKinds[] = {"全部", "始发", "终到", "始发终到", "过路"};
  static const char* const kClasses[] = {"特快", "直特", "动车", "快速", "普快", "临客"};
  const Text gap = "　"_gbk;
  Text line = form.departure + "→"_gbk + form.arrival + gap;
  const Text code = TrainCodeOfEntry(form.trainEntry);
  line += code.empty() ? "全部车次"_gbk : code + "次"_gbk;
  line += gap;
  // The first kind ticked wins, and with none ticked the line says 全部.
  Text stopKind = GbkFromUtf8(kStopKinds[0]);
  for (std::size_t i = 0; i < form.stopKinds.size(); ++i) {
    if (form.stopKinds[i]) {
      stopKind = GbkFromUtf8(kStopKinds[i]);
      break;
    }
  }
  line += stopKind + gap;
  Text classes;
  if (form.classes[0]) {
    classes = "全部车型"_gbk;
  } else {
    for (std::size_t i = 1; i < form.classes.size(); ++i) {
      if (!form.classes[i]) continue;
      if (!classes.empty()) classes += "、"_gbk;
      // The form's flag 0 stands for all classes and has no name in the list, hence the shift by
      // one.
      classes += GbkFromUtf8(kClasses[i - 1]);
    }
    if (classes.empty()) classes = "不限车型"_gbk;
  }
  line += classes + gap;
  if (form.passengerType == "0X") {
    line += "学生团体"_gbk;
  } else if (form.passengerType == "0M") {
    line += "农民工团体"_gbk;
  } else {
    line += "普通"_gbk;
  }
  return line;
}

std::vector<int> DaysRowOrder(const DaysTable& table, int seatClass, int column, bool descending) {
  // Each branch below adds exactly one key per train, in table order, so that a position in the
  // sorted order is an index into trains. A column past the last day gives empty keys.
  std::vector<Text> cells;
  cells.reserve(table.trains.size());
  const bool dayColumn = column >= static_cast<int>(kTrainCells);
  for (const DaysTable::Train& train : table.trains) {
    if (dayColumn) {
      cells.push_back(SortText(train, static_cast<std::size_t>(column) - kTrainCells, seatClass));
    } else if (column >= 0) {
      cells.push_back(train.cells[static_cast<std::size_t>(column)]);
    } else {
      cells.emplace_back();
    }
  }
  // The train columns are the result list's columns 1 to 6, the days its class columns.
  const CellOrder order = dayColumn ? CellOrder::TicketCount : ResultColumnOrder(column + 1);
  return SortedRowOrder(cells, order, descending);
}
