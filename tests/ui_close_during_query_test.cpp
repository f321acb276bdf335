// Closing the main window while a query waits for its reply ends the program: the wait
// gives up, the query finishes on a window that is going away, and nothing crashes.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/program.h"
#include "platform/gui_runtime.h"
#include "support/recording_server.h"
#include "support/runtime_widgets.h"
#include "window/controls.h"

namespace {

using namespace std::chrono_literals;

TEST(CloseDuringQueryTest, ClosingTheWindowWhileAQueryWaitsEndsTheProgram) {
  std::atomic<bool> requestArrived{false};
  RecordingServer server([&requestArrived](const RecordedRequest&) {
    requestArrived = true;
    std::this_thread::sleep_for(1500ms);  // still waiting when the window closes
    return RecordingServer::Response(200, "<script>parent.mygrid.addRow(1);</script>");
  });
  setenv("QUENLOR_TICKET_HOST", server.hostPort().c_str(), 1);
  SetBrowserNavigationRecorder([](const Text&) {});

  // Once the window is on the screen: stations in, and a real click on the query button.
  bool clicked = false;
  QTimer starter;
  QObject::connect(&starter, &QTimer::timeout, [&clicked] {
    QWidget* window = RuntimeWindowWidget(kMainWindow);
    if (clicked || window == nullptr || !window->isVisible()) return;
    clicked = true;
    SetComboEditText(kMainWindow, 发站组合框, "北京"_gbk);
    SetComboEditText(kMainWindow, 到站组合框, "上海"_gbk);
    QTest::mouseClick(RuntimeControlWidget(kMainWindow, 查询按钮), Qt::LeftButton);
  });
  starter.start(20);
  // While the query waits, the user closes the window through the window system.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&requestArrived] {
    QWidget* window = RuntimeWindowWidget(kMainWindow);
    if (requestArrived && window != nullptr && window->isVisible()) window->windowHandle()->close();
  });
  closer.start(20);

  EXPECT_EQ(ProgramEntry(), 0);
  starter.stop();
  closer.stop();
  EXPECT_TRUE(clicked);
  EXPECT_TRUE(requestArrived);
  EXPECT_EQ(RuntimeWindowWidget(kMainWindow), nullptr);
  unsetenv("QUENLOR_TICKET_HOST");
}

}  // namespace
