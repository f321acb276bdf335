// Closing the main window while handlers wait for their replies, one inside another,
// ends the program as closing it at any other time does: ProgramEntry returns 0, no
// window is left, and the three program-wide texts are released once, when the runtime
// ends. The waits give up at once rather than waiting for the replies, which the server
// holds back until the program has ended. Each case runs the whole program in a child
// process, since the runtime ends with it.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QObject>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/program.h"
#include "net/shared_texts.h"
#include "platform/gui_runtime.h"
#include "support/recording_server.h"
#include "support/runtime_widgets.h"
#include "window/controls.h"

namespace {

using namespace std::chrono_literals;

// Counts the requests and holds every reply until the test lets them go, or for eight
// seconds, less than the ten that a request of the program waits at most: a reply sent
// before the program ended means that a wait did not give up.
class HoldingService {
 public:
  std::string Respond(const RecordedRequest& request) {
    std::unique_lock lock(mutex_);
    ++received_;
    changed_.notify_all();
    changed_.wait_for(lock, 8s, [this] { return released_; });
    ++answered_;
    const bool tickets = request.requestLine.find("iframeLeftTicketByStation") != std::string::npos;
    return RecordingServer::Response(
        200, tickets ? "<script>parent.mygrid.addRow(1);</script>"
                     : "<complete><option>T1</option><option>K2</option>\n</complete>");
  }
  int Received() {
    std::lock_guard lock(mutex_);
    return received_;
  }
  int Answered() {
    std::lock_guard lock(mutex_);
    return answered_;
  }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int received_ = 0;
  int answered_ = 0;
  bool released_ = false;
};

// What the user does, with real key and mouse events. Each step that starts a request
// leaves its handler waiting, the next step running inside that wait.
enum class Step {
  kListTrains,     // the program puts two trains into the train-number box: no request
  kTypeDeparture,  // b, b into the emptied departure box: a station suggestion
  kTypeArrival,    // the same into the arrival box
  kOpenTrainList,  // a click on the train-number box: its list is fetched first
  kQuery,          // a click on the query button, with both stations given
  kClose,          // the user closes the window through the window system
};

void TypeBb(UnitId box) {
  auto* combo = qobject_cast<QComboBox*>(RuntimeControlWidget(kMainWindow, box));
  SetComboEditText(kMainWindow, box, "");
  combo->setFocus(Qt::OtherFocusReason);
  QLineEdit* edit = combo->lineEdit();
  QTest::keyClick(edit, 'b');
  QTest::keyClick(edit, 'b');
}

bool StartsRequest(Step step) {
  return step != Step::kListTrains && step != Step::kClose;
}

// The requests that steps[0] to steps[end - 1] start.
int RequestsOf(const std::vector<Step>& steps, std::size_t end) {
  int requests = 0;
  for (std::size_t i = 0; i < end; ++i) requests += StartsRequest(steps[i]) ? 1 : 0;
  return requests;
}

void Perform(Step step) {
  switch (step) {
    case Step::kListTrains:
      ComboAddItem(kMainWindow, 车次组合框, "T1");
      ComboAddItem(kMainWindow, 车次组合框, "K2");
      break;
    case Step::kTypeDeparture:
      TypeBb(发站组合框);
      break;
    case Step::kTypeArrival:
      TypeBb(到站组合框);
      break;
    case Step::kOpenTrainList: {
      QWidget* box = RuntimeControlWidget(kMainWindow, 车次组合框);
      QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
      break;
    }
    case Step::kQuery:
      SetComboEditText(kMainWindow, 发站组合框, "北京"_gbk);
      SetComboEditText(kMainWindow, 到站组合框, "上海"_gbk);
      QTest::mouseClick(RuntimeControlWidget(kMainWindow, 查询按钮), Qt::LeftButton);
      break;
    case Step::kClose:
      RuntimeWindowWidget(kMainWindow)->windowHandle()->close();
      break;
  }
}

// Runs steps[next] once the window is on the screen and the earlier steps' requests have
// all arrived. Each step polls with a timer of its own: a step's own timer stays stopped
// while the wait that the step started runs inside it.
void ScheduleStep(QObject* owner, const std::vector<Step>& steps, std::size_t next,
                  HoldingService& service) {
  if (next == steps.size()) return;
  auto* poll = new QTimer(owner);
  QObject::connect(poll, &QTimer::timeout, [=, &steps, &service] {
    QWidget* window = RuntimeWindowWidget(kMainWindow);
    if (window == nullptr || !window->isVisible()) return;
    if (service.Received() < RequestsOf(steps, next)) return;
    poll->stop();
    ScheduleStep(owner, steps, next + 1, service);
    Perform(steps[next]);
  });
  poll->start(10);
}

// A text of blanks long enough to need storage of its own: it holds storage, and the
// HTTP client takes a blank proxy or user name for none.
Text BlankWithStorage() {
  return Text(64, ' ');
}

bool HoldsStorage(const Text& text) {
  return text.capacity() > Text().capacity();
}

// The program's life around `steps`, as main() runs it; writes what it saw as one line
// to the error output and ends the process with what the program returned.
[[noreturn]] void RunProgramThrough(const std::vector<Step>& steps) {
  HttpProxy = BlankWithStorage();
  HttpUserName = BlankWithStorage();
  HttpPassword = BlankWithStorage();
  SetBrowserNavigationRecorder([](const Text&) {});
  HoldingService service;
  int result = -1;
  int answeredBeforeTheEnd = -1;
  {
    RecordingServer server(
        [&service](const RecordedRequest& request) { return service.Respond(request); });
    setenv("QUENLOR_TICKET_HOST", server.hostPort().c_str(), 1);
    QObject scope;
    ScheduleStep(&scope, steps, 0, service);
    result = ProgramEntry();
    answeredBeforeTheEnd = service.Answered();
    service.Release();
  }
  const bool windowGone = RuntimeWindowWidget(kMainWindow) == nullptr;
  const bool keptUntilTheEnd =
      HoldsStorage(HttpProxy) && HoldsStorage(HttpUserName) && HoldsStorage(HttpPassword);
  RuntimeShutdown();
  bool released = true;
  for (const Text* text : {&HttpProxy, &HttpUserName, &HttpPassword}) {
    released = released && text->empty() && !HoldsStorage(*text);
  }
  HttpProxy = "set after the end";
  RuntimeShutdown();
  const bool once = HttpProxy == "set after the end";
  std::fprintf(stderr, "requests %d, answered before the end %d%s%s%s%s\n", service.Received(),
               answeredBeforeTheEnd, windowGone ? ", window gone" : "",
               keptUntilTheEnd ? ", texts kept until the end" : "",
               released ? ", texts released" : "", once ? ", once" : "");
  std::fflush(stderr);
  std::exit(result);
}

TEST(CloseDuringWaitDeathTest, ClosingTheWindowWhileHandlersWaitEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"a query", {Step::kQuery, Step::kClose}},
      {"a station suggestion", {Step::kTypeDeparture, Step::kClose}},
      {"the train list", {Step::kOpenTrainList, Step::kClose}},
      // The list then opens, after the handler, on the closed window.
      {"the train list, holding the trains of an earlier opening",
       {Step::kListTrains, Step::kOpenTrainList, Step::kClose}},
      {"the train list inside a suggestion",
       {Step::kTypeDeparture, Step::kOpenTrainList, Step::kClose}},
      {"a suggestion inside the train list",
       {Step::kOpenTrainList, Step::kTypeArrival, Step::kClose}},
      {"a suggestion inside a suggestion of the other box",
       {Step::kTypeDeparture, Step::kTypeArrival, Step::kClose}},
      {"the train list inside a suggestion inside a query",
       {Step::kQuery, Step::kTypeDeparture, Step::kOpenTrainList, Step::kClose}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string seen =
        "requests " + std::to_string(RequestsOf(c.steps, c.steps.size())) +
        ", answered before the end 0, window gone, texts kept until the end, texts released, once";
    EXPECT_EXIT(RunProgramThrough(c.steps), testing::ExitedWithCode(0), seen);
  }
}

}  // namespace
