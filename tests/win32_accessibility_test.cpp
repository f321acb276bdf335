// The window as a screen reader meets it through MSAA under the Win32 runtime: every
// control's accessible object by its name and description (the boxes, the result table and
// the browser by the captions before them, the labels by their present caption as static
// text, the tab strip by its page), and every write of the information line and every
// watch's news announced once, through the window's alert object and UI Automation's
// notification (the latter through its seam: Wine has no reader to hear it).
#include <gtest/gtest.h>

#include "support/win32_program_window.h"
// After windows.h.
#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui_runtime.h"
#include "platform/notification.h"
#include "platform/text.h"
#include "platform/win32/gui/gbk_wide.h"
#include "platform/win32/gui/runtime_handles.h"
#include "window/controls.h"

namespace {

std::string Utf8(const std::wstring& wide) {
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length > 0 ? length - 1 : 0), '\0');
  if (length > 1) {
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, text.data(), length, nullptr, nullptr);
  }
  return text;
}

// What a screen reader reads of the control's own accessible object.
struct Read {
  bool found = false;
  std::wstring name;
  long role = 0;
  long state = 0;
};

VARIANT ChildId(long id) {
  VARIANT child;
  VariantInit(&child);
  child.vt = VT_I4;
  child.lVal = id;
  return child;
}

// The name, role and state of `child` of `accessible` (CHILDID_SELF: the object itself).
Read ReadOf(IAccessible* accessible, long child) {
  Read read;
  if (accessible == nullptr) return read;
  read.found = true;
  BSTR name = nullptr;
  if (accessible->get_accName(ChildId(child), &name) == S_OK && name != nullptr) {
    read.name.assign(name, SysStringLen(name));
    SysFreeString(name);
  }
  VARIANT role;
  VariantInit(&role);
  if (SUCCEEDED(accessible->get_accRole(ChildId(child), &role)) && role.vt == VT_I4) {
    read.role = role.lVal;
  }
  VARIANT state;
  VariantInit(&state);
  if (SUCCEEDED(accessible->get_accState(ChildId(child), &state)) && state.vt == VT_I4) {
    read.state = state.lVal;
  }
  return read;
}

// The accessible object of a window, as a screen reader asks for it; the caller releases
// it.
IAccessible* ObjectOf(HWND hwnd) {
  IAccessible* accessible = nullptr;
  if (FAILED(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT),
                                        __uuidof(IAccessible),
                                        reinterpret_cast<void**>(&accessible)))) {
    return nullptr;
  }
  return accessible;
}

Read ReadAccessible(HWND hwnd) {
  IAccessible* accessible = ObjectOf(hwnd);
  const Read read = ReadOf(accessible, CHILDID_SELF);
  if (accessible != nullptr) accessible->Release();
  return read;
}

// The child object `id` of `parent`; the caller releases it.
IAccessible* ChildObject(IAccessible* parent, long id) {
  IDispatch* dispatch = nullptr;
  if (parent->get_accChild(ChildId(id), &dispatch) != S_OK || dispatch == nullptr) return nullptr;
  IAccessible* child = nullptr;
  dispatch->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&child));
  dispatch->Release();
  return child;
}

long ChildCount(IAccessible* accessible) {
  long count = -1;
  accessible->get_accChildCount(&count);
  return count;
}

// The alerts and name changes raised in this process while a test runs, by window; the
// notifications handed to UI Automation.
std::vector<HWND> alerts, renamed;
void CALLBACK OnEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD,
                      DWORD) {
  if (object != OBJID_CLIENT || child != CHILDID_SELF) return;
  if (event == EVENT_SYSTEM_ALERT) alerts.push_back(hwnd);
  if (event == EVENT_OBJECT_NAMECHANGE) renamed.push_back(hwnd);
}
struct Notification {
  HWND window;
  std::string text;
  int kind, processing;
};
std::vector<Notification> notifications;
void RecordNotification(HWND window, const wchar_t* text, int kind, int processing) {
  notifications.push_back({window, Utf8(text), kind, processing});
}

