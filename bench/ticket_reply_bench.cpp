// From a remaining-ticket reply to the filled result list of the real window, beside the
// bare cut of the same reply into fields; scrolling through a long result list; and the
// cut of a hostile reply whose one row call is followed by 32 MiB of commas.
//
// Figures:
//   reply to list, N rows     ShowTicketRows (the query's own routine) plus the view
//                             taking in the new rows, against CutTicketTable alone.
//   growth 1,000 to 10,000    the window path at 10,000 rows against 1,000 rows.
//   reply to sorted list      the window path at 10,000 rows into a list sorted by 车次
//                             (the rows put in that order), against the bare cut.
//   scroll, 10,000 rows       one page down with its repaint, against the same at 100 rows.
//   cut, 32 MiB of commas     CutTicketTable of that reply, against a bare pass that counts
//                             the commas of the same bytes (std::count).
//   peak memory of that cut   the most heap the cut holds at any moment beyond what was held
//                             before it (its result included), against the reply's size.
//                             Every allocation of this binary goes through the counting
//                             operator new and delete below, so the figure is exact for
//                             everything the cut allocates.
#include <QAbstractItemView>
#include <QApplication>
#include <QPixmap>
#include <QScrollBar>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/gui_runtime.h"
#include "query/ticket_query.h"
#include "query/ticket_reply.h"
#include "support/bench_window.h"
#include "support/report.h"
#include "window/controls.h"

// ---- Heap held by this binary --------------------------------------------------------
// Each block carries its size in a header in front of it, so a release knows how much it
// gives back; the bytes held and their highest level are kept for the whole process.
namespace {

std::atomic<std::size_t> heldBytes{0};
std::atomic<std::size_t> peakBytes{0};
constexpr std::size_t kBlockHeader = alignof(std::max_align_t);

void* CountedAllocate(std::size_t size) {
  void* block = std::malloc(size + kBlockHeader);
  if (block == nullptr) return nullptr;
  *static_cast<std::size_t*>(block) = size;
  const std::size_t now = heldBytes.fetch_add(size) + size;
  std::size_t peak = peakBytes.load();
  while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
  }
  return static_cast<char*>(block) + kBlockHeader;
}

void CountedRelease(void* pointer) {
  if (pointer == nullptr) return;
  char* block = static_cast<char*>(pointer) - kBlockHeader;
  heldBytes.fetch_sub(*reinterpret_cast<std::size_t*>(block));
  std::free(block);
}

void* CountedAllocateOrThrow(std::size_t size) {
  void* pointer = CountedAllocate(size);
  if (pointer == nullptr) throw std::bad_alloc();
  return pointer;
}

}  // namespace

