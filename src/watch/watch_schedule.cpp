/*
 * Decides when a watched train is asked about and what in an answer is news. NewWatch takes the
 * row on show as the starting point, AddWatch puts the watch on the board, NextDueWatch chooses
 * the one to ask about, and TakeWatchAnswer compares the answer with what the watch remembers and
 * sets its next due time. Clock readings and the jitter unit come in as arguments, so the rules
 * read no clock themselves. Positions shift when watches are removed; ids do not.
 */
#include "watch/watch_schedule.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "net/travel_day.h"

namespace {

// The order must follow the class cells of a row from kFirstClassCell on: one index serves the
// name, the cell, hadTickets and soldOutAnswers. The names are UTF-8 and go through GbkFromUtf8
// before use.
const char* const kClassNames[kWatchedClassCount] = {"硬座",   "软座",   "硬卧",     "软卧",
                                                     "一等座", "二等座", "高级软卧", "无座"};

// A failed watch still runs: it is asked about again and keeps its place on the board.
bool Running(const WatchedTrain& watch) {
  return watch.state != WatchState::kEnded;
}

bool Before(const LocalDate& a, const LocalDate& b) {
  if (a.year != b.year) return a.year < b.year;
  if (a.month != b.month) return a.month < b.month;
  return a.day < b.day;
}

// A two-digit month or day of the form as a number without its leading zero.
Text Unpadded(const Text& digits) {
  return std::to_string(static_cast<int>(TextToNumber(digits)));
}

// The row of the train `trainCode` in a cut answer; empty when the answer has none.
std::optional<WatchRow> RowOfTrain(const TicketTable& table, const Text& trainCode) {
  // The cells lie flat, kTicketTableWidth to a row, and a cut-off last row is not read. Column 0
  // is skipped, so the train code in column 1 becomes row.cells[0].
  for (std::size_t at = 0; at + kTicketTableWidth <= table.cells.size(); at += kTicketTableWidth) {
    if (table.cells[at + 1] != trainCode) continue;
    WatchRow row;
    for (std::size_t c = 0; c < kTicketRowCells; ++c) row.cells[c] = table.cells[at + 1 + c];
    return row;
  }
  return std::nullopt;
}

// The classes with tickets and their counts, "硬卧 5　软卧 有".
Text ClassList(const std::vector<std::pair<Text, Text>>& classes) {
  Text list;
  for (const auto& [name, count] : classes) {
    if (!list.empty()) list += "　"_gbk;
    list += name + " " + count;
  }
  return list;
}

}  // namespace

// Takes "有" or a number above zero: "12" and "05" count, while "0", "00", an empty cell and any
// other text do not. No conversion is made, so a long number cannot overflow.
bool HasTickets(const Text& count) {
  if (count == "有"_gbk) return true;
  if (count.empty()) return false;
  for (char c : count)
    if (c < '0' || c > '9') return false;
  return count.find_first_not_of('0') != Text::npos;
}

// Each failure doubles the wait up to kLongestWatchWaitSeconds. With an interval of 300 and two
// failures it goes 300, 600, 1200, if the limit allows that much.
int WatchWaitSeconds(int intervalSeconds, int failures, double unit) {
  double wait = intervalSeconds;
  for (int i = 0; i < failures && wait < kLongestWatchWaitSeconds; ++i)
    wait = std::min<double>(wait * 2, kLongestWatchWaitSeconds);
  wait = std::max<double>(wait, intervalSeconds);
  // Spreads the wait by a tenth either way: for 300 seconds, unit 0 gives 270, 0.5 gives 300 and 1
  // gives 330. It comes after the limit, so the result may exceed the limit by a tenth.
  const double spread = std::clamp(unit, 0.0, 1.0) * 0.2 - 0.1;
  return static_cast<int>(std::lround(wait * (1 + spread)));
}

// A year of 0 in the form means that none is given; TravelYearOf then finds it from the month, the
// day and today.
LocalDate WatchTravelDay(const TicketQueryForm& form, const LocalDate& today) {
  const int month = static_cast<int>(TextToNumber(form.month));
  const int day = static_cast<int>(TextToNumber(form.day));
  return {form.year != 0 ? form.year : TravelYearOf(month, day, today), month, day};
}

