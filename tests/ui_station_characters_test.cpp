// A station box holding a character that GBK cannot carry (an emoji, a character of the
// supplementary planes) sends nothing: not the query, not the train list, not a suggestion
// request; the information line says why as soon as the character comes in. A "?" that the
// user typed is a character like any other and goes out.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <chrono>
#include <string>
#include <vector>

#include "platform/gui_runtime.h"
#include "support/main_window_fixture.h"
#include "support/recording_server.h"
#include "support/ticket_reply_fixtures.h"
#include "window/controls.h"

namespace {

const char kTicketPath[] = "/TrainQuery/iframeLeftTicketByStation.jsp";
const char kTrainListMethod[] = "method=queryststrainall";

class StationCharactersTest : public MainWindowTest {
 protected:
  StationCharactersTest()
      : server_([](const RecordedRequest& request) {
          if (request.requestLine.find(kTicketPath) != std::string::npos)
            return RecordingServer::Response(200, ExampleTicketReply().reply);
          return RecordingServer::Response(200, "<complete></complete>");
        }) {}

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
  void enter(UnitId box, const QString& text) {
    QLineEdit* edit = widgetAs<QComboBox>(box)->lineEdit();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(edit, &commit);
  }

  std::vector<RecordedRequest> requestsWith(const std::string& part) const {
    std::vector<RecordedRequest> found;
    for (const RecordedRequest& request : server_.requests()) {
      if (request.raw.find(part) != std::string::npos) found.push_back(request);
    }
    return found;
  }

  RecordingServer server_;
};

TEST_F(StationCharactersTest, ACharacterWithoutAGbkFormIsRefusedAndNothingIsSent) {
  const Text refusal = "提示：站名中有无法查询的字符。"_gbk;
  struct Case {
    const char* name;
    QString departure, arrival;
    bool refused;
    const char* sentDeparture;  // the departure as the query's form carries it
  };
  const Case cases[] = {
      {"an emoji in the departure box", QStringLiteral("北京") + QString::fromUcs4(U"\U0001F684"),
       QStringLiteral("上海"), true, nullptr},
      {"a character of the supplementary planes in the arrival box", QStringLiteral("北京"),
       QString::fromUcs4(U"\U00020000") + QStringLiteral("上海"), true, nullptr},
      {"a lone surrogate", QStringLiteral("北京") + QChar(0xD83D), QStringLiteral("上海"), true,
       nullptr},
      {"a question mark typed by the user", QStringLiteral("北京?"), QStringLiteral("上海"), false,
       "%E5%8C%97%E4%BA%AC%3F"},
      {"plain names", QStringLiteral("北京"), QStringLiteral("上海"), false, "%E5%8C%97%E4%BA%AC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetControlCaption(kMainWindow, 信息标签, "(before)");
    enter(发站组合框, c.departure);
    enter(到站组合框, c.arrival);
    // Said as soon as the character comes in.
    EXPECT_EQ(ControlCaption(kMainWindow, 信息标签) == refusal, c.refused);

    const std::size_t queries = requestsWith(kTicketPath).size();
    const std::size_t trainLists = requestsWith(kTrainListMethod).size();
    SetControlCaption(kMainWindow, 信息标签, "(before)");
    click(查询按钮);
    if (c.refused) {
      EXPECT_EQ(ControlCaption(kMainWindow, 信息标签), refusal);
    } else {
      ASSERT_TRUE(waitUntil([&] { return requestsWith(kTicketPath).size() == queries + 1; }));
      const std::string body = requestsWith(kTicketPath).back().body;
      EXPECT_NE(body.find(std::string("startStation_ticketLeft=") + c.sentDeparture + "&"),
                std::string::npos)
          << body;
      EXPECT_TRUE(waitUntil([&] { return ControlCaption(kMainWindow, 信息标签) != "(before)"; }));
    }

    SetControlCaption(kMainWindow, 信息标签, "(before)");
    click(车次组合框);  // its drop-down event asks for the train list
    if (c.refused) {
      EXPECT_EQ(ControlCaption(kMainWindow, 信息标签), refusal);
    } else {
      EXPECT_TRUE(waitUntil([&] { return requestsWith(kTrainListMethod).size() > trainLists; }));
    }
    if (dropDownOpen(车次组合框)) key(Qt::Key_Escape);
    EXPECT_EQ(requestsWith(kTicketPath).size(), queries + (c.refused ? 0 : 1));
    EXPECT_EQ(requestsWith(kTrainListMethod).size(), trainLists + (c.refused ? 0 : 1));
  }
}

}  // namespace