void* operator new(std::size_t size) {
  return CountedAllocateOrThrow(size);
}
void* operator new[](std::size_t size) {
  return CountedAllocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return CountedAllocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return CountedAllocate(size);
}
void operator delete(void* pointer) noexcept {
  CountedRelease(pointer);
}
void operator delete[](void* pointer) noexcept {
  CountedRelease(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
  CountedRelease(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
  CountedRelease(pointer);
}
void operator delete(void* pointer, const std::nothrow_t&) noexcept {
  CountedRelease(pointer);
}
void operator delete[](void* pointer, const std::nothrow_t&) noexcept {
  CountedRelease(pointer);
}

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A reply page of `rows` row calls shaped like the service's, in GBK.
Text ReplyOfRows(int rows) {
  std::string page =
      "<html><head><title>余票</title></head><body><div>本次信息更新时间为14:00\"</div>"
      "<script type=\"text/javascript\">\n";
  for (int i = 1; i <= rows; ++i) {
    const std::string n = std::to_string(i);
    page += "parent.mygrid.addRow(\"" + n + ",1,<span style='color:#0000ff'>T" + n + "^T" + n +
            "^0</span>,北京西^BXP^1,长沙^CSQ^0, 17:" + std::to_string(i % 60) +
            " , 09:00 ,16:00,　" + std::to_string(i % 500) +
            " ,--, 3 , 5 ,--,--,--, 20 ,0,</a>\");\n";
  }
  page += "</script></body></html>";
  return GbkFromUtf8(page);
}

// The fastest of `runs` runs of `work`, in milliseconds.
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

// The bare cut: the reply into its rows of cells, without a window.
double BareCut(const Text& reply, int runs) {
  std::size_t cells = 0;
  const double ms = Fastest(runs, [&] {
    const TicketTable cut = CutTicketTable(reply);
    cells += cut.cells.size();
  });
  if (cells == 0) std::printf("(no rows cut)\n");
  return ms;
}

// The window path: the query's own routine into the real list view, and the view taking
// in the rows (the pending change is delivered by the event loop).
double WindowPath(const Text& reply, int runs, int expectedRows) {
  const double ms = Fastest(runs, [&] {
    ShowTicketRows(reply);
    RuntimeProcessPendingEvents();
  });
  const int shown = ListViewRowCount(kMainWindow, 列表框);
  if (shown != expectedRows)
    std::printf("(list holds %d rows, expected %d)\n", shown, expectedRows);
  return ms;
}

// A reply of 32 MiB: the page around one row call whose arguments are nothing but commas.
Text ReplyOfOneCallAndCommas() {
  const std::size_t size = std::size_t{32} << 20;
  const Text head = GbkFromUtf8(
      "<html><body><div>本次信息更新时间为14:00\"</div><script>\nparent.mygrid.addRow(\"");
  const Text tail = "\");\n</script></body></html>";
  Text reply = head;
  reply.append(size - head.size() - tail.size(), ',');
  reply += tail;
  return reply;
}

// The most heap that one cut of `reply` holds beyond what was held before it, its result
// included, in KiB.
double PeakHeapOfCut(const Text& reply) {
  const std::size_t before = heldBytes.load();
  peakBytes.store(before);
  {
    const TicketTable held = CutTicketTable(reply);
    if (held.rowCalls == 0) std::printf("(no row calls cut)\n");
  }
  return static_cast<double>(peakBytes.load() - before) / 1024;
}

// The cut of that reply against counting its commas, and the heap the cut adds at its
// peak against the reply's size.
void HostileCommas() {
  const Text reply = ReplyOfOneCallAndCommas();
  const int runs = 5;
  std::size_t commas = 0;
  const double count =
      Fastest(runs, [&] { commas += std::count(reply.begin(), reply.end(), ','); });
  int rows = 0;
  const double cut = Fastest(runs, [&] {
    rows += static_cast<int>(CutTicketTable(reply).cells.size() / kTicketTableWidth);
  });
  if (commas == 0 || rows != runs) std::printf("(%d rows cut, expected %d)\n", rows, runs);
  ReportFigure("ticket reply cut, 1 call and 32 MiB of commas", cut, "counting the commas", count,
               "<= 3x", "ms");
  ReportFigure("ticket reply cut, 32 MiB of commas: peak heap added", PeakHeapOfCut(reply),
               "reply size", static_cast<double>(reply.size()) / 1024, "<= 1.5x", "KiB");

  // For comparison, the same for an ordinary reply, where the rows shown are the heap.
  const Text rowsReply = ReplyOfRows(10000);
  ReportFigure("ticket reply cut, 10,000 rows: peak heap added", PeakHeapOfCut(rowsReply),
               "reply size", static_cast<double>(rowsReply.size()) / 1024, "(reported)", "KiB");
}

QAbstractItemView* ResultView() {
  for (QWidget* widget : QApplication::allWidgets()) {
    auto* view = qobject_cast<QAbstractItemView*>(widget);
    if (view != nullptr && view->objectName() == QString::fromUtf8("列表框")) return view;
  }
  return nullptr;
}

// Forty steps down through the whole list and back to the top, the visible rows drawn
// after each step; the time per step.
double ScrollStep(QAbstractItemView* view) {
  QScrollBar* bar = view->verticalScrollBar();
  const int steps = 40;
  long long sink = 0;
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < steps; ++i) {
    const int span = std::max(1, bar->maximum() - bar->minimum());
    bar->setValue(bar->minimum() +
                  static_cast<int>(static_cast<long long>(span) * (i + 1) / steps));
    sink += view->viewport()->grab().width();
  }
  bar->setValue(bar->minimum());
  sink += view->viewport()->grab().width();
  const double ms = MillisecondsSince(start) / (steps + 1);
  if (sink == 0) std::printf("(nothing drawn)\n");
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  if (!OpenBenchWindow(argc, argv)) return 1;

  const int sizes[] = {100, 1000, 10000};
  double windowMs[3] = {};
  for (int i = 0; i < 3; ++i) {
    const Text reply = ReplyOfRows(sizes[i]);
    const int runs = sizes[i] >= 10000 ? 7 : 15;
    const double bare = BareCut(reply, runs);
    windowMs[i] = WindowPath(reply, runs, sizes[i]);
    ReportFigure("ticket reply to list, " + std::to_string(sizes[i]) + " rows", windowMs[i],
                 "bare cut", bare, sizes[i] == 10000 ? "<= 1.3x" : "(reported)", "ms");
  }
  ReportFigure("ticket reply to list, growth 1,000 to 10,000 rows", windowMs[2], "1,000 rows",
               windowMs[1], "<= 11x", "ms");
  {
    // The same with the list sorted by 车次, which a new answer keeps.
    const Text reply = ReplyOfRows(10000);
    const double bare = BareCut(reply, 7);
    SetListViewSortMark(kMainWindow, 列表框, ListSortMark{1, true});
    const double sorted = WindowPath(reply, 7, 10000);
    SetListViewSortMark(kMainWindow, 列表框, ListSortMark{});
    ReportFigure("ticket reply to list sorted by 车次, 10,000 rows", sorted, "bare cut", bare,
                 "<= 1.5x", "ms");
  }

  QAbstractItemView* view = ResultView();
  if (view == nullptr) {
    std::printf("result list view not found\n");
    RuntimeShutdown();
    return 1;
  }
  ShowTicketRows(ReplyOfRows(100));
  RuntimeProcessPendingEvents();
  ScrollStep(view);
  const double small = ScrollStep(view);
  ShowTicketRows(ReplyOfRows(10000));
  RuntimeProcessPendingEvents();
  ScrollStep(view);
  const double large = ScrollStep(view);
  ReportFigure("result list scroll step with repaint, 10,000 rows", large, "100 rows", small,
               "<= 1.5x", "ms");

  HostileCommas();

  RuntimeShutdown();
  return 0;
}