class AccessibleWindowTest : public ProgramWindowTest {
 protected:
  void SetUp() override {
    ProgramWindowTest::SetUp();
    alerts.clear();
    renamed.clear();
    notifications.clear();
    SetReaderNotificationForTesting(RecordNotification);
    alertHook_ = SetWinEventHook(EVENT_SYSTEM_ALERT, EVENT_SYSTEM_ALERT, nullptr, OnEvent,
                                 GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    nameHook_ = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr, OnEvent,
                                GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  }
  void TearDown() override {
    if (alertHook_ != nullptr) UnhookWinEvent(alertHook_);
    if (nameHook_ != nullptr) UnhookWinEvent(nameHook_);
    SetReaderNotificationForTesting(nullptr);
    ProgramWindowTest::TearDown();
  }
  std::string nameOf(UnitId control) { return Utf8(ReadAccessible(handle(control)).name); }
  std::string descriptionOf(IAccessible* accessible, long child) {
    BSTR text = nullptr;
    std::string description;
    if (accessible->get_accDescription(ChildId(child), &text) == S_OK && text != nullptr) {
      description = Utf8(std::wstring(text, SysStringLen(text)));
      SysFreeString(text);
    }
    return description;
  }
  // Expects `count` announcements so far, the last of `text`: the alert object named by it
  // raised its alert, and the window handed it to UI Automation.
  void expectAnnounced(std::size_t count, const std::string& text) {
    const HWND notice = RuntimeNoticeHandle(kMainWindow);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(GetParent(notice), window);
    const Read read = ReadAccessible(notice);
    EXPECT_EQ(read.role, ROLE_SYSTEM_ALERT);
    EXPECT_EQ(Utf8(read.name), text);
    EXPECT_EQ(alerts, std::vector<HWND>(count, notice));
    ASSERT_EQ(notifications.size(), count);
    EXPECT_EQ(notifications.back().window, window);
    EXPECT_EQ(notifications.back().text, text);
    EXPECT_EQ(notifications.back().kind, 4);        // NotificationKind_Other
    EXPECT_EQ(notifications.back().processing, 0);  // NotificationProcessing_ImportantAll
  }

  HWINEVENTHOOK alertHook_ = nullptr, nameHook_ = nullptr;
};

TEST_F(AccessibleWindowTest, EveryControlGoesByTheNameAListenerNeeds) {
  struct Case {
    UnitId control;
    const char* name;  // UTF-8
    bool staticText;   // a drawn label: static text, read-only
  };
  const Case cases[] = {
      {月组合框, "月", false},
      {日组合框, "日", false},
      {发站组合框, "发站", false},
      {到站组合框, "到站", false},
      {车次组合框, "车次", false},
      {列表框, "余票列表", false},
      {浏览器, "天气", false},
      {查询按钮, "查询", false},
      {学生按钮, "学生团体查询", false},
      {全部选择框, "全部", false},
      {始终单选框, "始发终到", false},
      {提醒列表框, "有票提醒列表", false},
      {编辑框1, "免责声明", false},
      {取消提醒按钮, "取消提醒", false},
      {全部取消按钮, "全部取消", false},
      {透明标签3, "※以下信息默认按列车发时排序。", true},
      {透明标签5, "※查询日期根据各地车站可提前买票时间做选择。", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Read read = ReadAccessible(handle(c.control));
    ASSERT_TRUE(read.found);
    EXPECT_EQ(Utf8(read.name), c.name);
    if (c.staticText) {
      EXPECT_EQ(read.role, ROLE_SYSTEM_STATICTEXT);
      EXPECT_NE(read.state & STATE_SYSTEM_READONLY, 0);
      EXPECT_EQ(read.state & STATE_SYSTEM_FOCUSABLE, 0);
    } else {
      EXPECT_NE(read.role, ROLE_SYSTEM_STATICTEXT);
    }
  }
  // The labels the program writes are static text too, by their present caption.
  for (UnitId label : {透明标签1, 更新时间标签, 信息标签}) {
    EXPECT_EQ(ReadAccessible(handle(label)).role, ROLE_SYSTEM_STATICTEXT);
  }
  const std::string legend = nameOf(透明标签1);
  EXPECT_EQ(legend.rfind("日期：", 0), 0u) << legend;
  EXPECT_NE(legend.find("日\n\n发站："), std::string::npos) << legend;
  SetControlCaption(kMainWindow, 更新时间标签, "08:15");
  EXPECT_EQ(nameOf(更新时间标签), "08:15");
  // The check box and the radio button say whether they are checked.
  EXPECT_NE(ReadAccessible(handle(全部选择框)).state & STATE_SYSTEM_CHECKED, 0);
  EXPECT_EQ(ReadAccessible(handle(始终单选框)).state & STATE_SYSTEM_CHECKED, 0);
}

TEST_F(AccessibleWindowTest, APromptIsAnnouncedOnceEachTimeAndTheLabelFollowsIt) {
  EXPECT_EQ(RuntimeNoticeHandle(kMainWindow), nullptr);
  const std::string before = nameOf(更新时间标签);
  Click(handle(查询按钮), 20, 10);
  PumpUntil([&] { return !alerts.empty(); });
  EXPECT_EQ(nameOf(信息标签), "提示：请输入发站名称！");
  EXPECT_EQ(nameOf(更新时间标签), before);  // the query ended before the request
  expectAnnounced(1, "提示：请输入发站名称！");
  const HWND focused = GetFocus();
  // The same prompt again is announced again; the focus stays where it is.
  Click(handle(查询按钮), 20, 10);
  PumpFor(200);
  expectAnnounced(2, "提示：请输入发站名称！");
  EXPECT_EQ(GetFocus(), focused);
  // A label the program rewrites without announcing it.
  SetControlCaption(kMainWindow, 更新时间标签, "12:34");
  PumpUntilDrained();
  EXPECT_EQ(nameOf(更新时间标签), "12:34");
  EXPECT_EQ(alerts.size(), 2u);
  EXPECT_EQ(notifications.size(), 2u);
  // A watch's news is announced too.
  NotifyUser(kMainWindow, "有票：T1 北京→上海 5月17日"_gbk, "硬卧 2"_gbk, "quenlor"_gbk);
  PumpFor(100);
  expectAnnounced(3, "有票：T1 北京→上海 5月17日 硬卧 2");
}

TEST_F(AccessibleWindowTest, TheStripGoesByItsPageAndTheBoxesAndHeadersByTheirTips) {
  IAccessible* tabs = ObjectOf(handle(主选择夹));
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(Utf8(ReadOf(tabs, CHILDID_SELF).name), "余票查询");
  SetTabbedPage(kMainWindow, 主选择夹, 3);
  PumpFor(100);
  EXPECT_EQ(Utf8(ReadOf(tabs, CHILDID_SELF).name), "关于");
  EXPECT_EQ(std::count(renamed.begin(), renamed.end(), handle(主选择夹)), 1);
  tabs->Release();

  for (UnitId box : {月组合框, 日组合框, 发站组合框, 到站组合框}) {
    IAccessible* accessible = ObjectOf(handle(box));
    ASSERT_NE(accessible, nullptr);
    const std::string tip = Utf8(WideFromGbk(ControlToolTip(kMainWindow, box)));
    EXPECT_FALSE(tip.empty());
    EXPECT_EQ(descriptionOf(accessible, CHILDID_SELF), tip);
    accessible->Release();
  }
  IAccessible* table = ObjectOf(handle(列表框));
  ASSERT_NE(table, nullptr);
  IAccessible* header = ChildObject(table, 1);
  ASSERT_NE(header, nullptr);
  const std::pair<long, const char*> cases[] = {
      {1, "序号"}, {2, ""}, {5, "发车时间"}, {8, "硬座余票"}, {15, "无座余票"}};
  for (const auto& [column, description] : cases) {
    SCOPED_TRACE(column);
    EXPECT_EQ(descriptionOf(header, column), description);
  }
  header->Release();
  table->Release();

  // The hidden home-page link is none of the page's children.
  IAccessible* page = ObjectOf(RuntimeTabPageHandle(kMainWindow, 主选择夹, 1));
  ASSERT_NE(page, nullptr);
  for (long child = 1; child <= ChildCount(page); ++child) {
    IAccessible* control = ChildObject(page, child);
    ASSERT_NE(control, nullptr);
    HWND hwnd = nullptr;
    EXPECT_EQ(WindowFromAccessibleObject(control, &hwnd), S_OK);
    control->Release();
    EXPECT_NE(hwnd, handle(超级链接框1));
  }
  page->Release();
}

TEST_F(AccessibleWindowTest, TheResultListIsATableOfRowsAndCellsWithItsSelectedRow) {
  // Two rows of the fifteen columns.
  std::vector<Text> cells;
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 15; ++column) {
      cells.push_back("r" + std::to_string(row) + "c" + std::to_string(column));
    }
  }
  ListViewSetRows(kMainWindow, 列表框, cells, 15);
  PumpUntilDrained();
  IAccessible* table = ObjectOf(handle(列表框));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(ReadOf(table, CHILDID_SELF).role, ROLE_SYSTEM_TABLE);
  ASSERT_EQ(ChildCount(table), 3);  // the header row and the two rows

