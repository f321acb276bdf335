// A remaining-ticket query through the program's own window under the Win32 runtime,
// against the real sample service: the travel date picked from its lists, the stations
// typed as pinyin letters and picked from the suggestions, the query button clicked,
// all with real input; the list then holds the rows that the Linux window shows for
// the same query.
#include "support/win32_program_window.h"

#include <commctrl.h>
#include <wininet.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui_runtime.h"
#include "platform/text.h"
#include "platform/worker_wait.h"
#include "support/recording_server.h"
#include "support/sample_rows.h"
#include "support/sample_service.h"
#include "support/ticket_reply_fixtures.h"
#include "window/controls.h"

namespace {

class TicketQueryWindowTest : public ProgramWindowTest {
 protected:
  TicketQueryWindowTest() { service.PointProgramHere(); }

  // Types `letters` into a station box, as a user does, and picks `station` (UTF-8)
  // from the suggestions that they fetch.
  void pickStation(UnitId box, const std::string& letters, const std::string& station) {
    RECT area;
    GetClientRect(handle(box), &area);
    Click(handle(box), 10, area.bottom / 2);
    TypeKeys(letters);
    ASSERT_TRUE(PumpUntil([&] { return ComboItemCount(kMainWindow, box) > 0; }, 10000))
        << "no suggestions for " << letters;
    const Text wanted = GbkFromUtf8(station);
    int index = -1;
    for (int i = 0; i < ComboItemCount(kMainWindow, box) && index < 0; ++i) {
      if (ComboItemText(kMainWindow, box, i) == wanted) index = i;
    }
    ASSERT_GE(index, 0) << station << " is not suggested for " << letters;
    pickItem(box, index);
    EXPECT_EQ(ComboEditText(kMainWindow, box), wanted);
  }

