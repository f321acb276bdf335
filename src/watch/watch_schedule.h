// Watched trains: a train of an answer asked about again every so often, kindly to the
// service, and the news when one of its classes gets tickets back.
//
// Everything here is plain data and procedures over it; time comes in as arguments (the
// seconds of a steady clock and the local date), so that a test drives the schedule with a
// clock of its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/local_clock.h"
#include "platform/text.h"
#include "query/ticket_reply.h"

// The most trains watched at once.
constexpr std::size_t kMostWatches = 10;
// After a watch has told, a class that comes back tells again only once it was sold out in
// this many answers in a row and this long has passed since the watch last told.
constexpr int kSoldOutAnswersBeforeNewsAgain = 2;
constexpr std::int64_t kQuietSecondsAfterNews = 30 * 60;
// A failing watch doubles its wait up to this.
constexpr int kLongestWatchWaitSeconds = 30 * 60;
// The seat and berth classes: cells 7 to 14 of an answer's row (硬座 to 无座).
constexpr std::size_t kWatchedClassCount = 8;
constexpr std::size_t kFirstClassCell = 6;     // in WatchRow::cells, which starts at 车次
constexpr std::size_t kDepartureTimeCell = 3;  // 发时, "HH:MM"

// One train of an answer: the cells of columns 1 to 14 of its row (车次 to 无座).
struct WatchRow {
  std::array<Text, kTicketRowCells> cells;
};

enum class WatchState { kWaiting, kHasTickets, kFailed, kEnded };

struct WatchedTrain {
  std::uint64_t id = 0;  // given by the board when it is added, never given again
  TicketQueryForm form;  // the form of the answer the watch came from, trainEntry its code
  Text trainCode;
  Text departure;  // the stations of the train's row
  Text arrival;
  LocalDate travelDay;
  std::int64_t dueAt = 0;  // steady seconds at which its next request may go
  int failures = 0;        // failed requests in a row
  std::array<bool, kWatchedClassCount> hadTickets{};
  // Per class: the answers in a row, up to the last one, that showed it sold out (failed
  // requests neither count nor break the run).
  std::array<int, kWatchedClassCount> soldOutAnswers{};
  std::optional<std::int64_t> toldAt;  // steady seconds of the last news told
  Text lastAnswer;                     // "HH:MM:SS" of the last answer, empty before the first
  WatchState state = WatchState::kWaiting;
  Text news;  // the classes with tickets, or the reason of the failure
};

struct WatchBoard {
  std::vector<WatchedTrain> watches;
  std::uint64_t lastId = 0;
  // The id of the watch whose request is out; none when no watch request is waiting. The
  // watch may be taken off the board meanwhile.
  std::optional<std::uint64_t> inFlight;
};

// Whether a count of the answer means tickets: a number above 0, or "有".
bool HasTickets(const Text& count);

// The wait before a watch's next request, in seconds: `interval` doubled once per failure in
// a row, up to 30 minutes (an interval already longer stays as it is), then varied by up to
// 10% either way as `unit` (0 to 1) picks, so that many programs do not ask in step.
int WatchWaitSeconds(int intervalSeconds, int failures, double unit);

// The travel day of a form's month and day: in the form's year when it has one, else this
// year's, or next year's when this year's has passed.
LocalDate WatchTravelDay(const TicketQueryForm& form, const LocalDate& today);
// Whether the watch's travel day is over by `today`.
bool WatchDayPassed(const WatchedTrain& watch, const LocalDate& today);

// Whether the train of `row` has left already at `timeOfDay` ("HH:MM:SS") of `today`: its
// travel day is today and its departure time is not later than that. A departure cell that
// is no time of day ("HH:MM") never counts as left.
bool LeftAlready(const WatchRow& row, const LocalDate& travelDay, const LocalDate& today,
                 const Text& timeOfDay);

// A watch of `trainCode` from a row of the answer to `form`, its first request due `now`
// plus one wait. The form keeps everything the answer was asked with, the train box set to
// the train.
WatchedTrain NewWatch(const TicketQueryForm& form, const WatchRow& row, const LocalDate& today,
                      std::int64_t now, int intervalSeconds, double unit);

// Adds `watch`, with an id of its own, unless the board is full or already watches the same train
// with the same form; the one-line reason when it is not added, nothing when it is.
std::optional<Text> AddWatch(WatchBoard& board, WatchedTrain watch);

// The number of watches not ended.
std::size_t RunningWatches(const WatchBoard& board);

// Ends every watch whose travel day is over by `today`.
void EndPastWatches(WatchBoard& board, const LocalDate& today);
// Ends the watch at `index` (cancelled).
void EndWatch(WatchBoard& board, std::size_t index);
// Takes the watches at `indices` off the board (cancelled); indices outside it are passed
// over.
void RemoveWatches(WatchBoard& board, const std::vector<std::size_t>& indices);
// Where the watch `id` is on the board; none when it is no longer there.
std::optional<std::size_t> WatchIndex(const WatchBoard& board, std::uint64_t id);

// The watch whose request should go now: none while a watch's request is out or another
// request (the user's) is waiting, else the running watch due longest ago, if any is due.
std::optional<std::size_t> NextDueWatch(const WatchBoard& board, std::int64_t now,
                                        bool otherRequestWaiting);

// The form body of a watch's request: the form it came from, the train box set to its train.
Text WatchQueryBody(const WatchedTrain& watch);

// What an answer told: the classes of the train that have just got tickets, each with its
// count, in column order.
struct WatchNews {
  std::vector<std::pair<Text, Text>> classes;  // (class name, count)
};

// Takes the answer to the request of the watch at `index` (the reply text, already GBK) at
// `now`, `clock` being the local time of day to show ("HH:MM:SS"). A reply holding the
// train's row is a success: the wait returns to the interval and the news holds every class
// that did not have tickets at the last answer and has them now; once the watch has told,
// only such a class that was sold out in the last two answers or more, and only when 30
// minutes have passed since the watch last told (a class that keeps flapping tells once in
// a while; the watch's state shows every answer all the same). A reply without the row is a
// failure with `reason` (empty: the reply had no such train): the wait doubles.
WatchNews TakeWatchAnswer(WatchBoard& board, std::size_t index, std::string_view reply,
                          const Text& reason, std::int64_t now, const Text& clock,
                          int intervalSeconds, double unit);

// The notification of news: summary "有票：" train " " from "→" to " " M "月" D "日" and the
// body listing each class with its count ("硬卧 5　软卧 有").
Text WatchNewsSummary(const WatchedTrain& watch);
Text WatchNewsBody(const WatchNews& news);

// The page's 状态 cell: "等待", "有票：" and the classes, "失败：" and the reason, "已结束".
Text WatchStatusText(const WatchedTrain& watch);
