// Several days at a glance in the real window: 15 days of 1,000-row answers from a loopback
// service, run by the page 多日余票 with its clock moved on a second at every reading, so
// that the days follow each other at once.
//
// Figures:
//   several days: last answer to table     from the moment the last day's request has come
//                                          back to the page to the moment the filled table is
//                                          drawn, against a bare merge of the 15 cut
//                                          tables into the same cells (one map of trains, the
//                                          cells written in place), in the same run.
//   several days: timer gap during run     the largest gap between the ticks of a 1 ms timer
//                                          while the run goes, against the largest gap of the
//                                          same timer while the window is idle for as long.
//   several days: memory after run         the rise of the resident set from before the run to
//                                          after it, against the size of the 15 replies.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "days/days_page.h"
#include "days/several_days.h"
#include "platform/gui_runtime.h"
#include "query/ticket_query.h"
#include "query/ticket_reply.h"
#include "support/bench_window.h"
#include "support/recording_server.h"
#include "support/report.h"
#include "support/tick_gap.h"
#include "watch/watch_schedule.h"
#include "window/controls.h"

namespace {

constexpr int kDays = 15;
constexpr int kRows = 1000;
const char kTicketPath[] = "/TrainQuery/iframeLeftTicketByStation.jsp";

// The answer for one day (UTF-8): kRows trains, whose counts change with the day.
std::string DayPage(int day) {
  std::string page = "<div title=\"本次信息更新时间为12:00\"></div><script>\n";
  for (int row = 0; row < kRows; ++row) {
    const std::string train = (row % 3 == 0 ? "G" : row % 3 == 1 ? "K" : "T") + std::to_string(row);
    page += "parent.mygrid.addRow(" + std::to_string(row + 1) + ",1," + train +
            "^x^0,北京西^BJX,上海虹桥^SHHQ,08:" + std::to_string(10 + row % 50) + ",20:00,11:50";
    for (int c = 0; c < 8; ++c) {
      const int count = (row * 7 + c * 13 + day * 31) % 40;
      page += "," + (c == 1       ? std::string("--")
                     : count == 0 ? std::string("无")
                                  : std::to_string(count));
    }
    page += ",code,20100201);\n";
  }
  return page + "</script>";
}

// The bare merge: every day's rows into one row per train, six cells and a cell per day, the
// cell the page shows for every class ("硬座 5 硬卧 3", "无票", "—").
std::vector<Text> BareMerge(const std::vector<TicketTable>& days, const std::vector<Text>& names) {
  std::unordered_map<Text, std::size_t> rowOf;
  std::vector<Text> cells;
  const std::size_t width = kTrainCells + days.size();
  for (std::size_t day = 0; day < days.size(); ++day) {
    const std::vector<Text>& cut = days[day].cells;
    for (std::size_t at = 0; at + kTicketTableWidth <= cut.size(); at += kTicketTableWidth) {
      auto [found, added] = rowOf.try_emplace(cut[at + 1], cells.size() / width);
      if (added) {
        cells.resize(cells.size() + width, "—"_gbk);
        for (std::size_t c = 0; c < kTrainCells; ++c)
          cells[found->second * width + c] = cut[at + 1 + c];
      }
      Text& cell = cells[found->second * width + kTrainCells + day];
      cell.clear();
      for (std::size_t c = 0; c < kDayClassCount; ++c) {
        const Text& count = cut[at + 1 + kTrainCells + c];
        if (!HasTickets(count)) continue;
        if (!cell.empty()) cell += ' ';
        cell += names[c] + " " + count;
      }
      if (cell.empty()) cell = "无票"_gbk;
    }
  }
  return cells;
}

void Idle(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> pages;
  double replyBytes = 0;
  for (int day = 0; day < kDays; ++day) {
    pages.push_back(DayPage(day));
    replyBytes += static_cast<double>(pages.back().size());
  }
  std::atomic<int> answered{0};
  const auto nowNs = [] {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
  RecordingServer server([&](const RecordedRequest& request) {
    if (request.requestLine.find(kTicketPath) == std::string::npos)
      return RecordingServer::Response(200, "");
    const int index = answered.fetch_add(1);
    // The user's query first, then the days.
    const std::string response = RecordingServer::Response(
        200, pages[static_cast<std::size_t>(std::max(0, index - 1) % kDays)]);
    return response;
  });
  setenv("QUENLOR_TICKET_HOST", server.hostPort().c_str(), 1);
  setenv("QUENLOR_WEATHER_HOST", server.hostPort().c_str(), 1);
  if (!OpenBenchWindow(argc, argv)) return 1;

  // The user's query, whose form the run asks for.
  SetComboEditText(kMainWindow, 发站组合框, "北京"_gbk);
  SetComboEditText(kMainWindow, 到站组合框, "上海"_gbk);
  QueryRemainingTickets(Text("00"));
  SetComboSelection(kMainWindow, 天数组合框, 4);  // 15 days
  SetTabbedPage(kMainWindow, 主选择夹, 5);
  SetTimerInterval(kMainWindow, 多日时钟, 1);
  std::int64_t lastAnswerIn = 0;
  SetDaysAnswerProbeForTesting([&] { lastAnswerIn = nowNs(); });
  std::int64_t fakeNow = 0;
  SetDaysClockForTesting([&fakeNow] { return fakeNow += 1000; });
  Idle(200);

  const double before = ResidentKiB();
  QElapsedTimer runTime;
  runTime.start();
  std::int64_t tableShown = 0;
  qint64 runGap = 0;
  {
    TickGapMeter meter(1);
    OnQueryDaysClicked(0, 0, 0);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (SeveralDaysRunning()) return;
      // The view takes the rows and draws them.
      QCoreApplication::processEvents();
      tableShown = nowNs();
      loop.quit();
    });
    poll.start(0);
    loop.exec();
    runGap = meter.Largest();
  }
  const qint64 runMs = runTime.elapsed();
  Idle(100);
  const double after = ResidentKiB();
  if (ListViewRowCount(kMainWindow, 多日列表框) != kRows) {
    std::printf("the table has %d rows, not %d\n", ListViewRowCount(kMainWindow, 多日列表框),
                kRows);
    return 1;
  }