  SampleService service;
};

TEST_F(TicketQueryWindowTest, PickedDateAndStationsGiveTheServicesRows) {
  pickItem(月组合框, kSampleQueryMonth - 1);
  pickItem(日组合框, kSampleQueryDay - 1);
  ASSERT_EQ(ComboEditText(kMainWindow, 月组合框), std::to_string(kSampleQueryMonth));
  ASSERT_EQ(ComboEditText(kMainWindow, 日组合框), std::to_string(kSampleQueryDay));
  pickStation(发站组合框, "BJ", kSampleQueryDeparture);
  pickStation(到站组合框, "SH", kSampleQueryArrival);

  const Text marker = "(waiting)";
  SetControlCaption(kMainWindow, 信息标签, marker);
  RECT button;
  GetClientRect(handle(查询按钮), &button);
  Click(handle(查询按钮), button.right / 2, button.bottom / 2);
  ASSERT_TRUE(PumpUntil([&] { return ControlCaption(kMainWindow, 信息标签) != marker; }, 15000));

  const auto& expected = SampleQueryRows();
  // 17 May, picked on 29 February 2012, comes next in 2012.
  EXPECT_EQ(ControlCaption(kMainWindow, 信息标签),
            "日期：20120517；北京→上海列车过路车余票信息"_gbk + std::to_string(expected.size()) +
                "条："_gbk);
  ASSERT_EQ(ListViewRowCount(kMainWindow, 列表框), static_cast<int>(expected.size()));
  for (std::size_t row = 0; row < expected.size(); ++row) {
    for (std::size_t column = 0; column < expected[row].size(); ++column) {
      EXPECT_EQ(ListViewCell(kMainWindow, 列表框, static_cast<int>(row), static_cast<int>(column)),
                GbkFromUtf8(expected[row][column]))
          << "row " << row << " column " << column;
    }
  }
  const Text updateTime = ControlCaption(kMainWindow, 更新时间标签);
  EXPECT_TRUE(updateTime.size() == 5 && updateTime.substr(2) == ":00") << updateTime;
  ASSERT_FALSE(navigations.empty());
  EXPECT_EQ(navigations.back(),
            "http://" + service.hostPort() + "/weather/get.asp?city=%C9%CF%BA%A3");

  // Nothing of the replies (the suggestions, the tickets) is kept in the user's WinINet
  // cache: no entry of it names this test's service (the tests beside this one have
  // services of their own).
  const std::string ours = "http://" + service.hostPort() + "/";
  std::vector<std::string> kept;
  std::vector<char> buffer(64 * 1024);
  DWORD size = static_cast<DWORD>(buffer.size());
  auto* entry = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOA*>(buffer.data());
  // WinINet is loaded by name, as the program loads it.
  HMODULE wininet = LoadLibraryA("wininet.dll");
  ASSERT_NE(wininet, nullptr);
  const auto findFirst = reinterpret_cast<decltype(&FindFirstUrlCacheEntryA)>(
      reinterpret_cast<void*>(GetProcAddress(wininet, "FindFirstUrlCacheEntryA")));
  const auto findNext = reinterpret_cast<decltype(&FindNextUrlCacheEntryA)>(
      reinterpret_cast<void*>(GetProcAddress(wininet, "FindNextUrlCacheEntryA")));
  const auto findClose = reinterpret_cast<decltype(&FindCloseUrlCache)>(
      reinterpret_cast<void*>(GetProcAddress(wininet, "FindCloseUrlCache")));
  ASSERT_TRUE(findFirst != nullptr && findNext != nullptr && findClose != nullptr);
  HANDLE search = findFirst(nullptr, entry, &size);
  while (search != nullptr) {
    if (entry->lpszSourceUrlName != nullptr &&
        std::string(entry->lpszSourceUrlName).rfind(ours, 0) == 0)
      kept.push_back(entry->lpszSourceUrlName);
    size = static_cast<DWORD>(buffer.size());
    if (!findNext(search, entry, &size)) break;
  }
  if (search != nullptr) findClose(search);
  EXPECT_TRUE(kept.empty()) << kept.size() << " replies in the cache, the first " << kept.front();
}

// A service whose ticket answer can be held back while the test looks at the waiting window.
class CancelQueryTest : public ProgramWindowTest {
 protected:
  CancelQueryTest()
      : service_([this](const RecordedRequest&) {
          if (hold_) {
            arrived_ = true;
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!released_ && std::chrono::steady_clock::now() < giveUp)
              std::this_thread::sleep_for(std::chrono::milliseconds(2));
            answered_ = true;
          }
          return RecordingServer::Response(200, ExampleTicketReply().reply);
        }) {}
  void SetUp() override {
    _putenv_s("QUENLOR_TICKET_HOST", service_.hostPort().c_str());
    ProgramWindowTest::SetUp();
  }
  void TearDown() override {
    released_ = true;
    ProgramWindowTest::TearDown();
    _putenv_s("QUENLOR_TICKET_HOST", "");
  }