  const char* titles[] = {"ID",   "车次", "发站", "到站",   "发时",   "到时",     "历时", "硬座",
                          "软座", "硬卧", "软卧", "一等座", "二等座", "高级软卧", "无座"};
  IAccessible* header = ChildObject(table, 1);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(ReadOf(header, CHILDID_SELF).role, ROLE_SYSTEM_ROW);
  ASSERT_EQ(ChildCount(header), 15);
  for (long column = 1; column <= 15; ++column) {
    const Read title = ReadOf(header, column);
    EXPECT_EQ(title.role, ROLE_SYSTEM_COLUMNHEADER);
    EXPECT_EQ(Utf8(title.name), titles[column - 1]);
  }
  header->Release();

  // The second row, clicked: its cells and its selection.
  RECT place{};
  place.left = LVIR_BOUNDS;
  SendMessageW(handle(列表框), LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&place));
  Click(handle(列表框), place.left + 40, (place.top + place.bottom) / 2);
  PumpUntil([] { return ListViewSelectedRows(kMainWindow, 列表框) == std::vector<int>{1}; });
  for (long child = 2; child <= 3; ++child) {
    IAccessible* row = ChildObject(table, child);
    ASSERT_NE(row, nullptr);
    const int index = static_cast<int>(child) - 2;
    SCOPED_TRACE(index);
    const Read self = ReadOf(row, CHILDID_SELF);
    EXPECT_EQ(self.role, ROLE_SYSTEM_ROW);
    EXPECT_EQ((self.state & STATE_SYSTEM_SELECTED) != 0, index == 1);
    ASSERT_EQ(ChildCount(row), 15);
    const Read cell = ReadOf(row, 3);
    EXPECT_EQ(cell.role, ROLE_SYSTEM_CELL);
    EXPECT_EQ(Utf8(cell.name), "r" + std::to_string(index) + "c2");
    row->Release();
  }
  VARIANT selected;
  VariantInit(&selected);
  EXPECT_EQ(table->get_accSelection(&selected), S_OK);
  EXPECT_EQ(selected.vt, VT_I4);
  EXPECT_EQ(selected.lVal, 3);
  table->Release();
}