bool WatchDayPassed(const WatchedTrain& watch, const LocalDate& today) {
  return Before(watch.travelDay, today);
}

bool LeftAlready(const WatchRow& row, const LocalDate& travelDay, const LocalDate& today,
                 const Text& timeOfDay) {
  // Neither date being before the other means the same day; on any other day the time says
  // nothing.
  if (Before(travelDay, today) || Before(today, travelDay)) return false;
  const Text& departure = row.cells[kDepartureTimeCell];
  const auto digit = [&](std::size_t at) { return departure[at] >= '0' && departure[at] <= '9'; };
  // The size is tested first, so the digit checks stay inside the text. A departure not shaped
  // like "08:30" counts as not left.
  if (departure.size() != 5 || departure[2] != ':' || !digit(0) || !digit(1) || !digit(3) ||
      !digit(4))
    return false;
  // "HH:MM" is a prefix of the same minute's "HH:MM:SS", so that a train leaving this minute
  // counts as left.
  return departure <= timeOfDay;
}

WatchedTrain NewWatch(const TicketQueryForm& form, const WatchRow& row, const LocalDate& today,
                      std::int64_t now, int intervalSeconds, double unit) {
  WatchedTrain watch;
  watch.form = form;
  watch.trainCode = row.cells[0];
  // The row's code replaces what the user typed, so that watches of one train reached through
  // different entries have equal forms and AddWatch sees the duplicate.
  watch.form.trainEntry = watch.trainCode;
  watch.departure = row.cells[1];
  watch.arrival = row.cells[2];
  watch.travelDay = WatchTravelDay(form, today);
  watch.dueAt = now + WatchWaitSeconds(intervalSeconds, 0, unit);
  // What the answer shows already is no news.
  for (std::size_t c = 0; c < kWatchedClassCount; ++c) {
    watch.hadTickets[c] = HasTickets(row.cells[kFirstClassCell + c]);
    // The answer on show counts as the first sold-out one.
    watch.soldOutAnswers[c] = watch.hadTickets[c] ? 0 : 1;
  }
  return watch;
}

// Only running watches block a duplicate or fill the board, so a train whose watch has ended can
// be watched again.
std::optional<Text> AddWatch(WatchBoard& board, WatchedTrain watch) {
  for (const WatchedTrain& other : board.watches) {
    if (Running(other) && other.trainCode == watch.trainCode && other.form == watch.form)
      return "提示：已在提醒"_gbk + watch.trainCode + "次列车。"_gbk;
  }
  if (RunningWatches(board) >= kMostWatches) return "提示：最多同时提醒10个车次。"_gbk;
  // Ids only grow and are not reused after a removal, so WatchIndex cannot take a new watch for a
  // cancelled one.
  watch.id = ++board.lastId;
  board.watches.push_back(std::move(watch));
  return std::nullopt;
}

std::size_t RunningWatches(const WatchBoard& board) {
  return static_cast<std::size_t>(
      std::count_if(board.watches.begin(), board.watches.end(), Running));
}

void EndPastWatches(WatchBoard& board, const LocalDate& today) {
  for (WatchedTrain& watch : board.watches)
    if (WatchDayPassed(watch, today)) watch.state = WatchState::kEnded;
}

void EndWatch(WatchBoard& board, std::size_t index) {
  if (index < board.watches.size()) board.watches[index].state = WatchState::kEnded;
}

// The indices refer to the board before anything is removed. Marking first makes their order and
// repeats harmless: 0, 0 and 9 on a board of three remove just the first watch.
void RemoveWatches(WatchBoard& board, const std::vector<std::size_t>& indices) {
  std::vector<bool> removed(board.watches.size(), false);
  for (const std::size_t index : indices)
    if (index < removed.size()) removed[index] = true;
  std::vector<WatchedTrain> kept;
  for (std::size_t i = 0; i < board.watches.size(); ++i)
    if (!removed[i]) kept.push_back(std::move(board.watches[i]));
  board.watches = std::move(kept);
}

std::optional<std::size_t> WatchIndex(const WatchBoard& board, std::uint64_t id) {
  for (std::size_t i = 0; i < board.watches.size(); ++i)
    if (board.watches[i].id == id) return i;
  return std::nullopt;
}

