// Texts of megabytes from the ticket service, in the real window: how long the window is
// held up while the answer comes in and when it is drawn again afterwards, and how much
// memory the answer leaves taken.
//
// Figures, for a 16 MiB update time, a 4 MiB count in a row, a 4 MiB station name in a row,
// in the suggestions and in the train list:
//   timer gap at the <kind>         the largest gap between ticks of a 1 ms timer from the
//                                   request to the answer shown (the query, the letters
//                                   typed, the list opened), against the largest gap of the
//                                   same timer while the window is idle for as long, in the
//                                   same run.
//   timer gap on a repaint after    the same while the page is changed and changed back, the
//                                   window resized and drawn again, against the idle gap.
//   memory after the <kind>         the rise of the resident set from before the request to
//                                   after the answer is shown and drawn, against the size
//                                   of the answer.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "app/program.h"
#include "lookup/station_suggestions.h"
#include "lookup/train_list.h"
#include "platform/gui_runtime.h"
#include "query/ticket_query.h"
#include "support/bench_window.h"
#include "support/recording_server.h"
#include "support/report.h"
#include "support/tick_gap.h"
#include "window/controls.h"

namespace {

const char kTicketPath[] = "/TrainQuery/iframeLeftTicketByStation.jsp";

std::string Repeated(const std::string& text, std::size_t times) {
  std::string whole;
  whole.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i) whole += text;
  return whole;
}

std::string TicketPage(const std::string& updateTime, const std::string& departure,
                       const std::string& hardSeat) {
  return "<html><span>本次信息更新时间为" + updateTime +
         "\"</span><script>\nparent.mygrid.addRow(\"1,0,T1^x," + departure +
         ",上海,17:00,09:00,16:00," + hardSeat + ",--,5,--,--,--,--,--,x,y\");\n</script>";
}

std::string OptionReply(const std::string& item) {
  return "<complete><option value=\"v\">" + item + "</option><option>北京西</option></complete>";
}

// What the loopback service answers, set by the benchmark between its runs.
std::mutex answerMutex;
std::string ticketAnswer;
std::string optionAnswer;

QWidget* MainWindowWidget() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == QStringLiteral("Quenlor")) return widget;
  }
  return nullptr;
}

// The largest tick gap of a 1 ms timer while `work` runs from the event loop, and the
// events it leaves are handled.
qint64 GapDuring(const std::function<void()>& work) {
  QEventLoop loop;
  TickGapMeter gaps(1);
  QTimer::singleShot(20, &loop, [&] {
    work();
    RuntimeProcessPendingEvents();
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
  });
  loop.exec();
  return gaps.Largest();
}

// The largest tick gap of the same timer while the window is idle for `ms`.
qint64 IdleGap(qint64 ms) {
  QEventLoop loop;
  TickGapMeter gaps(1);
  QTimer::singleShot(static_cast<int>(std::max<qint64>(ms, 40)), &loop, &QEventLoop::quit);
  loop.exec();
  return gaps.Largest();
}

// The page changed and changed back, the window grown and shrunk, each drawn at once.
void Redraw() {
  QWidget* window = MainWindowWidget();
  SetTabbedPage(kMainWindow, 主选择夹, 2);
  RuntimeProcessPendingEvents();
  SetTabbedPage(kMainWindow, 主选择夹, 1);
  RuntimeProcessPendingEvents();
  if (window == nullptr) return;
  window->resize(window->size() + QSize(40, 20));
  window->repaint();
  window->resize(window->size() - QSize(40, 20));
  window->repaint();
}

struct Kind {
  const char* name;
  std::string ticket, options;
  std::function<void()> request;
  double answerBytes;
};

