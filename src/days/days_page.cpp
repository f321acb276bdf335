#include "days/days_page.h"

#include <chrono>
#include <cstdlib>
#include <optional>
#include <utility>

#include "days/several_days.h"
#include "net/http_fetch.h"
#include "net/reply_text.h"
#include "net/ticket_service.h"
#include "query/ticket_query.h"
#include "query/ticket_reply.h"
#include "watch/watch_runner.h"
#include "window/controls.h"
#include "window/result_table.h"
#include "window/travel_date.h"

namespace {

constexpr int kQueryPage = 1;
constexpr int kDaysPage = 5;
// The result list's first class column (硬座), whose titles name the classes.
constexpr int kFirstClassColumn = 7;
// Cells with tickets.
constexpr Rgb kTicketGreen{198, 239, 206};

std::function<std::int64_t()> daysClock;
std::function<void()> answerProbe;

std::int64_t NowMilliseconds() {
  if (daysClock) return daysClock();
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The run: its form, its days and what they answered, its pace; the serial of the newest run,
// whose answers alone are taken.
std::optional<TicketQueryForm> runForm;
DaysTable table;
DaysRun run;
int runSerial = 0;
bool runCompleted = false;     // every day of the run has been asked
FetchWait* dayWait = nullptr;  // the wait of the day being asked
// The sort the user chose, and the train shown in each row.
ListSortMark sortMark;
std::vector<int> shownTrains;
std::vector<Text> shownHeads;

void SetProgress(const Text& line) {
  SetControlCaption(kMainWindow, 多日进度标签, line);
}

int ChosenClass() {
  const int picked = ComboSelection(kMainWindow, 座别组合框);
  return picked <= 0 ? kAllClasses : picked - 1;
}

std::vector<Text> ClassNames() {
  const std::vector<Text> titles = ListViewColumnTitles(kMainWindow, 列表框);
  if (titles.size() <= static_cast<std::size_t>(kFirstClassColumn)) return {};
  return std::vector<Text>(titles.begin() + kFirstClassColumn, titles.end());
}

// The width of a day's column, in which a cell of every class that does not fit gets its whole
// text as its tip; a byte takes half of a 12-pixel character.
constexpr int kDayColumnTextWidth = 96 - 8;
constexpr int kPixelsPerByte = 6;

// The look of a day's cell: green with tickets, and its whole text as its tip where it is
// longer than the column shows.
ListCellLook DayCellLook(const DaysTable::Train& train, std::size_t day, int seatClass,
                         const Text& cell) {
  ListCellLook look;
  if (DayCellHasTickets(train, day, seatClass)) look.background = kTicketGreen;
  if (seatClass == kAllClasses &&
      static_cast<int>(cell.size()) * kPixelsPerByte > kDayColumnTextWidth)
    look.toolTip = cell;
  return look;
}

bool Plain(const ListCellLook& look) {
  return look.toolTip.empty() && !look.background;
}

// The table drawn for the class chosen, in the order chosen, each cell with tickets green and a
// cell of every class with its whole text as its tip.
void ShowDaysTable() {
  const std::vector<ListColumn> columns = DaysColumns(table);
  std::vector<Text> heads;
  for (const ListColumn& column : columns) heads.push_back(column.title + "\n" + column.toolTip);
  if (heads != shownHeads) {
    SetListViewColumns(kMainWindow, 多日列表框, columns);
    shownHeads = std::move(heads);
  }
  if (sortMark.column >= static_cast<int>(columns.size())) sortMark = ListSortMark();
  SetListViewSortMark(kMainWindow, 多日列表框, sortMark);

  const int seatClass = ChosenClass();
  const std::vector<Text> names = ClassNames();
  const std::size_t width = static_cast<std::size_t>(DaysTableWidth(table));
  std::vector<Text> all = DaysTableCells(table, seatClass, names);
  shownTrains = sortMark.column < 0
                    ? std::vector<int>()
                    : DaysRowOrder(table, seatClass, sortMark.column, sortMark.descending);
  if (shownTrains.empty()) {
    for (std::size_t i = 0; i < table.trains.size(); ++i)
      shownTrains.push_back(static_cast<int>(i));
  }
  std::vector<Text> cells;
  std::vector<ListCellLook> looks;
  cells.reserve(all.size());
  looks.reserve(all.size());
  for (const int train : shownTrains) {
    for (std::size_t c = 0; c < width; ++c) {
      Text& cell = all[static_cast<std::size_t>(train) * width + c];
      looks.push_back(c < kTrainCells ? ListCellLook()
                                      : DayCellLook(table.trains[static_cast<std::size_t>(train)],
                                                    c - kTrainCells, seatClass, cell));
      cells.push_back(std::move(cell));
    }
  }
  ListViewSetRows(kMainWindow, 多日列表框, std::move(cells), static_cast<int>(width));
  SetListViewCellLooks(kMainWindow, 多日列表框, std::move(looks), static_cast<int>(width));
}

// The answer of `day` added to the table shown in the order met: that day's cells of the
// trains shown, and a row for each train from `firstNew` on.
void ShowDayAnswer(std::size_t day, std::size_t firstNew) {
  const int seatClass = ChosenClass();
  const std::vector<Text> names = ClassNames();
  const int column = static_cast<int>(kTrainCells + day);
  for (std::size_t t = 0; t < table.trains.size(); ++t) {
    const DaysTable::Train& train = table.trains[t];
    const int row = static_cast<int>(t);
    if (t >= firstNew) {
      ListViewInsertRow(kMainWindow, 多日列表框, row, train.cells[0]);
      for (std::size_t c = 1; c < kTrainCells; ++c)
        ListViewSetCell(kMainWindow, 多日列表框, row, static_cast<int>(c), train.cells[c]);
      for (std::size_t d = 0; d < table.days.size(); ++d) {
        Text cell = DayCell(train, d, seatClass, names);
        ListCellLook look = DayCellLook(train, d, seatClass, cell);
        const int at = static_cast<int>(kTrainCells + d);
        ListViewSetCell(kMainWindow, 多日列表框, row, at, std::move(cell));
        if (!Plain(look)) SetListViewCellLook(kMainWindow, 多日列表框, row, at, std::move(look));
      }
      shownTrains.push_back(row);
    } else if (!train.classes[day].empty()) {
      Text cell = DayCell(train, day, seatClass, names);
      ListCellLook look = DayCellLook(train, day, seatClass, cell);
      ListViewSetCell(kMainWindow, 多日列表框, row, column, std::move(cell));
      if (!Plain(look)) SetListViewCellLook(kMainWindow, 多日列表框, row, column, std::move(look));
    }
  }
}

std::size_t DaysAsked() {
  std::size_t asked = 0;
  for (const DayColumn& day : table.days) {
    if (day.state == DayState::kAnswered || day.state == DayState::kFailed) ++asked;
  }
  return asked;
}

void EndRun() {
  ++runSerial;  // an answer still on its way belongs to no run now
  run.ended = true;
  run.inFlight = false;
  if (dayWait != nullptr) AbandonFetch(*dayWait);
}

void StartRun(const TicketQueryForm& form) {
  EndRun();
  runForm = form;
  const int count = std::atoi(
      ComboItemText(kMainWindow, 天数组合框, ComboSelection(kMainWindow, 天数组合框)).c_str());
  const LocalDate first{form.year, std::atoi(form.month.c_str()), std::atoi(form.day.c_str())};
  table = NewDaysTable(first, count > 0 ? count : 1);
  run = DaysRun();
  run.ended = false;
  runCompleted = false;
  SetControlCaption(kMainWindow, 多日说明标签, DaysFormLine(form));
  SetProgress(DaysProgress(0, table.days.size()));
  ShowDaysTable();
  OnDaysTimerTick(0, 0, 0);
}

void CompleteRun() {
  run.ended = true;
  runCompleted = true;
  SetProgress(DaysSummary(table, ChosenClass()));
}

// The run's next request, when it may go, and its answer taken into the table.
void AskNextDay() {
  const std::optional<std::size_t> next =
      NextDayToAsk(run, table, NowMilliseconds(), HttpFetchesWaiting() > 0);
  if (!next) return;
  const int serial = runSerial;
  run.inFlight = true;
  run.nextDay = *next + 1;
  table.days[*next].state = DayState::kAsking;
  SetProgress(DaysProgress(*next, table.days.size()));
  // Each day is asked exactly as the query button asks for it.
  const Text body = TicketQueryBody(DayForm(*runForm, table.days[*next].day));
  FetchWait wait;
  dayWait = &wait;
  const HttpFetchResult result =
      AskTicketService(TicketServicePage::kLeftTickets, {.body = body, .wait = &wait});
  dayWait = nullptr;
  if (answerProbe) answerProbe();
  // Cancelled, or a new run began meanwhile: this answer is no one's.
  if (serial != runSerial) return;
  run.inFlight = false;
  run.lastAnswerAt = NowMilliseconds();
  // A reply without the update-time marker is no answer of the service's, even with 200.
  const Text reply = result.outcome == FetchOutcome::kAnswered ? Utf8ToGbk(result.body) : Text();
  if (result.outcome != FetchOutcome::kAnswered) {
    MarkDayFailed(table, *next, FetchFailureWords(result));
  } else if (!HasUpdateTimeMarker(reply)) {
    MarkDayFailed(
        table, *next,
        FetchFailureWords({.outcome = FetchOutcome::kUnreadable, .status = result.status}));
  } else {
    const std::size_t known = table.trains.size();
    MergeDayAnswer(table, *next, CutTicketTable(reply));
    // Rows shown in the order met take the day in place; the first answer, and a table
    // sorted by a column, are drawn anew.
    if (known > 0 && sortMark.column < 0) {
      ShowDayAnswer(*next, known);
    } else {
      ShowDaysTable();
    }
  }
  if (table.days[*next].state == DayState::kFailed) ShowDaysTable();
  if (RunFinished(run, table)) CompleteRun();
}

// The train of a shown row and the day of a column; the day of a column that is no day's is
// the day sorted by, else the train's first day with tickets of the class, else its first
// day in an answer.
std::optional<std::pair<std::size_t, std::size_t>> CellOf(int row, int column) {
  if (row < 0 || static_cast<std::size_t>(row) >= shownTrains.size() || table.days.empty())
    return std::nullopt;
  const std::size_t train = static_cast<std::size_t>(shownTrains[static_cast<std::size_t>(row)]);
  const auto dayOf = [](int c) -> std::optional<std::size_t> {
    if (c < static_cast<int>(kTrainCells)) return std::nullopt;
    const std::size_t day = static_cast<std::size_t>(c) - kTrainCells;
    if (day >= table.days.size()) return std::nullopt;
    return day;
  };
  std::optional<std::size_t> day = dayOf(column);
  if (!day) day = dayOf(sortMark.column);
  const DaysTable::Train& shown = table.trains[train];
  for (std::size_t d = 0; !day && d < table.days.size(); ++d)
    if (DayCellHasTickets(shown, d, ChosenClass())) day = d;
  for (std::size_t d = 0; !day && d < table.days.size(); ++d)
    if (!shown.classes[d].empty()) day = d;
  if (!day) return std::nullopt;
  return std::make_pair(train, *day);
}

// 余票查询 set to the form of the run with that day and train, and queried.
void OpenInQueryPage(int row, int column) {
  const auto cell = CellOf(row, column);
  if (!cell || !runForm) return;
  const DaysTable::Train& train = table.trains[cell->first];
  const LocalDate day = table.days[cell->second].day;
  const TicketQueryForm& form = *runForm;
  SetTabbedPage(kMainWindow, 主选择夹, kQueryPage);
  SetComboSelection(kMainWindow, 月组合框, day.month - 1);
  OnMonthSelected();
  SetComboSelection(kMainWindow, 日组合框, day.day - 1);
  ShowTravelYear();
  SetComboEditText(kMainWindow, 发站组合框, form.departure);
  SetComboEditText(kMainWindow, 到站组合框, form.arrival);
  const UnitId stopKinds[] = {全部单选框, 始发单选框, 终到单选框, 始终单选框, 过路单选框};
  for (std::size_t i = 0; i < form.stopKinds.size(); ++i)
    SetChecked(kMainWindow, stopKinds[i], form.stopKinds[i]);
  const UnitId classes[] = {全部选择框, 特快选择框, 直特选择框, 动车选择框,
                            快速选择框, 普快选择框, 临客选择框};
  for (std::size_t i = 0; i < form.classes.size(); ++i)
    SetChecked(kMainWindow, classes[i], form.classes[i]);
  // The train box holds that train alone until its list is opened again.
  ComboRemoveAllItems(kMainWindow, 车次组合框);
  ComboAddItem(kMainWindow, 车次组合框, "全部车次"_gbk);
  ComboAddItem(kMainWindow, 车次组合框, train.cells[0]);
  SetComboSelection(kMainWindow, 车次组合框, 1);
  QueryRemainingTickets(form.passengerType);
}

std::optional<int> FocusedRow() {
  const std::vector<int> rows = ListViewSelectedRows(kMainWindow, 多日列表框);
  if (rows.empty()) return std::nullopt;
  return rows.front();
}

void OnOpenDayClicked(int, int, int) {
  if (const std::optional<int> row = FocusedRow())
    OpenInQueryPage(*row, ListViewMenuColumn(kMainWindow, 多日列表框));
}

// A watch of the train on the day of the cell, with the form of the run for that day.
void OnWatchDayClicked(int, int, int) {
  const std::optional<int> row = FocusedRow();
  if (!row || !runForm) return;
  const auto cell = CellOf(*row, ListViewMenuColumn(kMainWindow, 多日列表框));
  if (!cell) return;
  const DaysTable::Train& train = table.trains[cell->first];
  const Text& classes = train.classes[cell->second];
  const LocalDate day = table.days[cell->second].day;
  const Text date = std::to_string(day.month) + "月"_gbk + std::to_string(day.day) + "日"_gbk;
  if (classes.empty()) {
    SetProgress("提示："_gbk + date + "的答案中没有"_gbk + train.cells[0] + "次列车。"_gbk);
    return;
  }
  WatchRow watched;
  for (std::size_t c = 0; c < kTrainCells; ++c) watched.cells[c] = train.cells[c];
  std::size_t c = kTrainCells, from = 0;
  while (c < watched.cells.size()) {
    const std::size_t comma = classes.find(',', from);
    watched.cells[c++] = classes.substr(from, comma == Text::npos ? Text::npos : comma - from);
    if (comma == Text::npos) break;
    from = comma + 1;
  }
  // With one class chosen the watch waits for that class; with all of them, for the classes
  // sold out in the row, as a watch from the result list does.
  std::optional<WatchWish> wish;
  if (const int chosen = ChosenClass(); chosen != kAllClasses && chosen >= 0 &&
                                        static_cast<std::size_t>(chosen) < kWatchedClassCount) {
    wish.emplace();
    wish->classes[static_cast<std::size_t>(chosen)] = true;
  }
  const std::optional<Text> refused = StartWatch(DayForm(*runForm, day), watched, wish);
  SetProgress(refused
                  ? *refused
                  : "提示：开始提醒"_gbk + date + train.cells[0] + "次列车，有票时通知您。"_gbk);
}

void OnCopyDayRows(int, int, int) {
  const std::vector<Text> titles = ListViewColumnTitles(kMainWindow, 多日列表框);
  std::vector<std::vector<Text>> rows;
  for (const int row : ListViewSelectedRows(kMainWindow, 多日列表框)) {
    std::vector<Text>& cells = rows.emplace_back();
    for (std::size_t column = 0; column < titles.size(); ++column)
      cells.push_back(ListViewCell(kMainWindow, 多日列表框, row, static_cast<int>(column)));
  }
  if (rows.empty()) return;
  SetClipboardText(TabSeparatedRows(titles, rows));
}

void OnSelectAllDayRows(int, int, int) {
  ListViewSelectAllRows(kMainWindow, 多日列表框);
}

}  // namespace

void SetUpSeveralDays() {
  SetListViewMenu(kMainWindow, 多日列表框, SeveralDaysMenu());
  table = DaysTable();
  run = DaysRun();
  runForm.reset();
  sortMark = ListSortMark();
  shownHeads.clear();
  ShowDaysTable();
}

std::vector<ListMenuItem> SeveralDaysMenu() {
  return {
      {"在余票查询中打开"_gbk, 0, OnOpenDayClicked},
      {"有票时提醒我"_gbk, 0, OnWatchDayClicked},
      {"复制"_gbk, 'C', OnCopyDayRows},
      {"全选"_gbk, 'A', OnSelectAllDayRows},
  };
}

void OnQueryDaysClicked(int, int, int) {
  const std::optional<TicketQueryForm>& shown = ShownAnswerForm();
  if (shown) {
    StartRun(*shown);
  } else if (runForm) {
    StartRun(*runForm);
  } else {
    SetProgress("提示：请先在余票查询页查询。"_gbk);
  }
}

void OnCancelDaysClicked(int, int, int) {
  if (run.ended) return;
  EndRun();
  SetProgress("已取消：已查询"_gbk + std::to_string(DaysAsked()) + "/" +
              std::to_string(table.days.size()) + "天。"_gbk);
}

bool SeveralDaysRunning() {
  return !run.ended;
}

void OnDaysTimerTick(int, int, int) {
  if (run.ended || !runForm) return;
  if (RunFinished(run, table)) {
    CompleteRun();
    return;
  }
  AskNextDay();
}

void OnDaysClassPicked(int, int, int) {
  ShowDaysTable();
  if (runCompleted) SetProgress(DaysSummary(table, ChosenClass()));
}

void OnDaysColumnClicked(int column, int, int) {
  sortMark.descending = sortMark.column == column && !sortMark.descending;
  sortMark.column = column;
  ShowDaysTable();
}

void OnDaysRowActivated(int row, int column, int) {
  OpenInQueryPage(row, column);
}

void OnViewTheseDays(int, int, int) {
  const std::optional<TicketQueryForm>& shown = ShownAnswerForm();
  if (!shown) return;
  SetTabbedPage(kMainWindow, 主选择夹, kDaysPage);
  StartRun(*shown);
}

bool TheseDaysCanBeViewed() {
  return ShownAnswerForm().has_value();
}

void SetDaysClockForTesting(std::function<std::int64_t()> milliseconds) {
  daysClock = std::move(milliseconds);
}

void SetDaysAnswerProbeForTesting(std::function<void()> probe) {
  answerProbe = std::move(probe);
}
