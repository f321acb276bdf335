// The page 多日余票 through the program's window under the Win32 runtime, with real input: the
// result list's 查看这几天 runs the days one after the other (the run's clock moves on a second
// at every reading), the list view shows the days' heads, cells and green backgrounds, 座别
// redraws it, and Enter, a double click and the menu open a cell in 余票查询.
#include "support/win32_program_window.h"

#include <commctrl.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "days/days_page.h"
#include "platform/gui_runtime.h"
#include "platform/text.h"
#include "support/recording_server.h"
#include "window/controls.h"

namespace {

const char kTicketPath[] = "/TrainQuery/iframeLeftTicketByStation.jsp";

std::string FieldOf(const std::string& body, const std::string& key) {
  const std::size_t at = body.find("&" + key + "=");
  const std::size_t from = at == std::string::npos ? body.find(key + "=") : at + 1;
  if (from == std::string::npos) return "?";
  const std::size_t value = from + key.size() + 1;
  return body.substr(value, body.find('&', value) - value);
}

class SeveralDaysTest : public ProgramWindowTest {
 protected:
  SeveralDaysTest()
      : service_([this](const RecordedRequest& request) { return answer(request); }) {}

  void SetUp() override {
    _putenv_s("QUENLOR_TICKET_HOST", service_.hostPort().c_str());
    SetDaysClockForTesting([this] { return now_ += 1000; });
    ProgramWindowTest::SetUp();
  }
  void TearDown() override {
    ProgramWindowTest::TearDown();
    SetDaysClockForTesting(nullptr);
    _putenv_s("QUENLOR_TICKET_HOST", "");
  }

  // 2月28日: T1 with 5 硬座 and K2 sold out; 3月1日: K2 alone, with 硬卧; no train after.
  std::string answer(const RecordedRequest& request) {
    if (request.requestLine.find(kTicketPath) == std::string::npos)
      return RecordingServer::Response(200, "");
    const std::string day = FieldOf(request.body, "nmonth3") + "-" + FieldOf(request.body, "nday3");
    const std::string train = FieldOf(request.body, "trainCode");
    {
      std::lock_guard<std::mutex> lock(mutex_);
      arrivals_.push_back(day + (train.empty() ? "" : " " + train));
    }
    std::vector<std::pair<std::string, std::string>> rows;  // train, 硬座 to 硬卧
    if (day == "02-28") rows = {{"T1", "5,--,0"}, {"K2", "0,--,0"}};
    if (day == "03-01") rows = {{"K2", "0,--,12"}};
    std::string page = "<div title=\"本次信息更新时间为12:00\"></div><script>\n";
    int id = 0;
    for (const auto& [code, counts] : rows) {
      if (!train.empty() && train != code) continue;
      page += "parent.mygrid.addRow(" + std::to_string(++id) + ",1," + code +
              "^x^0,北京^bj,上海^sh,08:00,20:00,12:00," + counts + ",--,--,--,--,--,x,2010" + day +
              ");\n";
    }
    return RecordingServer::Response(200, page + "</script>");
  }
  std::vector<std::string> arrivals() {
    std::lock_guard<std::mutex> lock(mutex_);
    return arrivals_;
  }

