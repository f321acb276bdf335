// The program's watched trains at work: the board of watches, the step of their schedule that
// a timer of the window runs, and the news told through the notification call.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/gui_layout.h"
#include "platform/local_clock.h"
#include "platform/text.h"
#include "watch/watch_schedule.h"

// What the schedule reads of the clock: steady seconds, and the local date and time of day.
struct WatchClockReading {
  std::int64_t steadySeconds = 0;
  LocalDate today;
  Text timeOfDay;  // "HH:MM:SS"
};

// Replaces the clock with `clock`, and the jitter's unit (0 to 1) with `unit`; empty functions
// give back the system's clock and a random unit.
void SetWatchClockForTesting(std::function<WatchClockReading()> clock);
void SetWatchJitterForTesting(std::function<double()> unit);

// The clock the schedule reads now, and a unit for the next wait's jitter.
WatchClockReading WatchClockNow();
double WatchJitterUnit();

// The program's watches.
WatchBoard& ProgramWatches();

// What a watch's request goes to, and where its news is told.
struct WatchRunOptions {
  WindowId window = 0;  // the window whose notification it is
  Text icon;            // the program's icon
  // Called whenever the board changed (the page shows it afresh).
  std::function<void()> boardChanged;
  // Called after the user changed what is watched: a watch started or cancelled, or what
  // one waits for (the watches are kept then). Not called for answers, nor for watches
  // ended by their travel day or by the program's end.
  std::function<void()> watchesChanged;
};
void SetWatchRunOptions(WatchRunOptions options);
// When set, news (summary, body) goes to `recorder` instead of NotifyUser.
void SetWatchNewsRecorder(std::function<void(const Text& summary, const Text& body)> recorder);

// One step of the schedule, run by a timer of the window: ends the watches whose travel day
// is over, then sends the request of the watch that is due, unless a request of any kind is
// waiting already (the user's goes first), waits for its answer with the window live, and
// tells the news of the answer. A step run while another's request waits returns at once.
void RunWatchStep();

// The one-line reason why a watch of the row could not be added (its travel day is over, its
// train has left already on the travel day, it is watched already, the board is full), or
// nothing when it was.
// The watch waits for `wish` when given, else for the classes sold out in the row.
std::optional<Text> StartWatch(const TicketQueryForm& form, const WatchRow& row,
                               const std::optional<WatchWish>& wish = std::nullopt);
// Puts the watches kept from an earlier run on the board, as at start: those whose travel
// day is over by today are left out, and at most as many as the board takes; their first
// requests come within a minute, one after the other. Returns the number put on.
std::size_t RestoreWatches(std::vector<WatchedTrain> watches);
// Makes `wish` what the watches at `indices` of the board wait for.
void SetWishOfWatches(const std::vector<std::size_t>& indices, const WatchWish& wish);
// Ends every watch, as the program's end does.
void EndAllWatches();
// Ends the watches at `indices` of the board and takes them off it, as 取消提醒 and 全部取消 do.
void CancelWatches(const std::vector<std::size_t>& indices);
