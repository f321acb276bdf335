/*
 * Runs the watches: a timed step ends those whose day is over, asks the ticket service about one
 * due watch, hands the answer to TakeWatchAnswer, and passes any news to the recorder or to
 * NotifyUser. The board, the options and the replaceable clock and jitter sit in function-local
 * statics behind accessors, each built on first use. Because the board can change while a step
 * waits for its answer, the step marks the request in inFlight and carries the watch's id, not its
 * position, across the wait.
 */
#include "watch/watch_runner.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>
#include <utility>

#include "net/http_fetch.h"
#include "net/reply_text.h"
#include "net/ticket_service.h"
#include "platform/notification.h"
#include "query/ticket_reply.h"
#include "settings/program_settings.h"

namespace {

// An empty function stands for the system's clock; the reference lets the setter assign in place.
std::function<WatchClockReading()>& ClockSource() {
  static std::function<WatchClockReading()> source;
  return source;
}

std::function<double()>& JitterSource() {
  static std::function<double()> source;
  return source;
}

WatchRunOptions& RunOptions() {
  static WatchRunOptions options;
  return options;
}

std::function<void(const Text&, const Text&)>& NewsRecorder() {
  static std::function<void(const Text&, const Text&)> recorder;
  return recorder;
}

void BoardChanged() {
  if (RunOptions().boardChanged) RunOptions().boardChanged();
}

// The zero padding matters: LeftAlready compares this text with a departure, and "09:05:00" sorts
// before "10:00:00" only because of its leading zero.
Text TimeOfDay(std::time_t now) {
  std::tm local{};
#ifdef _WIN32
  // The two calls take the same arguments in opposite order.
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

}  // namespace

void SetWatchClockForTesting(std::function<WatchClockReading()> clock) {
  ClockSource() = std::move(clock);
}

void SetWatchJitterForTesting(std::function<double()> unit) {
  JitterSource() = std::move(unit);
}

// Due times count steady seconds, which do not jump when the system's clock is set; the date and
// time of day serve the travel-day checks and the display.
WatchClockReading WatchClockNow() {
  if (ClockSource()) return ClockSource()();
  const auto steady = std::chrono::steady_clock::now().time_since_epoch();
  const std::time_t now = std::time(nullptr);
  return {std::chrono::duration_cast<std::chrono::seconds>(steady).count(), TodayLocalDate(),
          TimeOfDay(now)};
}

double WatchJitterUnit() {
  if (JitterSource()) return JitterSource()();
  static std::mt19937 random{std::random_device{}()};
  return std::uniform_real_distribution<double>(0.0, 1.0)(random);
}

WatchBoard& ProgramWatches() {
  static WatchBoard board;
  return board;
}

void SetWatchRunOptions(WatchRunOptions options) {
  RunOptions() = std::move(options);
}

void SetWatchNewsRecorder(std::function<void(const Text& summary, const Text& body)> recorder) {
  NewsRecorder() = std::move(recorder);
}

void RunWatchStep() {
  WatchBoard& board = ProgramWatches();
  if (board.inFlight) return;
  const WatchClockReading before = WatchClockNow();
  // EndPastWatches also marks watches that had ended before, so only a changed count of running
  // ones shows that the page needs refreshing.
  const std::size_t running = RunningWatches(board);
  EndPastWatches(board, before.today);
  if (RunningWatches(board) != running) BoardChanged();
  // When another fetch is waiting nothing is chosen; the watch keeps its dueAt and is picked up by
  // a later step.
  const std::optional<std::size_t> due =
      NextDueWatch(board, before.steadySeconds, HttpFetchesWaiting() > 0);
  if (!due) return;

  const std::uint64_t id = board.watches[*due].id;
  // Set before the request, so that a step run during the wait returns at its first check.
  board.inFlight = id;
  HttpFetchResult result = AskTicketService(TicketServicePage::kLeftTickets,
                                            {.body = WatchQueryBody(board.watches[*due])});
  // Cleared ahead of the return for a cancelled watch; left set, it would stop every later step.
  board.inFlight.reset();
  // The board may have changed during the wait: the watch is found anew, and an answer for
  // one cancelled meanwhile is dropped.
  const std::optional<std::size_t> index = WatchIndex(board, id);
  if (!index) return;
  // Read again because the wait took time: the next due time counts from the answer, not from the
  // request.
  const WatchClockReading after = WatchClockNow();
  // A failed request is shown with the words the query uses for it; so is an answer without
  // the update-time marker, which is no answer of the service's even with status 200, and
  // whose rows are not read.
  std::string_view reply;
  if (result.outcome == FetchOutcome::kAnswered) reply = Utf8ToGbkInPlace(result.body);
  Text reason = FetchFailureWords(result);
  if (result.outcome == FetchOutcome::kAnswered && !HasUpdateTimeMarker(reply)) {
    reply = {};
    reason = FetchFailureWords({.outcome = FetchOutcome::kUnreadable, .status = result.status});
  }
  const WatchNews news =
      TakeWatchAnswer(board, *index, reply, reason, after.steadySeconds, after.timeOfDay,
                      WatchIntervalSeconds(), WatchJitterUnit());
  // Empty for a failure, for an answer with nothing new to tell, and for a watch that ended during
  // the wait.
  if (!news.classes.empty()) {
    const Text summary = WatchNewsSummary(board.watches[*index]);
    const Text body = WatchNewsBody(news);
    if (NewsRecorder()) {
      NewsRecorder()(summary, body);
    } else {
      NotifyUser(RunOptions().window, summary, body, RunOptions().icon);
    }
  }
  BoardChanged();
}

// The watch is built first because the checks need its travel day; only one that passes them
// reaches AddWatch, which refuses duplicates and a full board.
std::optional<Text> StartWatch(const TicketQueryForm& form, const WatchRow& row) {
  const WatchClockReading now = WatchClockNow();
  WatchedTrain watch =
      NewWatch(form, row, now.today, now.steadySeconds, WatchIntervalSeconds(), WatchJitterUnit());
  // An answer shown since before midnight may be for a day that is over now.
  if (WatchDayPassed(watch, now.today)) return "提示：该答案的乘车日期已过，不能提醒。"_gbk;
  if (LeftAlready(row, watch.travelDay, now.today, now.timeOfDay))
    return "提示："_gbk + row.cells[0] + "次列车今天已开出。"_gbk;
  std::optional<Text> reason = AddWatch(ProgramWatches(), std::move(watch));
  if (!reason) BoardChanged();
  return reason;
}

// Ended watches stay on the board, so an answer still on its way finds its watch but is ignored by
// TakeWatchAnswer. CancelWatches takes them off instead, and the lookup by id then fails.
void EndAllWatches() {
  WatchBoard& board = ProgramWatches();
  for (std::size_t i = 0; i < board.watches.size(); ++i) EndWatch(board, i);
  BoardChanged();
}

void CancelWatches(const std::vector<std::size_t>& indices) {
  RemoveWatches(ProgramWatches(), indices);
  BoardChanged();
}