  qint64 idleGap = 0;
  {
    TickGapMeter meter(1);
    Idle(static_cast<int>(std::max<qint64>(runMs, 100)));
    idleGap = meter.Largest();
  }

  // The bare merge of the same answers, already cut: the best of a few runs.
  std::vector<Text> names = ListViewColumnTitles(kMainWindow, 列表框);
  names.erase(names.begin(), names.begin() + 7);  // 硬座 on
  std::vector<TicketTable> cut;
  for (const std::string& page : pages) cut.push_back(CutTicketTable(GbkFromUtf8(page)));
  double bare = 1e18;
  for (int run = 0; run < 5; ++run) {
    const auto start = nowNs();
    const std::vector<Text> cells = BareMerge(cut, names);
    bare = std::min(bare, static_cast<double>(nowNs() - start));
    if (cells.size() != static_cast<std::size_t>(kRows) * (kTrainCells + kDays)) return 1;
    for (std::size_t c = kTrainCells; c < kTrainCells + kDays; ++c) {
      if (cells[c] != ListViewCell(kMainWindow, 多日列表框, 0, static_cast<int>(c))) {
        std::printf("the bare merge's cells are not the page's\n");
        return 1;
      }
    }
  }

  ReportFigure("several days: last answer to table", (tableShown - lastAnswerIn) / 1e6,
               "bare merge of the 15 cut tables", bare / 1e6, "<= 1.5x", "ms");
  ReportFigure("several days: timer gap during run", static_cast<double>(runGap),
               "idle window's timer gap", static_cast<double>(std::max<qint64>(idleGap, 1)),
               "<= 250 ms", "ms");
  ReportFigure("several days: memory after run", std::max(0.0, after - before) / 1024.0,
               "the 15 replies", replyBytes / 1024.0 / 1024.0, "<= 2x", "MiB");
  SetDaysClockForTesting(nullptr);
  SetDaysAnswerProbeForTesting(nullptr);
  RuntimeShutdown();
  return 0;
}