std::optional<std::size_t> NextDueWatch(const WatchBoard& board, std::int64_t now,
                                        bool otherRequestWaiting) {
  if (board.inFlight || otherRequestWaiting) return std::nullopt;
  std::optional<std::size_t> next;
  for (std::size_t i = 0; i < board.watches.size(); ++i) {
    const WatchedTrain& watch = board.watches[i];
    if (!Running(watch) || watch.dueAt > now) continue;
    // The longest overdue watch goes first; on a tie, the one earlier on the board.
    if (!next || watch.dueAt < board.watches[*next].dueAt) next = i;
  }
  return next;
}

Text WatchQueryBody(const WatchedTrain& watch) {
  TicketQueryForm form = watch.form;
  form.trainEntry = watch.trainCode;
  return TicketQueryBody(form);
}

WatchNews TakeWatchAnswer(WatchBoard& board, std::size_t index, std::string_view reply,
                          const Text& reason, std::int64_t now, const Text& clock,
                          int intervalSeconds, double unit) {
  WatchNews news;
  if (index >= board.watches.size()) return news;
  WatchedTrain& watch = board.watches[index];
  // A watch that ended while its request was out stays ended.
  if (!Running(watch)) return news;
  const std::optional<WatchRow> row =
      RowOfTrain(CutTicketRowsOfTrain(reply, watch.trainCode), watch.trainCode);
  // Without a row, hadTickets and soldOutAnswers stay as they were, so a failed request neither
  // counts as sold out nor makes the same tickets news afterwards.
  if (!row) {
    ++watch.failures;
    watch.state = WatchState::kFailed;
    watch.news = reason.empty() ? "没有该车次的余票信息"_gbk : reason;
  } else {
    watch.failures = 0;
    watch.lastAnswer = clock;
    std::vector<std::pair<Text, Text>> having;
    for (std::size_t c = 0; c < kWatchedClassCount; ++c) {
      const Text& count = row->cells[kFirstClassCell + c];
      const bool has = HasTickets(count);
      if (has) having.emplace_back(GbkFromUtf8(kClassNames[c]), count);
      // A watch that has told tells of a class again only after a quiet while.
      const bool mayTell =
          !watch.toldAt || (watch.soldOutAnswers[c] >= kSoldOutAnswersBeforeNewsAgain &&
                            now - *watch.toldAt >= kQuietSecondsAfterNews);
      // News needs a change from sold out to available. A class that comes back too early for
      // mayTell is still remembered as available below, so it must sell out again before it can be
      // told.
      if (has && !watch.hadTickets[c] && mayTell)
        news.classes.emplace_back(GbkFromUtf8(kClassNames[c]), count);
      watch.hadTickets[c] = has;
      // Updated after mayTell has read the old count, which is the run of sold-out answers before
      // this one.
      watch.soldOutAnswers[c] = has ? 0 : watch.soldOutAnswers[c] + 1;
    }
    // Set after the loop, so that classes appearing in the same answer do not silence one another;
    // the quiet time is shared by the whole watch.
    if (!news.classes.empty()) watch.toldAt = now;
    watch.state = having.empty() ? WatchState::kWaiting : WatchState::kHasTickets;
    watch.news = ClassList(having);
  }
  // A good answer has reset failures to 0, which brings the wait back to the plain interval.
  watch.dueAt = now + WatchWaitSeconds(intervalSeconds, watch.failures, unit);
  return news;
}

Text WatchNewsSummary(const WatchedTrain& watch) {
  return "有票："_gbk + watch.trainCode + " " + watch.departure + "→"_gbk + watch.arrival + " " +
         Unpadded(watch.form.month) + "月"_gbk + Unpadded(watch.form.day) + "日"_gbk;
}

Text WatchNewsBody(const WatchNews& news) {
  return ClassList(news.classes);
}

// The meaning of news depends on the state: the class list when there are tickets, the reason
// after a failure.
Text WatchStatusText(const WatchedTrain& watch) {
  switch (watch.state) {
    case WatchState::kWaiting:
      return "等待"_gbk;
    case WatchState::kHasTickets:
      return "有票："_gbk + watch.news;
    case WatchState::kFailed:
      return "失败："_gbk + watch.news;
    case WatchState::kEnded:
      return "已结束"_gbk;
  }
  return Text();
}