TEST_F(AccessibleWindowTest, TheTabsAndPagesGoByTheirTitlesAndThePageReadsInOrder) {
  const char* titles[] = {"余票查询", "票价查询 ", "关于", "有票提醒", "多日余票"};
  constexpr long kPages = 5;
  IAccessible* tabs = ObjectOf(handle(主选择夹));
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(ReadOf(tabs, CHILDID_SELF).role, ROLE_SYSTEM_PAGETABLIST);
  // The five tabs, then the five pages.
  ASSERT_EQ(ChildCount(tabs), 2 * kPages);
  for (long tab = 1; tab <= kPages; ++tab) {
    const Read read = ReadOf(tabs, tab);
    EXPECT_EQ(read.role, ROLE_SYSTEM_PAGETAB);
    EXPECT_EQ(Utf8(read.name), titles[tab - 1]);
    EXPECT_EQ((read.state & STATE_SYSTEM_SELECTED) != 0, tab == 1);
    IAccessible* layer = ChildObject(tabs, tab + kPages);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(ReadOf(layer, CHILDID_SELF).role, ROLE_SYSTEM_PROPERTYPAGE);
    EXPECT_EQ(Utf8(ReadOf(layer, CHILDID_SELF).name), titles[tab - 1]);
    layer->Release();
  }
  tabs->Release();

  IAccessible* page = ObjectOf(RuntimeTabPageHandle(kMainWindow, 主选择夹, 1));
  ASSERT_NE(page, nullptr);
  const Read self = ReadOf(page, CHILDID_SELF);
  EXPECT_EQ(self.role, ROLE_SYSTEM_PROPERTYPAGE);
  EXPECT_EQ(Utf8(self.name), titles[0]);
  // The shown controls of the page, in the order a listener meets them.
  const UnitId expected[] = {
      透明标签1,  月组合框,   日组合框,   星期标签,     透明标签5,  发站组合框, 到站组合框,
      车次组合框, 全部单选框, 始发单选框, 终到单选框,   始终单选框, 过路单选框, 全部选择框,
      特快选择框, 直特选择框, 动车选择框, 快速选择框,   普快选择框, 临客选择框, 查询按钮,
      学生按钮,   农民工按钮, 透明标签2,  更新时间标签, 信息标签,   透明标签3,  列表框,
  };
  std::vector<HWND> shown;
  for (long child = 1; child <= ChildCount(page); ++child) {
    IAccessible* control = ChildObject(page, child);
    ASSERT_NE(control, nullptr);
    HWND hwnd = nullptr;
    EXPECT_EQ(WindowFromAccessibleObject(control, &hwnd), S_OK);
    control->Release();
    if (IsWindowVisible(hwnd)) shown.push_back(hwnd);
  }
  std::vector<HWND> wanted;
  for (UnitId control : expected) wanted.push_back(handle(control));
  EXPECT_EQ(shown, wanted);
  page->Release();

  IAccessible* second = ObjectOf(RuntimeTabPageHandle(kMainWindow, 主选择夹, 2));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(Utf8(ReadOf(second, CHILDID_SELF).name), titles[1]);
  EXPECT_NE(ReadOf(second, CHILDID_SELF).state & STATE_SYSTEM_INVISIBLE, 0);
  second->Release();
}

}  // namespace
