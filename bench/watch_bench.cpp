// Ten watched trains, each answered 1,000 times by the sample service on a loopback port,
// through the real schedule step on the thread of the event loop (the window's thread in
// the program), its clock running fast so that a watch is always due. Two figures: the
// growth of the resident set from the 100th answer to the last, against its growth over the
// first 100; and the largest gap between two ticks of a 50 ms timer on the same thread while
// the watches run, against the largest gap of the same timer on an idle loop just before.
#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

#include "support/report.h"
#include "support/sample_service.h"
#include "support/tick_gap.h"
#include "support/watch_fixtures.h"
#include "watch/watch_runner.h"

namespace {

constexpr int kWatches = 10;
constexpr int kAnswersEach = 1000;
constexpr int kTickMs = 50;

// The largest gap between ticks of a `kTickMs` timer while `run` goes on in the event loop;
// `run` gets the function that ends the loop.
qint64 LargestTickGap(const std::function<void(const std::function<void()>&)>& run) {
  TickGapMeter gaps(kTickMs);
  QTimer::singleShot(0, [&] { run([] { QCoreApplication::quit(); }); });
  QCoreApplication::exec();
  return gaps.Largest();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  // The tests' clock of the service: its counts stay the same for the whole run.
  SampleService service("00:12");
  service.PointProgramHere();

  std::int64_t steady = 0;
  SetWatchClockForTesting([&] {
    steady += 1000;  // every watch is due at every step
    return WatchClockReading{steady, LocalDate{2010, 1, 1}, "00:12:00"};
  });
  int answers = 0, told = 0;
  WatchRunOptions options;
  options.boardChanged = [&] { ++answers; };
  SetWatchRunOptions(std::move(options));
  SetWatchNewsRecorder([&](const Text&, const Text&) { ++told; });
  const char* const trains[] = {"L201", "D31", "K183", "1461", "T31"};
  for (const char* day : {"01", "02"}) {
    for (const char* train : trains) {
      if (StartWatch(WatchedForm("02", day), WatchedRow(train)))
        std::fprintf(stderr, "warning: %s not watched\n", train);
    }
  }
  answers = 0;

  // The same timer on an idle loop, for as long as a second.
  const qint64 idleGap =
      LargestTickGap([](const std::function<void()>& done) { QTimer::singleShot(1000, done); });

  const double start = ResidentKiB();
  double afterFirst100 = 0;
  std::function<void()> step;
  const qint64 watchGap = LargestTickGap([&](const std::function<void()>& done) {
    step = [&, done] {
      RunWatchStep();
      if (answers == 100) afterFirst100 = ResidentKiB();
      if (answers >= kWatches * kAnswersEach) {
        done();
      } else {
        QTimer::singleShot(0, step);
      }
    };
    step();
  });
  const double end = ResidentKiB();

  int failed = 0;
  for (const WatchedTrain& watch : ProgramWatches().watches)
    failed += watch.state == WatchState::kFailed ? 1 : 0;
  std::printf("%d answers to %d watches, %d told, %d watches failing at the end\n", answers,
              kWatches, told, failed);
  ReportFigure("watch_rss_growth_answers_100_to_10000", end - afterFirst100,
               "growth over answers 1 to 100", afterFirst100 - start, "<= 1024 KiB", "KiB");
  ReportFigure("watch_timer_gap_10_watches_10000_answers", static_cast<double>(watchGap),
               "largest gap on an idle loop", static_cast<double>(idleGap), "<= 250 ms", "ms");
  SetWatchClockForTesting(nullptr);
  SetWatchRunOptions({});
  SetWatchNewsRecorder(nullptr);
  return failed == 0 && answers >= kWatches * kAnswersEach ? 0 : 1;
}
