// The walk of program_walk.h through the program's window under the Win32 runtime, with
// real mouse and key input, and the ticket replies of ticket_reply_fixtures.h in the
// result list: the same requests, byte for byte, and the same rows as the Linux build's
// window test (ui_program_walk_test.cpp) expects.
//
// WinINet sends what the program composes as libcurl does: the request line, Host, the
// agent, the stored cookies, then the program's header text. No difference is left under
// Wine's WinINet; the request flags leave out INTERNET_FLAG_NO_CACHE_WRITE, which would
// add "Cache-Control: no-cache" to every POST (a reply may be kept in WinINet's cache
// instead, which the requests never read: they are all INTERNET_FLAG_RELOAD).
#include <gtest/gtest.h>

#include "support/win32_input.h"

#include <commctrl.h>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/codepage.h"
#include "platform/gui_runtime.h"
#include "platform/local_clock.h"
#include "platform/text.h"
#include "platform/win32/gui/runtime_handles.h"
#include "support/program_walk.h"
#include "support/recording_server.h"
#include "support/ticket_reply_fixtures.h"
#include "window/controls.h"

namespace {

// The service listens on a loopback address of the test's own: the cookie it sets stays
// in the process's store, under that address only.
class ProgramWalkTest : public ::testing::TestWithParam<const char*> {
 protected:
  ProgramWalkTest() {
    if (CannotListenOn(GetParam()).empty())
      server_.emplace([this](const RecordedRequest& request) { return service_.Answer(request); },
                      GetParam());
  }

  void SetUp() override {
    if (!server_) GTEST_SKIP() << CannotListenOn(GetParam());
    _putenv_s("QUENLOR_TICKET_HOST", server_->hostPort().c_str());
    _putenv_s("QUENLOR_WEATHER_HOST", server_->hostPort().c_str());
    SetLocalDateSourceForTesting([] { return LocalDate{2010, 5, 17}; });
    SetBrowserNavigationRecorder([](const Text&) {});
    SetOpenAddressRecorder([](const Text&) {});
    ASSERT_TRUE(LoadMainWindow());
    BringToFront(RuntimeWindowHandle(kMainWindow));
  }
  void TearDown() override {
    if (!server_) return;
    RuntimeDestroyWindow(kMainWindow);
    PumpUntilDrained();
    SetBrowserNavigationRecorder(nullptr);
    SetOpenAddressRecorder(nullptr);
    SetLocalDateSourceForTesting(nullptr);
    _putenv_s("QUENLOR_TICKET_HOST", "");
    _putenv_s("QUENLOR_WEATHER_HOST", "");
  }

  HWND handle(UnitId id) { return RuntimeControlHandle(kMainWindow, id); }
  bool dropped(UnitId combo) { return SendMessageW(handle(combo), CB_GETDROPPEDSTATE, 0, 0); }
  // A click on the arrow of a combo box, which opens its list.
  void clickArrow(UnitId combo) {
    RECT box;
    GetClientRect(handle(combo), &box);
    Click(handle(combo), box.right - 8, box.bottom / 2);
  }

  void perform(const WalkStep& step) {
    HWND control = handle(step.control);
    RECT box;
    GetClientRect(control, &box);
    switch (step.action) {
      case WalkStep::Action::kPick: {
        if (!dropped(step.control)) clickArrow(step.control);
        ASSERT_TRUE(PumpUntil([&] { return dropped(step.control); })) << "the list did not open";
        COMBOBOXINFO info{};
        info.cbSize = sizeof(info);
        GetComboBoxInfo(control, &info);
        SendMessageW(info.hwndList, LB_SETTOPINDEX, step.index, 0);
        RECT item{};
        SendMessageW(info.hwndList, LB_GETITEMRECT, step.index, reinterpret_cast<LPARAM>(&item));
        Click(info.hwndList, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
        ASSERT_TRUE(PumpUntil([&] { return !dropped(step.control); })) << "the list stayed open";
        break;
      }
      case WalkStep::Action::kType: {
        Click(control, 10, box.bottom / 2);
        std::string keys = step.text;
        for (char& key : keys)
          key = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
        TypeKeys(keys);
        break;
      }
      case WalkStep::Action::kOpen:
        clickArrow(step.control);
        ASSERT_TRUE(PumpUntil([&] { return dropped(step.control); })) << "the list did not open";
        break;
      case WalkStep::Action::kPress:
        Click(control, box.right / 2, box.bottom / 2);
        break;
    }
  }

  bool waitFor(const std::function<bool()>& done, int milliseconds) {
    return PumpUntil(done, milliseconds);
  }
  void press(UnitId button) {
    RECT box;
    GetClientRect(handle(button), &box);
    Click(handle(button), box.right / 2, box.bottom / 2);
  }

  // The cells of the result list as the view draws them (the text it asks its parent
  // for), in GBK.
  std::vector<std::vector<Text>> shownRows() {
    HWND list = handle(列表框);
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    const int columns = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    std::vector<std::vector<Text>> rows;
    for (int row = 0; row < count; ++row) {
      std::vector<Text> cells;
      for (int column = 0; column < columns; ++column) {
        wchar_t text[256] = L"";
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = 256;
        const int units = static_cast<int>(
            SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)));
        const auto* wide = reinterpret_cast<const char16_t*>(text);
        Text cell(static_cast<std::size_t>(units) * 2, '\0');
        cell.resize(static_cast<std::size_t>(
            WideToCodePage(kCodePageAnsi, wide, units, cell.data(), units * 2)));
        cells.push_back(cell);
      }
      rows.push_back(cells);
    }
    return rows;
  }

  WalkService service_;
  std::optional<RecordingServer> server_;
};

}  // namespace

#include "support/program_walk_cases.h"
