// A station box of the Win32 window holding a character that GBK cannot carry (an emoji,
// a character of the supplementary planes) sends nothing, neither the query nor the train
// list, and the information line says why; a "?" that the user typed goes out.
#include "support/win32_program_window.h"

#include <string>
#include <vector>

#include "platform/gui_runtime.h"
#include "platform/text.h"
#include "support/environment.h"
#include "support/recording_server.h"
#include "support/ticket_reply_fixtures.h"
#include "window/controls.h"

namespace {

const char kTicketPath[] = "/TrainQuery/iframeLeftTicketByStation.jsp";
const char kTrainListMethod[] = "method=queryststrainall";

class StationCharactersTest : public ProgramWindowTest {
 protected:
  StationCharactersTest()
      : server_([](const RecordedRequest& request) {
          if (request.requestLine.find(kTicketPath) != std::string::npos)
            return RecordingServer::Response(200, ExampleTicketReply().reply);
          return RecordingServer::Response(200, "<complete></complete>");
        }) {
    SetProcessVariable("QUENLOR_TICKET_HOST", server_.hostPort());
  }
  ~StationCharactersTest() override { SetProcessVariable("QUENLOR_TICKET_HOST", ""); }

  // Empties the box, then types `text` into it as an input method delivers it.
  void enter(UnitId box, const std::wstring& text) {
    SetComboEditText(kMainWindow, box, Text());
    RECT area;
    GetClientRect(handle(box), &area);
    Click(handle(box), 10, area.bottom / 2);
    TypeText(text);
  }

  void clickCentre(UnitId control) {
    RECT area;
    GetClientRect(handle(control), &area);
    Click(handle(control), area.right / 2, area.bottom / 2);
  }

  std::size_t requestsWith(const std::string& part) const {
    std::size_t found = 0;
    for (const RecordedRequest& request : server_.requests())
      if (request.raw.find(part) != std::string::npos) ++found;
    return found;
  }

  RecordingServer server_;
};

TEST_F(StationCharactersTest, ACharacterWithoutAGbkFormIsRefusedAndNothingIsSent) {
  const Text refusal = "提示：站名中有无法查询的字符。"_gbk;
  struct Case {
    const char* name;
    std::wstring departure, arrival;
    bool refused;
  };
  const Case cases[] = {
      {"an emoji in the departure box", L"\u5317\u4eac\U0001F684", L"\u4e0a\u6d77", true},
      {"a character of the supplementary planes in the arrival box", L"\u5317\u4eac",
       L"\U00020000\u4e0a\u6d77", true},
      {"a question mark typed by the user", L"\u5317\u4eac?", L"\u4e0a\u6d77", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetControlCaption(kMainWindow, 信息标签, "(before)");
    enter(发站组合框, c.departure);
    enter(到站组合框, c.arrival);
    EXPECT_EQ(ControlCaption(kMainWindow, 信息标签) == refusal, c.refused);

    const std::size_t queries = requestsWith(kTicketPath);
    const std::size_t trainLists = requestsWith(kTrainListMethod);
    SetControlCaption(kMainWindow, 信息标签, "(before)");
    clickCentre(查询按钮);
    if (c.refused) {
      PumpFor(200);
      EXPECT_EQ(ControlCaption(kMainWindow, 信息标签), refusal);
    } else {
      EXPECT_TRUE(PumpUntil([&] { return requestsWith(kTicketPath) == queries + 1; }, 10000));
      EXPECT_TRUE(
          PumpUntil([&] { return ControlCaption(kMainWindow, 信息标签) != "(before)"; }, 10000));
    }

    // The train-number box's arrow: its drop-down event asks for the train list.
    SetControlCaption(kMainWindow, 信息标签, "(before)");
    RECT area;
    GetClientRect(handle(车次组合框), &area);
    Click(handle(车次组合框), area.right - 8, area.bottom / 2);
    if (c.refused) {
      PumpFor(200);
      EXPECT_EQ(ControlCaption(kMainWindow, 信息标签), refusal);
    } else {
      EXPECT_TRUE(PumpUntil([&] { return requestsWith(kTrainListMethod) > trainLists; }, 10000));
    }
    PressKey(VK_ESCAPE);
    EXPECT_EQ(requestsWith(kTicketPath), queries + (c.refused ? 0 : 1));
    EXPECT_EQ(requestsWith(kTrainListMethod), trainLists + (c.refused ? 0 : 1));
  }
}

}  // namespace