  void clickCentre(UnitId control) {
    RECT box;
    GetClientRect(handle(control), &box);
    Click(handle(control), box.right / 2, box.bottom / 2);
  }
  POINT firstRowPoint() {
    RECT item{};
    item.left = LVIR_BOUNDS;
    SendMessageW(handle(列表框), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
    return {item.left + 30, (item.top + item.bottom) / 2};
  }
  std::vector<std::string> menuOnFirstRow(int item) {
    const POINT at = firstRowPoint();
    return PickFromNextMenu([&] { Click(handle(列表框), at.x, at.y, /*right=*/true); }, item);
  }

  RecordingServer service_;
  std::atomic<bool> hold_{false}, arrived_{false}, released_{false}, answered_{false};
};

// What runs inside the held query's wait, from a timer of the thread, once the request has
// reached the service; the timer's ticks before that return at once, so that the click
// that sends the query is not dispatched inside one of them.
std::function<bool()> waitReached;
std::function<void()> duringWait;
void CALLBACK RunDuringWait(HWND, UINT, UINT_PTR timer, DWORD) {
  if (!duringWait || !waitReached()) return;
  KillTimer(nullptr, timer);
  std::function<void()> run = std::move(duringWait);
  duringWait = nullptr;
  run();
}

// The line while the query waits; Escape (in a station box, in the result list) and the
// result list's 取消查询, there only while a query waits, end the wait before the answer.
TEST_F(CancelQueryTest, AWaitingQuerySaysSoAndEscapeOrTheMenuCancelsIt) {
  struct Case {
    const char* name;
    std::function<void()> cancel;
  };
  std::vector<std::string> menuDuringWait;
  const Case cases[] = {
      {"Escape in a station box",
       [&] {
         SetFocus(handle(到站组合框));
         QueueKey(VK_ESCAPE);
       }},
      {"Escape in the result list",
       [&] {
         SetFocus(handle(列表框));
         QueueKey(VK_ESCAPE);
       }},
      {"the menu item", [&] { menuDuringWait = menuOnFirstRow(4); }},
  };
  SetComboEditText(kMainWindow, 发站组合框, "北京"_gbk);
  SetComboEditText(kMainWindow, 到站组合框, "上海"_gbk);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hold_ = false;
    clickCentre(查询按钮);
    ASSERT_TRUE(PumpUntil([] { return ListViewRowCount(kMainWindow, 列表框) > 0; }, 10000));
    EXPECT_EQ(menuOnFirstRow(99), (std::vector<std::string>{"有票时提醒我", "复制\tCtrl+C",
                                                            "全选\tCtrl+A", "查看这几天"}));

    arrived_ = released_ = answered_ = false;
    hold_ = true;
    Text lineDuringWait;
    waitReached = [&] { return arrived_.load(); };
    duringWait = [&] {
      lineDuringWait = ControlCaption(kMainWindow, 信息标签);
      c.cancel();
    };
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, RunDuringWait);
    const std::size_t navigationsBefore = navigations.size();
    testing::internal::CaptureStderr();
    clickCentre(学生按钮);
    const bool cancelled =
        PumpUntil([] { return ControlCaption(kMainWindow, 信息标签) == "已取消查询。"_gbk; }, 3000);
    const std::string log = testing::internal::GetCapturedStderr();
    KillTimer(nullptr, timer);
    duringWait = nullptr;
    ASSERT_TRUE(cancelled) << ControlCaption(kMainWindow, 信息标签);
    EXPECT_FALSE(answered_) << "the wait lasted until the answer";
    released_ = true;
    EXPECT_EQ(lineDuringWait, "正在查询北京→上海的余票…"_gbk);
    EXPECT_EQ(LabelTextColour(kMainWindow, 信息标签).green, 128);
    EXPECT_EQ(ControlCaption(kMainWindow, 更新时间标签), "--:--");
    EXPECT_EQ(ListViewRowCount(kMainWindow, 列表框), 0);
    EXPECT_EQ(navigations.size(), navigationsBefore);
    EXPECT_NE(log.find(" failed: cancelled\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("in time"), std::string::npos) << log;
    // The abandoned answer, let go now, reaches nothing.
    ASSERT_TRUE(PumpUntil([&] { return answered_.load(); }, 3000));
    // Its worker has ended and what it left for the window has been handled.
    ASSERT_TRUE(PumpUntil([] { return LiveWorkerThreads() == 0; }));
    PumpUntilDrained();
    EXPECT_EQ(ListViewRowCount(kMainWindow, 列表框), 0);
  }
  EXPECT_EQ(menuDuringWait, (std::vector<std::string>{"有票时提醒我", "复制\tCtrl+C",
                                                      "全选\tCtrl+A", "查看这几天", "取消查询"}));
}

// A service that names two trains for every pair and answers every ticket query.
class TrainPickTest : public ProgramWindowTest {
 protected:
  TrainPickTest()
      : service_([](const RecordedRequest& request) {
          if (request.requestLine.find("autocomplete.do") != std::string::npos)
            return RecordingServer::Response(
                200, "<complete><option>T1</option><option>K2</option></complete>");
          return RecordingServer::Response(200, ExampleTicketReply().reply);
        }) {}
  void SetUp() override {
    _putenv_s("QUENLOR_TICKET_HOST", service_.hostPort().c_str());
    ProgramWindowTest::SetUp();
  }
  void TearDown() override {
    ProgramWindowTest::TearDown();
    _putenv_s("QUENLOR_TICKET_HOST", "");
  }

