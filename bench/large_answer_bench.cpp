// Answers of 32 MiB from the ticket service through the whole program path (received,
// converted to GBK, cut into rows, the rows put in the list or read by a watch), in the
// real window, each in a process of its own. The same source is built for Windows
// (large-answer.exe), which the Windows benchmark runs under Wine, once for each kind.
//
// With no argument every kind runs, each in a child process (not on Windows); with the
// number of a kind (0, 1, 2) only that one runs, in this process.
//
// Figures, for a reply of a few rows, a reply of 200,000 rows and a watch's answer:
//   peak memory of <kind>        the highest rise of the resident set from before the request
//                                until the answer is shown, against the size of the reply as
//                                it came (UTF-8).
//   memory after the next small  the resident set after the next, ordinary answer, against
//   answer, <kind>               the resident set before the large one.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "app/program.h"
#include "platform/gui_runtime.h"
#include "query/ticket_query.h"
#include "support/bench_window.h"
#include "support/environment.h"
#include "support/recording_server.h"
#include "support/report.h"
#include "support/watch_fixtures.h"
#include "watch/watch_runner.h"
#include "window/controls.h"

namespace {

constexpr std::size_t kReplyBytes = std::size_t{32} << 20;

// One row call of the service's shape (UTF-8); row 1 is train T1 from 北京 to 上海.
std::string RowCall(int row) {
  const std::string n = std::to_string(row);
  return "parent.mygrid.addRow(\"" + n + ",1,T" + n + "^T" + n +
         "^0,北京^BJP^1,上海^SHH^0, 17:" + std::to_string(10 + row % 50) + " , 09:00 ,16:00,　" +
         std::to_string(row % 500) + " ,--, 3 , 5 ,--,--,--, 20 ,0,</a>\");\n";
}

// A reply page of `rows` row calls, made `size` bytes long (when that is more than the rows
// take) by ordinary markup after the script.
std::string TicketPage(int rows, std::size_t size) {
  std::string page =
      "<html><head><title>余票查询</title></head><body><div>本次信息更新时间为14:00\"</div>"
      "<script type=\"text/javascript\">\n";
  page.reserve(size);
  for (int row = 1; row <= rows; ++row) page += RowCall(row);
  page += "</script>";
  const std::string filler = "<p class=\"note\">余票信息仅供参考 tickets left, for reference</p>\n";
  const std::string end = "</body></html>";
  while (page.size() + filler.size() + end.size() <= size) page += filler;
  page.append(size > page.size() + end.size() ? size - page.size() - end.size() : 0, ' ');
  page += end;
  return page;
}

// What the loopback service answers: both responses are made before the count starts and
// kept until the end, so that neither is counted.
std::mutex answerMutex;
std::string smallAnswer, largeAnswer;
bool answerLarge = false;

void AnswerLarge(bool large) {
  std::lock_guard<std::mutex> lock(answerMutex);
  answerLarge = large;
}

void Query() {
  SetComboEditText(kMainWindow, 发站组合框, "北京"_gbk);
  SetComboEditText(kMainWindow, 到站组合框, "上海"_gbk);
  OnQueryButtonClicked(0, 0, 0);
  RuntimeProcessPendingEvents();
}

std::int64_t steadySeconds = 0;

// One watch of T1 on 02-10, due at every step.
void StartOneWatch() {
  SetWatchClockForTesting([] {
    steadySeconds += 100000;
    return WatchClockReading{steadySeconds, LocalDate{2010, 1, 1}, "00:12:00"};
  });
  SetWatchNewsRecorder([](const Text&, const Text&) {});
  if (StartWatch(WatchedForm("02", "10"), WatchedRow("T1", {"5"})))
    std::printf("(the watch was not started)\n");
}

void WatchStep() {
  RunWatchStep();
  RuntimeProcessPendingEvents();
  for (const WatchedTrain& watch : ProgramWatches().watches) {
    if (watch.state == WatchState::kFailed)
      std::printf("(the watch failed: %s)\n", watch.news.c_str());
  }
}

struct Kind {
  const char* name;
  int rows;
  bool watch;
};

int RunKind(int argc, char** argv, const Kind& kind) {
  ScriptedServer server([](int socket, const ScriptedServer&) {
    RecordedRequest request;
    if (!ReadHttpRequest(socket, request)) return;
    std::lock_guard<std::mutex> lock(answerMutex);
    WriteAll(socket, answerLarge ? largeAnswer : smallAnswer);
  });
  SetProcessVariable("QUENLOR_TICKET_HOST", server.hostPort());
  SetProcessVariable("QUENLOR_WEATHER_HOST", server.hostPort());
  if (!OpenBenchWindow(argc, argv)) return 1;

  const std::function<void()> request = kind.watch ? WatchStep : Query;
  if (kind.watch) StartOneWatch();
  // Ordinary answers first, so that what a first answer sets up is not counted.
  std::size_t largeBytes = 0;
  {
    std::lock_guard<std::mutex> lock(answerMutex);
    smallAnswer = RecordingServer::Response(200, TicketPage(20, 0));
    const std::string large = TicketPage(kind.rows, kReplyBytes);
    largeBytes = large.size();
    largeAnswer = RecordingServer::Response(200, large);
  }
  request();
  request();
  AnswerLarge(true);
  const double before = ResidentKiB();
  ResetPeakResident();
  request();
  const double peak = PeakResidentKiB();
  const int shown = ListViewRowCount(kMainWindow, 列表框);
  if (!kind.watch && shown != kind.rows)
    std::printf("(the list holds %d rows, expected %d)\n", shown, kind.rows);
  AnswerLarge(false);
  request();
  const double after = ResidentKiB();

  ReportFigure(std::string("peak memory of ") + kind.name, std::max(0.0, peak - before) / 1024,
               "the reply", static_cast<double>(largeBytes) / (1 << 20), "<= 2x", "MiB");
  ReportFigure(std::string("memory after the next small answer, ") + kind.name, after / 1024,
               "before the large answer", before / 1024, "<= 1.1x", "MiB");
  std::fflush(stdout);
  SetWatchClockForTesting(nullptr);
  SetWatchNewsRecorder(nullptr);
  RuntimeShutdown();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const Kind kinds[] = {
      {"a 32 MiB reply of 10 rows", 10, false},
      {"a 32 MiB reply of 200,000 rows", 200000, false},
      {"a watch's 32 MiB answer of 200,000 rows", 200000, true},
  };
  if (argc > 1) {
    const int index = std::atoi(argv[1]);
    if (index < 0 || index >= static_cast<int>(std::size(kinds))) return 2;
    return RunKind(argc, argv, kinds[index]);
  }
#ifdef _WIN32
  std::printf("large-answer.exe: give the number of a kind (0 to %d)\n",
              static_cast<int>(std::size(kinds)) - 1);
  return 2;
#else
  int status = 0;
  for (const Kind& kind : kinds) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) return 1;
    if (child == 0) std::_Exit(RunKind(argc, argv, kind));
    int childStatus = 0;
    waitpid(child, &childStatus, 0);
    if (!WIFEXITED(childStatus) || WEXITSTATUS(childStatus) != 0) status = 1;
  }
  return status;
#endif
}
