// How live the event loop stays while work goes on: the largest gap between the ticks of a
// precise timer, from the meter's start to the moment Largest() is read. The timer ticks
// only while the loop dispatches, so a loop held up shows as a long gap.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>

class TickGapMeter {
 public:
  explicit TickGapMeter(int intervalMs) {
    ticker_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker_, &QTimer::timeout,
                     [this] { largest_ = std::max(largest_, sinceTick_.restart()); });
    ticker_.start(intervalMs);
    sinceTick_.start();
  }
  TickGapMeter(const TickGapMeter&) = delete;
  TickGapMeter& operator=(const TickGapMeter&) = delete;

  // The largest gap so far in milliseconds, the one still open included.
  qint64 Largest() const { return std::max(largest_, sinceTick_.elapsed()); }

 private:
  QTimer ticker_;
  QElapsedTimer sinceTick_;
  qint64 largest_ = 0;
};
