// The station-character cases of every runtime (support/station_characters_cases.h), driven
// with real clicks, keys and typed characters through the Win32 input queue.
#include <functional>
#include <string>

#include "platform/gui_runtime.h"
#include "platform/text.h"
#include "support/environment.h"
#include "support/recording_server.h"
#include "support/ticket_reply_fixtures.h"
#include "support/win32_program_window.h"
#include "window/controls.h"

namespace {

class StationCharactersCases : public ProgramWindowTest {
 protected:
  StationCharactersCases() : server_(ExampleTicketService()) {
    SetProcessVariable("QUENLOR_TICKET_HOST", server_.hostPort());
  }
  ~StationCharactersCases() override { SetProcessVariable("QUENLOR_TICKET_HOST", ""); }

  // Empties the box, then types `text` into it as an input method delivers it.
  void enter(UnitId box, const std::u16string& text) {
    SetComboEditText(kMainWindow, box, Text());
    RECT area;
    GetClientRect(handle(box), &area);
    Click(handle(box), 10, area.bottom / 2);
    TypeText(std::wstring(text.begin(), text.end()));
  }
  void clickQuery() {
    RECT area;
    GetClientRect(handle(查询按钮), &area);
    Click(handle(查询按钮), area.right / 2, area.bottom / 2);
  }
  // The train-number box's arrow: its drop-down event asks for the train list.
  void openTrainList() {
    RECT area;
    GetClientRect(handle(车次组合框), &area);
    Click(handle(车次组合框), area.right - 8, area.bottom / 2);
  }
  void closeTrainList() { PressKey(VK_ESCAPE); }
  bool waitFor(const std::function<bool()>& done) { return PumpUntil(done, 10000); }
  RecordingServer& server() { return server_; }

  RecordingServer server_;
};

}  // namespace

#include "support/station_characters_cases.h"
