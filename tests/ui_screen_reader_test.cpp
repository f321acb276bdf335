// The window with a real screen reader beside it: Orca, run headless in the test's session
// (tests/accessibility_session.sh --orca), presents every line the program writes into the
// information line, wherever the focus is: a query's answer, the same answer again, a
// failure and a watch's start; and it presents the weather pane by its name when the focus
// enters it. What Orca presents is read from its debug file, its
// "SPEECH OUTPUT" and "BRAILLE" lines.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "net/http_fetch.h"
#include "platform/gui_runtime.h"
#include "platform/qt/qstring_text.h"
#include "support/main_window_fixture.h"
#include "support/recording_server.h"
#include "support/runtime_widgets.h"
#include "support/ticket_reply_fixtures.h"
#include "watch/watch_runner.h"
#include "window/controls.h"

namespace {

// Waits for Orca are generous: on a loaded machine of two cores it can lag by seconds.
constexpr std::chrono::seconds kOrcaWait{60};

class ScreenReaderTest : public MainWindowTest {
 protected:
  ScreenReaderTest()
      : server_([this](const RecordedRequest& request) {
          if (request.requestLine.find("iframeLeftTicketByStation") == std::string::npos) {
            return RecordingServer::Response(200, "<complete></complete>");
          }
          if (failing_) return RecordingServer::Response(503, "busy");
          return RecordingServer::Response(200, ExampleTicketReply().reply);
        }) {}

  void SetUp() override {
    if (const char* missing = std::getenv("QUENLOR_ORCA_MISSING")) {
      GTEST_SKIP() << "no screen reader to listen with: " << missing;
    }
    const char* debugFile = std::getenv("QUENLOR_ORCA_DEBUG_FILE");
    ASSERT_NE(debugFile, nullptr) << "run through tests/accessibility_session.sh --orca";
    debugFile_ = QString::fromLocal8Bit(debugFile);
    setenv("QUENLOR_TICKET_HOST", server_.hostPort().c_str(), 1);
    setenv("QUENLOR_WEATHER_HOST", server_.hostPort().c_str(), 1);
    ProgramWatches() = WatchBoard{};
    MainWindowTest::SetUp();
    ASSERT_TRUE(waitUntil([] { return QAccessible::isActive(); }, kOrcaWait));
  }
  void TearDown() override {
    ProgramWatches() = WatchBoard{};
    MainWindowTest::TearDown();
    unsetenv("QUENLOR_TICKET_HOST");
    unsetenv("QUENLOR_WEATHER_HOST");
  }

  // What Orca has presented so far: its speech and braille lines, in order.
  QStringList presented() const {
    QFile file(debugFile_);
    QStringList lines;
    if (!file.open(QIODevice::ReadOnly)) return lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
      if (line.contains("SPEECH OUTPUT:") || line.contains("BRAILLE: Line")) {
        lines << QString::fromUtf8(line);
      }
    }
    return lines;
  }
  // Waits until Orca presents `text` in a line after the first `after` lines.
  bool presentedAfter(int after, const QString& text) {
    return waitUntil(
        [&] {
          const QStringList lines = presented();
          for (int i = after; i < lines.size(); ++i) {
            if (lines[i].contains(text)) return true;
          }
          return false;
        },
        kOrcaWait);
  }
  QString informationLine() const { return DisplayFromGbk(ControlCaption(kMainWindow, 信息标签)); }

  // Runs `act`, waits for the information line it writes (`done` holds once written), and
  // then for Orca to present that line.
  void expectSpoken(const char* what, const std::function<void()>& act,
                    const std::function<bool()>& done) {
    SCOPED_TRACE(what);
    const int before = static_cast<int>(presented().size());
    act();
    ASSERT_TRUE(waitUntil(done, kOrcaWait));
    const QString line = informationLine();
    ASSERT_FALSE(line.isEmpty());
    EXPECT_TRUE(presentedAfter(before, line))
        << "Orca did not present \"" << line.toStdString() << "\"; it presented:\n"
        << presented().mid(before).join('\n').toStdString();
  }

  // A query with the button, and its end: its request answered and its line written.
  std::size_t ticketRequests() const {
    std::size_t count = 0;
    for (const RecordedRequest& request : server_.requests()) {
      count += request.requestLine.find("iframeLeftTicketByStation") != std::string::npos;
    }
    return count;
  }
  void query() {
    asked_ = ticketRequests();
    click(查询按钮);
  }
  bool answered() const { return ticketRequests() > asked_ && HttpFetchesWaiting() == 0; }

  std::atomic<bool> failing_{false};
  std::size_t asked_ = 0;
  RecordingServer server_;
  QString debugFile_;
};

TEST_F(ScreenReaderTest, OrcaPresentsEveryLineOfTheInformationLabel) {
  // The form's texts come without typing: Orca listens to the keys through the bus, and
  // each typed key would wait on it.
  // The day after today (the window's 17 May), so that the trains are still to leave when
  // one is watched.
  pickItem(日组合框, 17);
  SetComboEditText(kMainWindow, 发站组合框, "北京"_gbk);
  SetComboEditText(kMainWindow, 到站组合框, "上海"_gbk);

  expectSpoken(
      "the answer", [&] { query(); }, [&] { return answered(); });
  ASSERT_EQ(ListViewRowCount(kMainWindow, 列表框),
            static_cast<int>(ExampleTicketReply().rows.size()));
  const QString answer = informationLine();
  EXPECT_TRUE(answer.startsWith(QString::fromUtf8("日期："))) << answer.toStdString();
  // The same query once more writes the same line: it is presented again.
  expectSpoken(
      "the same answer again", [&] { query(); }, [&] { return answered(); });
  EXPECT_EQ(informationLine(), answer);

  failing_ = true;
  expectSpoken(
      "a failure", [&] { query(); }, [&] { return answered(); });
  EXPECT_TRUE(informationLine().startsWith(QString::fromUtf8("查询失败")))
      << informationLine().toStdString();

  failing_ = false;
  query();
  ASSERT_TRUE(waitUntil([&] { return answered(); }, kOrcaWait));
  auto* view = widgetAs<QTableView>(列表框);
  expectSpoken(
      "a watch's start",
      [&] {
        QWidget* viewport = view->viewport();
        const QPoint at =
            viewport->mapTo(window(), view->visualRect(view->model()->index(0, 1)).center());
        PickFromNextMenu(
            [&] { QTest::mouseClick(window()->windowHandle(), Qt::RightButton, {}, at); }, 0);
      },
      [&] { return ProgramWatches().watches.size() == 1; });
  EXPECT_TRUE(informationLine().contains(QString::fromUtf8("提醒")))
      << informationLine().toStdString();
}

// The weather pane, entered as the Tab key enters it (the window active, the focus given
// for the Tab key), is presented by its name and role, not as a nameless filler.
TEST_F(ScreenReaderTest, OrcaPresentsTheWeatherPaneByItsName) {
  ASSERT_TRUE(
      waitUntil([&] { return widget(浏览器)->findChild<QWidget*>() != nullptr; }, kOrcaWait));
  QApplication::setActiveWindow(window());
  ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == window(); }, kOrcaWait));
  const int before = static_cast<int>(presented().size());
  widget(浏览器)->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(presentedAfter(before, QString::fromUtf8("天气 panel")))
      << presented().mid(before).join('\n').toStdString();
}

}  // namespace
