// A station box holding a character that GBK cannot carry (an emoji, a character of the
// supplementary planes, a lone surrogate) sends nothing: not the query, not the train list;
// the information line says why as soon as the character comes in. A "?" that the user typed
// is a character like any other and goes out. Alike on every GUI runtime.
//
// The cases are written once, here, and run by each runtime's own suite, which includes
// this header once after defining the fixture `StationCharactersCases`: a test fixture that
// loads the real main window before each case with the ticket service below answering, and
// has the hooks below as its members, driving the window with its system's real input.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/gui_runtime.h"
#include "platform/text.h"
#include "support/recording_server.h"
#include "support/ticket_reply_fixtures.h"
#include "window/controls.h"

namespace {

// ---- Hooks, members of the suite's StationCharactersCases:
//   void enter(UnitId box, const std::u16string& text);  the box emptied, then `text` put in
//                               as an input method delivers it
//   void clickQuery();          a real click on 查询按钮, handled when it returns
//   void openTrainList();       a real click on 车次组合框's arrow, handled when it returns
//   void closeTrainList();      its list closed again with Esc, if it opened
//   bool waitFor(const std::function<bool()>& done);  the events handled until `done`, at
//                               most a few seconds
//   RecordingServer& server();  the ticket service the window asks, answering as
//                               ExampleTicketService() does

constexpr char kStationTicketPath[] = "/TrainQuery/iframeLeftTicketByStation.jsp";
constexpr char kStationTrainListMethod[] = "method=queryststrainall";

TEST_F(StationCharactersCases, ACharacterWithoutAGbkFormIsRefusedAndNothingIsSent) {
  const Text refusal = "提示：站名中有无法查询的字符。"_gbk;
  const auto requestsWith = [this](const std::string& part) {
    std::size_t found = 0;
    for (const RecordedRequest& request : server().requests())
      if (request.raw.find(part) != std::string::npos) ++found;
    return found;
  };
  struct Case {
    const char* name;
    std::u16string departure, arrival;
    bool refused;
    const char* sentDeparture;  // the departure as the query's form carries it
  };
  const Case cases[] = {
      {"an emoji in the departure box", u"北京\U0001F684", u"上海", true, nullptr},
      {"a character of the supplementary planes in the arrival box", u"北京", u"\U00020000上海",
       true, nullptr},
      {"a lone surrogate", std::u16string(u"北京") + char16_t(0xD83D), u"上海", true, nullptr},
      {"a question mark typed by the user", u"北京?", u"上海", false, "%E5%8C%97%E4%BA%AC%3F"},
      {"plain names", u"北京", u"上海", false, "%E5%8C%97%E4%BA%AC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetControlCaption(kMainWindow, 信息标签, "(before)");
    enter(发站组合框, c.departure);
    enter(到站组合框, c.arrival);
    // Said as soon as the character comes in.
    EXPECT_EQ(ControlCaption(kMainWindow, 信息标签) == refusal, c.refused);

    const std::size_t queries = requestsWith(kStationTicketPath);
    const std::size_t trainLists = requestsWith(kStationTrainListMethod);
    SetControlCaption(kMainWindow, 信息标签, "(before)");
    clickQuery();
    if (c.refused) {
      EXPECT_EQ(ControlCaption(kMainWindow, 信息标签), refusal);
    } else {
      ASSERT_TRUE(waitFor([&] { return requestsWith(kStationTicketPath) == queries + 1; }));
      std::string body;
      for (const RecordedRequest& request : server().requests())
        if (request.raw.find(kStationTicketPath) != std::string::npos) body = request.body;
      EXPECT_NE(body.find(std::string("startStation_ticketLeft=") + c.sentDeparture + "&"),
                std::string::npos)
          << body;
      EXPECT_TRUE(waitFor([&] { return ControlCaption(kMainWindow, 信息标签) != "(before)"; }));
    }

    SetControlCaption(kMainWindow, 信息标签, "(before)");
    openTrainList();  // its drop-down event asks for the train list
    if (c.refused) {
      EXPECT_EQ(ControlCaption(kMainWindow, 信息标签), refusal);
    } else {
      EXPECT_TRUE(waitFor([&] { return requestsWith(kStationTrainListMethod) > trainLists; }));
    }
    closeTrainList();
    EXPECT_EQ(requestsWith(kStationTicketPath), queries + (c.refused ? 0 : 1));
    EXPECT_EQ(requestsWith(kStationTrainListMethod), trainLists + (c.refused ? 0 : 1));
  }
}

}  // namespace