  void clickCentre(UnitId control) {
    RECT box;
    GetClientRect(handle(control), &box);
    Click(handle(control), box.right / 2, box.bottom / 2);
  }
  // The centre of a cell of a list view, in its client coordinates.
  POINT cellPoint(UnitId list, int row, int column) {
    RECT cell{};
    cell.top = column;
    cell.left = LVIR_BOUNDS;
    SendMessageW(handle(list), LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&cell));
    return {column == 0 ? cell.left + 20 : (cell.left + cell.right) / 2,
            (cell.top + cell.bottom) / 2};
  }
  std::vector<std::string> menuOn(UnitId list, int row, int column, int item) {
    const POINT at = cellPoint(list, row, column);
    Click(handle(list), at.x, at.y);
    return PickFromNextMenu([&] { Click(handle(list), at.x, at.y, /*right=*/true); }, item);
  }
  // The text the list view shows in a cell (it asks the runtime for it).
  std::string shownCell(UnitId list, int row, int column) {
    wchar_t text[256] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 256;
    SendMessageW(handle(list), LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return Utf8Of(text);
  }
  std::vector<std::string> shownHeads(UnitId list) {
    HWND header = reinterpret_cast<HWND>(SendMessageW(handle(list), LVM_GETHEADER, 0, 0));
    std::vector<std::string> heads;
    const int count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      wchar_t text[128] = {};
      HDITEMW item{};
      item.mask = HDI_TEXT;
      item.pszText = text;
      item.cchTextMax = 128;
      SendMessageW(header, HDM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
      heads.push_back(Utf8Of(text));
    }
    return heads;
  }
  bool runDone() {
    return PumpUntil([] { return !SeveralDaysRunning(); }, 10000);
  }
  // Runs the days of the answer shown through 查看这几天, the result list's fourth item.
  void viewTheseDays() {
    SetComboEditText(kMainWindow, 发站组合框, "北京"_gbk);
    SetComboEditText(kMainWindow, 到站组合框, "上海"_gbk);
    clickCentre(查询按钮);
    ASSERT_TRUE(PumpUntil([] { return ListViewRowCount(kMainWindow, 列表框) == 2; }));
    EXPECT_EQ(menuOn(列表框, 0, 1, 3), (std::vector<std::string>{"有票时提醒我", "复制\tCtrl+C",
                                                                 "全选\tCtrl+A", "查看这几天"}));
    EXPECT_EQ(TabbedPage(kMainWindow, 主选择夹), 5);
    ASSERT_TRUE(runDone());
  }

  std::mutex mutex_;
  std::vector<std::string> arrivals_;
  std::int64_t now_ = 0;
  RecordingServer service_;
};

TEST_F(SeveralDaysTest, TheRunFillsTheViewWithTheDaysHeadsCellsAndGreenCells) {
  ASSERT_NO_FATAL_FAILURE(viewTheseDays());
  // The window's day is 29 February 2012: the day box shows the 28th, which lies a year on.
  const std::vector<std::string> heads = shownHeads(多日列表框);
  ASSERT_EQ(heads.size(), 13u);
  EXPECT_EQ(std::vector<std::string>(heads.begin() + 5, heads.begin() + 9),
            (std::vector<std::string>{"历时", "2月28日 周四", "3月1日 周五", "3月2日 周六"}));
  const std::vector<std::string> asked = arrivals();
  ASSERT_GE(asked.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(asked.begin(), asked.begin() + 4),
            (std::vector<std::string>{"02-28", "02-28", "03-01", "03-02"}));
  EXPECT_EQ(SendMessageW(handle(多日列表框), LVM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_EQ(shownCell(多日列表框, 0, 6), "硬座 5");
  EXPECT_EQ(shownCell(多日列表框, 0, 7), "—");
  EXPECT_EQ(shownCell(多日列表框, 1, 6), "无票");
  EXPECT_EQ(shownCell(多日列表框, 1, 7), "硬卧 12");
  EXPECT_EQ(ControlCaption(kMainWindow, 多日进度标签), "7天中有票：2天"_gbk);

  // The green of a cell with tickets, drawn by the view, beside a cell without.
  RedrawWindow(handle(多日列表框), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  HDC dc = GetDC(handle(多日列表框));
  const POINT green = cellPoint(多日列表框, 0, 6), plain = cellPoint(多日列表框, 0, 7);
  const COLORREF withTickets = GetPixel(dc, green.x - 40, green.y);
  const COLORREF without = GetPixel(dc, plain.x - 40, plain.y);
  ReleaseDC(handle(多日列表框), dc);
  EXPECT_EQ(withTickets, RGB(198, 239, 206));
  EXPECT_EQ(without, RGB(255, 255, 255));

  // 座别 硬卧: the cells redrawn, nothing asked again.
  const std::size_t before = arrivals().size();
  pickItem(座别组合框, 3);
  EXPECT_EQ(shownCell(多日列表框, 0, 6), "0");
  EXPECT_EQ(shownCell(多日列表框, 1, 7), "12");
  EXPECT_EQ(ControlCaption(kMainWindow, 多日进度标签), "7天中有票：1天"_gbk);
  EXPECT_EQ(arrivals().size(), before);
}

TEST_F(SeveralDaysTest, EnterADoubleClickAndTheMenuOpenACellInTheQueryPage) {
  ASSERT_NO_FATAL_FAILURE(viewTheseDays());
  // The menu on K2's 3月1日 cell.
  EXPECT_EQ(menuOn(多日列表框, 1, 7, 0),
            (std::vector<std::string>{"在余票查询中打开", "有票时提醒我", "复制\tCtrl+C",
                                      "全选\tCtrl+A"}));
  ASSERT_TRUE(PumpUntil([&] { return arrivals().back() == "03-01 K2"; }));
  EXPECT_EQ(TabbedPage(kMainWindow, 主选择夹), 1);
  EXPECT_EQ(ComboSelection(kMainWindow, 月组合框), 2);

  // Enter on T1's row: its first day with tickets.
  SetTabbedPage(kMainWindow, 主选择夹, 5);
  const POINT first = cellPoint(多日列表框, 0, 0);
  Click(handle(多日列表框), first.x, first.y);
  PressKey(VK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return arrivals().back() == "02-28 T1"; }));

  // A double click on K2's 2月28日 cell.
  SetTabbedPage(kMainWindow, 主选择夹, 5);
  const POINT cell = cellPoint(多日列表框, 1, 6);
  Click(handle(多日列表框), cell.x, cell.y);
  Click(handle(多日列表框), cell.x, cell.y);
  ASSERT_TRUE(PumpUntil([&] { return arrivals().back() == "02-28 K2"; }));
}

}  // namespace