  // The train that a click on 查询 asks for ("?" when no query came).
  std::string queriedTrain() {
    const std::size_t before = service_.requests().size();
    RECT box;
    GetClientRect(handle(查询按钮), &box);
    Click(handle(查询按钮), box.right / 2, box.bottom / 2);
    if (!PumpUntil([&] { return service_.requests().size() > before; }, 10000)) return "?";
    PumpUntilDrained();
    const std::string body = service_.requests().back().body;
    const std::size_t at = body.find("&trainCode=");
    if (at == std::string::npos) return "?";
    return body.substr(at + 11, body.find('&', at + 11) - at - 11);
  }
  void setStations() {
    SetComboEditText(kMainWindow, 发站组合框, "北京"_gbk);
    SetComboEditText(kMainWindow, 到站组合框, "上海"_gbk);
  }
  // Puts the keyboard into a station box's field, its caret at the end.
  void typeAtTheEnd(UnitId box, const std::wstring& text) {
    RECT area;
    GetClientRect(handle(box), &area);
    Click(handle(box), 10, area.bottom / 2);
    PressKey(VK_END);
    TypeText(text);
  }

  RecordingServer service_;
};

// A pick is taken back by 全部车次, by Delete or Backspace in the box, and by a change of
// either station; the query then asks for every train.
TEST_F(TrainPickTest, ThePickIsClearedByAllTrainsTheKeysAndAStationChange) {
  struct Case {
    const char* name;
    std::function<void()> clear;
  };
  const Case cases[] = {
      {"全部车次", [&] { pickItem(车次组合框, 0); }},
      {"Delete",
       [&] {
         SetFocus(handle(车次组合框));
         PressKey(VK_DELETE);
       }},
      {"Backspace",
       [&] {
         SetFocus(handle(车次组合框));
         PressKey(VK_BACK);
       }},
      {"the departure typed", [&] { typeAtTheEnd(发站组合框, L"西"); }},
      {"the arrival typed", [&] { typeAtTheEnd(到站组合框, L"虹桥"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setStations();
    pickItem(车次组合框, 2);
    ASSERT_EQ(ComboSelection(kMainWindow, 车次组合框), 2);
    ASSERT_EQ(queriedTrain(), "K2");
    c.clear();
    EXPECT_EQ(ComboSelection(kMainWindow, 车次组合框), -1);
    setStations();
    EXPECT_EQ(queriedTrain(), "");
  }
  // Backspace in a station box still edits its text.
  setStations();
  typeAtTheEnd(到站组合框, L"");
  PressKey(VK_BACK);
  EXPECT_EQ(ComboEditText(kMainWindow, 到站组合框), "上"_gbk);
}

// Escape in the open list leaves the pick as it was before the opening, whatever the
// highlight went over, and never sets one.
TEST_F(TrainPickTest, EscapeInTheOpenListLeavesThePickAsItWas) {
  setStations();
  for (const int before : {-1, 2}) {
    SCOPED_TRACE(before);
    if (before >= 0) {
      pickItem(车次组合框, before);
    } else {
      SetFocus(handle(车次组合框));
      PressKey(VK_DELETE);
    }
    ASSERT_EQ(ComboSelection(kMainWindow, 车次组合框), before);
    SetFocus(handle(车次组合框));
    PressKey(VK_F4);
    ASSERT_TRUE(
        PumpUntil([&] { return SendMessageW(handle(车次组合框), CB_GETDROPPEDSTATE, 0, 0); }));
    PressKey(VK_DOWN);
    PressKey(VK_UP);
    PressKey(VK_UP);
    PressKey(VK_ESCAPE);
    ASSERT_TRUE(
        PumpUntil([&] { return !SendMessageW(handle(车次组合框), CB_GETDROPPEDSTATE, 0, 0); }));
    EXPECT_EQ(ComboSelection(kMainWindow, 车次组合框), before);
  }
}

}  // namespace
