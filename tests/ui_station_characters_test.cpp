// The station-character cases of every runtime (support/station_characters_cases.h), driven
// with Qt's real key events and the commit of an input method.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <string>

#include "platform/gui_runtime.h"
#include "support/main_window_fixture.h"
#include "support/recording_server.h"
#include "support/ticket_reply_fixtures.h"
#include "window/controls.h"

namespace {

class StationCharactersCases : public MainWindowTest {
 protected:
  StationCharactersCases() : server_(ExampleTicketService()) {}

  void SetUp() override {
    setenv("QUENLOR_TICKET_HOST", server_.hostPort().c_str(), 1);
    setenv("QUENLOR_WEATHER_HOST", server_.hostPort().c_str(), 1);
    MainWindowTest::SetUp();
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    unsetenv("QUENLOR_TICKET_HOST");
    unsetenv("QUENLOR_WEATHER_HOST");
  }

  // Empties the box with real keys, then commits `text` into it as an input method does.
  void enter(UnitId box, const std::u16string& text) {
    QLineEdit* edit = widgetAs<QComboBox>(box)->lineEdit();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
    QCoreApplication::sendEvent(edit, &commit);
  }
  void clickQuery() { click(查询按钮); }
  void openTrainList() { click(车次组合框); }
  void closeTrainList() {
    if (dropDownOpen(车次组合框)) key(Qt::Key_Escape);
  }
  bool waitFor(const std::function<bool()>& done) { return waitUntil(done); }
  RecordingServer& server() { return server_; }

  RecordingServer server_;
};

}  // namespace

#include "support/station_characters_cases.h"