void Measure(const Kind& kind) {
  {
    std::lock_guard<std::mutex> lock(answerMutex);
    ticketAnswer = RecordingServer::Response(200, kind.ticket);
    optionAnswer = RecordingServer::Response(200, kind.options);
  }
  RuntimeProcessPendingEvents();
  const double before = ResidentKiB();
  QElapsedTimer took;
  took.start();
  const qint64 atRequest = GapDuring(kind.request);
  const qint64 requestMs = took.elapsed();
  const qint64 onRepaint = GapDuring(Redraw);
  const double after = ResidentKiB();
  const qint64 idle = IdleGap(requestMs);
  ReportFigure(std::string("timer gap at ") + kind.name, static_cast<double>(atRequest),
               "idle window", static_cast<double>(idle), "<= 100 ms", "ms");
  ReportFigure(std::string("timer gap on a repaint after ") + kind.name,
               static_cast<double>(onRepaint), "idle window", static_cast<double>(idle), "<= 20 ms",
               "ms");
  ReportFigure(std::string("memory after ") + kind.name, std::max(0.0, after - before) / 1024.0,
               "the answer", kind.answerBytes / (1024.0 * 1024.0), "<= 2x", "MiB");
}

// One kind, in a process of its own (so that what the allocator keeps from one kind's
// answer is not counted for the next): the window opened, a normal query first, so that
// what any first query sets up is not counted, then the kind measured.
int RunKind(int argc, char** argv, int index) {
  // The whole responses are made before a run, and written from where they are: the
  // service, in this process, takes no memory of its own during a run.
  ScriptedServer server([](int socket, const ScriptedServer&) {
    RecordedRequest request;
    if (!ReadHttpRequest(socket, request)) return;
    std::lock_guard<std::mutex> lock(answerMutex);
    const bool ticket = request.requestLine.find(kTicketPath) != std::string::npos;
    WriteAll(socket, ticket ? ticketAnswer : optionAnswer);
  });
  setenv("QUENLOR_TICKET_HOST", server.hostPort().c_str(), 1);
  setenv("QUENLOR_WEATHER_HOST", server.hostPort().c_str(), 1);
  if (!OpenBenchWindow(argc, argv)) return 1;

  const auto query = [] {
    SetComboEditText(kMainWindow, 发站组合框, "北京"_gbk);
    SetComboEditText(kMainWindow, 到站组合框, "上海"_gbk);
    OnQueryButtonClicked(0, 0, 0);
  };
  const auto suggestions = [] {
    SetComboEditText(kMainWindow, 发站组合框, "bj");
    OnDepartureStationEdited(0, 0, 0);
  };
  const auto trainList = [] { LoadTrainList(0, 0, 0); };
  const std::string station = Repeated("长", 2 << 20);  // 4 MiB in GBK, 6 MiB in UTF-8
  const std::string normal = TicketPage("12:00", "北京", "8");
  const Kind kinds[] = {
      {"a 16 MiB update time", TicketPage(std::string(16 << 20, '9'), "北京", "8"), "", query,
       16.0 * (1 << 20)},
      {"a 4 MiB count", TicketPage("12:00", "北京", std::string(4 << 20, '7')), "", query,
       4.0 * (1 << 20)},
      {"a 4 MiB station name in a row", TicketPage("12:00", station, "8"), "", query,
       6.0 * (1 << 20)},
      {"a 4 MiB station name in the suggestions", normal, OptionReply(station), suggestions,
       6.0 * (1 << 20)},
      {"a 4 MiB station name in the train list", normal, OptionReply("T1（" + station + "）"),
       trainList, 6.0 * (1 << 20)},
  };
  {
    std::lock_guard<std::mutex> lock(answerMutex);
    ticketAnswer = RecordingServer::Response(200, normal);
    optionAnswer = RecordingServer::Response(200, "<complete></complete>");
  }
  query();
  RuntimeProcessPendingEvents();
  if (index >= 0 && index < static_cast<int>(std::size(kinds))) Measure(kinds[index]);
  std::fflush(stdout);
  RuntimeShutdown();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr int kKinds = 5;
  int status = 0;
  for (int index = 0; index < kKinds; ++index) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) return 1;
    if (child == 0) std::_Exit(RunKind(argc, argv, index));
    int childStatus = 0;
    waitpid(child, &childStatus, 0);
    if (!WIFEXITED(childStatus) || WEXITSTATUS(childStatus) != 0) status = 1;
  }
  return status;
}
