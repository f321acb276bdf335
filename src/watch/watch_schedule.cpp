#include "watch/watch_schedule.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "net/travel_day.h"

namespace {

const char* const kClassNames[kWatchedClassCount] = {"硬座",   "软座",   "硬卧",     "软卧",
                                                     "一等座", "二等座", "高级软卧", "无座"};

bool AllDigits(const Text& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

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

bool HasTickets(const Text& count) {
  return ReachesCount(count, 1);
}

bool ReachesCount(const Text& count, int least) {
  if (count == "有"_gbk) return true;
  if (!AllDigits(count)) return false;
  // Counts past the longest number kept are large enough for any wish.
  const Text digits = count.substr(std::min(count.find_first_not_of('0'), count.size()));
  return digits.size() > 4 || (!digits.empty() && std::stoi(digits) >= least);
}

bool SoldOut(const Text& count) {
  return count == "无"_gbk || (AllDigits(count) && count.find_first_not_of('0') == Text::npos);
}

Text WatchClassName(std::size_t index) {
  return index < kWatchedClassCount ? GbkFromUtf8(kClassNames[index]) : Text();
}

int WatchWaitSeconds(int intervalSeconds, int failures, double unit) {
  double wait = intervalSeconds;
  for (int i = 0; i < failures && wait < kLongestWatchWaitSeconds; ++i)
    wait = std::min<double>(wait * 2, kLongestWatchWaitSeconds);
  wait = std::max<double>(wait, intervalSeconds);
  const double spread = std::clamp(unit, 0.0, 1.0) * 0.2 - 0.1;
  return static_cast<int>(std::lround(wait * (1 + spread)));
}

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
  if (Before(travelDay, today) || Before(today, travelDay)) return false;
  const Text& departure = row.cells[kDepartureTimeCell];
  const auto digit = [&](std::size_t at) { return departure[at] >= '0' && departure[at] <= '9'; };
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
  watch.form.trainEntry = watch.trainCode;
  watch.departure = row.cells[1];
  watch.arrival = row.cells[2];
  watch.travelDay = WatchTravelDay(form, today);
  watch.dueAt = now + WatchWaitSeconds(intervalSeconds, 0, unit);
  watch.wish = SoldOutWish(row);
  // What the answer shows already is no news.
  for (std::size_t c = 0; c < kWatchedClassCount; ++c) {
    watch.counts[c] = row.cells[kFirstClassCell + c];
    watch.shortAnswers[c] = ReachesCount(watch.counts[c], watch.wish.least) ? 0 : 1;
  }
  return watch;
}

WatchWish SoldOutWish(const WatchRow& row) {
  WatchWish wish;
  for (std::size_t c = 0; c < kWatchedClassCount; ++c)
    wish.classes[c] = SoldOut(row.cells[kFirstClassCell + c]);
  return wish;
}

void SetWatchWish(WatchedTrain& watch, const WatchWish& wish) {
  watch.wish.classes = wish.classes;
  watch.wish.least = std::clamp(wish.least, kFewestWatchedTickets, kMostWatchedTickets);
  // The status follows the wish at once; the news waits for the next answer.
  if (watch.state == WatchState::kNoTickets || watch.state == WatchState::kHasTickets) {
    std::vector<std::pair<Text, Text>> having;
    for (std::size_t c = 0; c < kWatchedClassCount; ++c)
      if (watch.wish.classes[c] && ReachesCount(watch.counts[c], watch.wish.least))
        having.emplace_back(WatchClassName(c), watch.counts[c]);
    watch.state = having.empty() ? WatchState::kNoTickets : WatchState::kHasTickets;
    watch.news = ClassList(having);
  }
}

std::optional<Text> AddWatch(WatchBoard& board, WatchedTrain watch) {
  for (const WatchedTrain& other : board.watches) {
    if (Running(other) && other.trainCode == watch.trainCode && other.form == watch.form)
      return "提示：已在提醒"_gbk + watch.trainCode + "次列车。"_gbk;
  }
  if (RunningWatches(board) >= kMostWatches) return "提示：最多同时提醒10个车次。"_gbk;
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
  if (!Running(watch)) return news;
  const std::optional<WatchRow> row =
      RowOfTrain(CutTicketRowsOfTrain(reply, watch.trainCode), watch.trainCode);
  if (!row) {
    ++watch.failures;
    watch.state = WatchState::kFailed;
    watch.news = reason.empty() ? "没有该车次的余票信息"_gbk : reason;
  } else {
    watch.failures = 0;
    watch.lastAnswer = clock;
    const int least = watch.wish.least;
    std::vector<std::pair<Text, Text>> having;
    for (std::size_t c = 0; c < kWatchedClassCount; ++c) {
      const Text& count = row->cells[kFirstClassCell + c];
      const bool reaches = ReachesCount(count, least);
      const bool reached = ReachesCount(watch.counts[c], least);
      if (watch.wish.classes[c]) {
        if (reaches) having.emplace_back(WatchClassName(c), count);
        // A watch that has told tells of a class again only after a quiet while.
        const bool mayTell =
            !watch.toldAt || (watch.shortAnswers[c] >= kSoldOutAnswersBeforeNewsAgain &&
                              now - *watch.toldAt >= kQuietSecondsAfterNews);
        if (reaches && !reached && mayTell) news.classes.emplace_back(WatchClassName(c), count);
      }
      watch.counts[c] = count;
      watch.shortAnswers[c] = reaches ? 0 : watch.shortAnswers[c] + 1;
    }
    if (!news.classes.empty()) watch.toldAt = now;
    watch.state = having.empty() ? WatchState::kNoTickets : WatchState::kHasTickets;
    watch.news = ClassList(having);
  }
  const int wait = WatchWaitSeconds(intervalSeconds, watch.failures, unit);
  watch.dueAt = now + wait;
  watch.nextTry = row ? Text() : ClockAfter(clock, wait);
  return news;
}

Text WatchNewsSummary(const WatchedTrain& watch) {
  return "有票："_gbk + watch.trainCode + " " + watch.departure + "→"_gbk + watch.arrival + " " +
         Unpadded(watch.form.month) + "月"_gbk + Unpadded(watch.form.day) + "日"_gbk;
}

Text WatchNewsBody(const WatchNews& news) {
  return ClassList(news.classes);
}

Text WatchStatusText(const WatchedTrain& watch) {
  const auto when = [](const Text& time) {
    return time.empty() ? Text() : "（"_gbk + time + "）"_gbk;
  };
  switch (watch.state) {
    case WatchState::kNotAsked:
      return "未查询"_gbk;
    case WatchState::kNoTickets:
      return "无票"_gbk + when(watch.lastAnswer.substr(0, 5));
    case WatchState::kHasTickets:
      return "有票："_gbk + watch.news + when(watch.lastAnswer.substr(0, 5));
    case WatchState::kFailed:
      return "失败："_gbk + watch.news +
             (watch.nextTry.empty() ? Text() : "（下次 "_gbk + watch.nextTry + "）"_gbk);
    case WatchState::kEnded:
      return "已结束"_gbk;
  }
  return Text();
}

Text ClockAfter(const Text& clock, std::int64_t seconds) {
  const auto digit = [&](std::size_t at) { return clock[at] >= '0' && clock[at] <= '9'; };
  if (clock.size() != 8 || clock[2] != ':' || clock[5] != ':' || !digit(0) || !digit(1) ||
      !digit(3) || !digit(4) || !digit(6) || !digit(7))
    return Text();
  const auto number = [&](std::size_t at) {
    return (clock[at] - '0') * 10 + (clock[at + 1] - '0');
  };
  constexpr std::int64_t kDay = 24 * 60 * 60;
  const std::int64_t at =
      ((number(0) * 3600 + number(3) * 60 + number(6) + seconds) % kDay + kDay) % kDay;
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(at / 3600),
                static_cast<int>(at / 60 % 60));
  return text;
}
