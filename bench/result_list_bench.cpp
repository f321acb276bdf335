// Sorting the result list and growing the window while it holds 10,000 rows.
//
// Figures:
//   sort 10,000 rows by <column>   the program's order of that column's cells (its rules for
//                                  train numbers, times, travel times and counts), against a
//                                  stable sort of the same cells as plain byte strings.
//   header click to sorted list    the whole click in the real window (the cells read, the
//                                  order, the rows moved and shown), against the same bare
//                                  byte sort.
//   timer gap during a resize      the largest gap between ticks of a 200 ms timer while the
//                                  window is resized every 10 ms for 3 s with 10,000 rows
//                                  shown, against the timer's interval.
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/gui_runtime.h"
#include "query/result_list.h"
#include "support/bench_window.h"
#include "support/report.h"
#include "support/tick_gap.h"
#include "window/controls.h"
#include "window/result_table.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRows = 10000;
constexpr int kColumns = 15;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

template <typename Work>
double Fastest(int runs, Work work) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const Clock::time_point start = Clock::now();
    work();
    best = std::min(best, MillisecondsSince(start));
  }
  return best;
}

std::string TwoDigits(int n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

// Rows as the service's replies give them, row after row: every kind of cell, the
// service's words among the counts.
std::vector<Text> ResultCells() {
  std::mt19937 random(20101);
  const char* const letters[] = {"G", "D", "K", "T", "Z", "", "L", "C"};
  const Text words[] = {"有"_gbk, "无"_gbk, "--", "*", ""};
  const Text stations[] = {"北京"_gbk, "北京西"_gbk, "上海"_gbk, "上海虹桥"_gbk, "长沙"_gbk};
  std::vector<Text> cells;
  cells.reserve(static_cast<std::size_t>(kRows) * kColumns);
  for (int row = 1; row <= kRows; ++row) {
    cells.push_back(std::to_string(row));
    cells.push_back(letters[random() % 8] + std::to_string(1 + random() % 2000));
    cells.push_back(stations[random() % 5]);
    cells.push_back(stations[random() % 5]);
    cells.push_back(TwoDigits(random() % 24) + ":" + TwoDigits(random() % 60));
    cells.push_back(TwoDigits(random() % 24) + ":" + TwoDigits(random() % 60));
    cells.push_back(std::to_string(random() % 40) + ":" + TwoDigits(random() % 60));
    for (int count = 0; count < 8; ++count) {
      cells.push_back(random() % 3 == 0 ? std::to_string(random() % 600) : words[random() % 5]);
    }
  }
  return cells;
}

std::vector<Text> ColumnOf(const std::vector<Text>& cells, int column) {
  std::vector<Text> shown;
  for (std::size_t at = column; at < cells.size(); at += kColumns) shown.push_back(cells[at]);
  return shown;
}

// The baseline: the same cells sorted as plain byte strings, stable, into row order.
std::vector<int> ByteOrder(const std::vector<Text>& cells) {
  std::vector<int> rows(cells.size());
  std::iota(rows.begin(), rows.end(), 0);
  std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return cells[a] < cells[b]; });
  return rows;
}

void SortEachColumn(const std::vector<Text>& cells) {
  const char* const titles[kColumns] = {"ID",   "车次",   "发站",   "到站",     "发时",
                                        "到时", "历时",   "硬座",   "软座",     "硬卧",
                                        "软卧", "一等座", "二等座", "高级软卧", "无座"};
  const int runs = 15;
  for (int column = 0; column < kColumns; ++column) {
    const std::vector<Text> shown = ColumnOf(cells, column);
    std::size_t sink = 0;
    const double bytes = Fastest(runs, [&] { sink += ByteOrder(shown).front(); });
    const double program = Fastest(
        runs, [&] { sink += SortedRowOrder(shown, ResultColumnOrder(column), false).front(); });
    if (sink == std::size_t(-1)) std::printf("(nothing sorted)\n");
    ReportFigure(std::string("sort 10,000 rows by ") + titles[column], program,
                 "the same cells as byte strings", bytes, "<= 1.5x", "ms");
  }
}

// The window path of a header click, from the reply's order each time.
void HeaderClick(const std::vector<Text>& cells) {
  const int runs = 7;
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    SetListViewSortMark(kMainWindow, 列表框, {});
    ListViewSetRows(kMainWindow, 列表框, cells, kColumns);
    RuntimeProcessPendingEvents();
    const Clock::time_point start = Clock::now();
    OnResultColumnClicked(1, 0, 0);
    RuntimeProcessPendingEvents();
    best = std::min(best, MillisecondsSince(start));
  }
  const std::vector<Text> trains = ColumnOf(cells, 1);
  const double bytes = Fastest(runs, [&] { ByteOrder(trains); });
  ReportFigure("header click to sorted list, 10,000 rows by 车次", best,
               "the same cells as byte strings", bytes, "<= 1.5x", "ms");
}

QWidget* MainWindowWidget() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == QStringLiteral("Quenlor")) return widget;
  }
  return nullptr;
}

void TimerGapDuringResize(const std::vector<Text>& cells) {
  QWidget* window = MainWindowWidget();
  if (window == nullptr) {
    std::printf("(main window not found)\n");
    return;
  }
  ListViewSetRows(kMainWindow, 列表框, cells, kColumns);
  RuntimeProcessPendingEvents();
  const QSize layout = window->size();
  // A hand dragging the corner: a new size every 10 ms, growing and shrinking.
  int step = 0;
  QTimer dragger;
  QObject::connect(&dragger, &QTimer::timeout, [&] {
    const int span = (step++ % 80) * 10;
    const int grow = span <= 400 ? span : 800 - span;
    window->resize(layout.width() + grow, layout.height() + grow / 2);
  });
  QEventLoop loop;
  QTimer::singleShot(3000, &loop, &QEventLoop::quit);
  TickGapMeter gaps(200);
  dragger.start(10);
  loop.exec();
  const qint64 largestGap = gaps.Largest();
  dragger.stop();
  if (step < 10) std::printf("(the window was resized only %d times)\n", step);
  ReportFigure("timer gap during a resize, 10,000 rows shown", static_cast<double>(largestGap),
               "timer interval", 200.0, "<= 250 ms", "ms");
}

}  // namespace

int main(int argc, char** argv) {
  if (!OpenBenchWindow(argc, argv)) return 1;
  const std::vector<Text> cells = ResultCells();
  SortEachColumn(cells);
  HeaderClick(cells);
  TimerGapDuringResize(cells);
  RuntimeShutdown();
  return 0;
}
