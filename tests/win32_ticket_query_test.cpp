// A remaining-ticket query through the program's own window under the Win32 runtime,
// against the real sample service: the travel date picked from its lists, the stations
// typed as pinyin letters and picked from the suggestions, the query button clicked,
// all with real input; the list then holds the rows that the Linux window shows for
// the same query.
#include "support/win32_program_window.h"

#include <wininet.h>

#include <string>
#include <vector>

#include "platform/gui_runtime.h"
#include "platform/text.h"
#include "support/sample_rows.h"
#include "support/sample_service.h"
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

}  // namespace
