// The walk of program_walk.h through the real window with real mouse and key events, and
// the ticket replies of ticket_reply_fixtures.h in the result list: the requests and rows
// that the Windows build's window test (win32_program_walk_test.cpp) compares with the
// same expectations.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui_runtime.h"
#include "platform/qt/qstring_text.h"
#include "support/main_window_fixture.h"
#include "support/program_walk.h"
#include "support/recording_server.h"
#include "support/ticket_reply_fixtures.h"
#include "window/controls.h"

namespace {

// The service listens on a loopback address of the test's own: the cookie it sets stays
// in the process's store, under that address only. A machine without that address (one
// without IPv6) skips the test.
class ProgramWalkTest : public MainWindowTest, public ::testing::WithParamInterface<const char*> {
 protected:
  ProgramWalkTest() {
    if (CannotListenOn(GetParam()).empty())
      server_.emplace([this](const RecordedRequest& request) { return service_.Answer(request); },
                      GetParam());
  }

  void SetUp() override {
    if (!server_) GTEST_SKIP() << CannotListenOn(GetParam());
    setenv("QUENLOR_TICKET_HOST", server_->hostPort().c_str(), 1);
    setenv("QUENLOR_WEATHER_HOST", server_->hostPort().c_str(), 1);
    MainWindowTest::SetUp();
  }
  void TearDown() override {
    if (!server_) return;
    MainWindowTest::TearDown();
    unsetenv("QUENLOR_TICKET_HOST");
    unsetenv("QUENLOR_WEATHER_HOST");
  }

  void perform(const WalkStep& step) {
    switch (step.action) {
      case WalkStep::Action::kPick:
        pickItem(step.control, step.index);
        break;
      case WalkStep::Action::kType:
        typeInto(step.control, QString::fromStdString(step.text));
        break;
      case WalkStep::Action::kOpen:
        openDropDown(step.control);
        break;
      case WalkStep::Action::kPress:
        click(step.control);
        break;
    }
  }

  bool waitFor(const std::function<bool()>& done, int milliseconds) {
    return waitUntil(done, std::chrono::milliseconds(milliseconds));
  }
  void press(UnitId button) { click(button); }

  // The cells of the result list as the view shows them, in GBK.
  std::vector<std::vector<Text>> shownRows() const {
    const QAbstractItemModel* model = widgetAs<QAbstractItemView>(列表框)->model();
    std::vector<std::vector<Text>> rows;
    for (int row = 0; row < model->rowCount(); ++row) {
      std::vector<Text> cells;
      for (int column = 0; column < model->columnCount(); ++column)
        cells.push_back(GbkFromQString(model->index(row, column).data().toString()));
      rows.push_back(cells);
    }
    return rows;
  }

  WalkService service_;
  std::optional<RecordingServer> server_;
};

}  // namespace

#include "support/program_walk_cases.h"
