// The real main window's promises to the user's keyboard and to its pages that hold alike
// on every GUI runtime: the Tab key follows the layout's tab order, a group of radio
// buttons is one stop whose buttons the arrow keys move through, each page of the tabs
// shows only its own controls, and the disclaimer takes no typing.
//
// The cases are written once, here, and run by each runtime's own suite, which includes
// this header once after defining the fixture `MainWindowCases`: a test fixture that loads
// the real main window before each case (and destroys it after), with the hooks declared
// below as its members, driving the window with its system's real input.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui_layout.h"
#include "platform/gui_runtime.h"
#include "platform/text.h"
#include "window/controls.h"
#include "window/layout.h"

namespace {

// ---- Hooks, members of the suite's MainWindowCases:
//   void focusOn(UnitId control);      gives the control the keyboard focus
//   UnitId focused();                  the control that holds the focus, 0 for none
//   void pressTab(bool back);          a real Tab (Shift+Tab when `back`) key press
//   void pressArrow(int step);         a real Right (1) or Left (-1) arrow key press
//   void pressPageKey(bool back, bool pageKeys);  a real Ctrl+Tab (Ctrl+Shift+Tab when
//                                      `back`), or with `pageKeys` Ctrl+PgDn (Ctrl+PgUp)
//   void pressEscape();                a real Escape key press
//   void showTab(int page);            a real click on the tab of the 1-based page
//   void expectTheTabsShow(int page);  the tab control's own state shows that page only
//   bool shownOnScreen(UnitId control);
//   bool isReadOnlyTextArea(UnitId control);  the control's own window is a read-only
//                                      text area of several lines
//   std::u16string textShown(UnitId control); the text the control's own window shows
//   void clickAndType(UnitId control, int x, int y, const std::string& letters);
//                                      a click at (x, y) of the control, then lower-case
//                                      letters typed

// The page of the tabs a control lies on; 0 for a control outside them.
int PageOf(UnitId id) {
  for (const ControlLayout& control : MainWindowLayout().controls)
    if (control.id == id) return control.parent == 主选择夹 ? control.page : 0;
  return 0;
}

// The stops of the Tab key on the first page, in order: the layout's tab order without the
// controls of the other pages, and with the group of radio buttons as one stop, its checked
// button.
std::vector<UnitId> FirstPageStops() {
  std::vector<UnitId> stops;
  for (UnitId id : MainWindowLayout().tabOrder) {
    const bool otherRadio =
        id == 始发单选框 || id == 终到单选框 || id == 始终单选框 || id == 过路单选框;
    if (PageOf(id) <= 1 && !otherRadio) stops.push_back(id);
  }
  return stops;
}

TEST_F(MainWindowCases, TabFollowsTheReadingOrderOfTheForm) {
  const std::vector<UnitId> order = FirstPageStops();
  EXPECT_EQ(order, (std::vector<UnitId>{月组合框, 日组合框, 发站组合框, 到站组合框, 车次组合框,
                                        全部单选框, 全部选择框, 特快选择框, 直特选择框, 动车选择框,
                                        快速选择框, 普快选择框, 临客选择框, 查询按钮, 学生按钮,
                                        农民工按钮, 列表框, 浏览器}));
  EXPECT_EQ(focused(), order.front()) << "the window did not open on the first stop";
  focusOn(order.front());
  for (std::size_t i = 1; i < order.size(); ++i) {
    pressTab(false);
    EXPECT_EQ(focused(), order[i]) << "Tab number " << i;
  }
  // Shift+Tab walks back from the result table to the tab strip, a stop before the first
  // control of its pages, and wraps from there to the last stop.
  focusOn(列表框);
  for (int i = static_cast<int>(order.size()) - 3; i >= 0; --i) {
    pressTab(true);
    EXPECT_EQ(focused(), order[static_cast<std::size_t>(i)]) << "Shift+Tab to number " << i;
  }
  pressTab(true);
  EXPECT_EQ(focused(), 主选择夹);
  pressTab(true);
  EXPECT_EQ(focused(), 浏览器);
}

TEST_F(MainWindowCases, TheRadioGroupIsOneStopAndTheArrowsMoveWithinIt) {
  focusOn(车次组合框);
  pressTab(false);
  EXPECT_EQ(focused(), 全部单选框);
  pressArrow(1);
  EXPECT_EQ(focused(), 始发单选框);
  EXPECT_TRUE(IsChecked(kMainWindow, 始发单选框));
  EXPECT_FALSE(IsChecked(kMainWindow, 全部单选框));
  pressArrow(1);
  pressArrow(1);
  EXPECT_TRUE(IsChecked(kMainWindow, 始终单选框));
  pressTab(false);
  EXPECT_EQ(focused(), 全部选择框);
  // Back into the group: to the checked button.
  pressTab(true);
  EXPECT_EQ(focused(), 始终单选框);
  pressArrow(-1);
  EXPECT_TRUE(IsChecked(kMainWindow, 终到单选框));
  pressTab(true);
  EXPECT_EQ(focused(), 车次组合框);
}

TEST_F(MainWindowCases, EachPageShowsOnlyItsOwnControls) {
  // Every control on a page of the tabs, with its page; the hyperlink stays hidden.
  std::vector<std::pair<UnitId, int>> paged;
  for (const ControlLayout& control : MainWindowLayout().controls) {
    if (control.parent == 主选择夹 && control.kind != ControlKind::Timer &&
        control.id != 超级链接框1) {
      paged.emplace_back(control.id, control.page);
    }
  }
  for (int page : {2, 3, 4, 5, 1}) {
    SCOPED_TRACE("page " + std::to_string(page));
    showTab(page);
    expectTheTabsShow(page);
    for (const auto& [id, itsPage] : paged) {
      EXPECT_EQ(shownOnScreen(id), itsPage == page) << std::hex << id;
    }
    EXPECT_TRUE(shownOnScreen(跑马灯标签));
    EXPECT_TRUE(shownOnScreen(浏览器));
    EXPECT_FALSE(shownOnScreen(超级链接框1));
  }
}

TEST_F(MainWindowCases, KeysSwitchThePagesAndTheTabStripTakesTheArrows) {
  struct Case {
    const char* what;
    bool back, pageKeys;
    int page;  // afterwards
  };
  const Case cases[] = {
      {"Ctrl+Tab", false, false, 2},
      {"Ctrl+PgDn", false, true, 3},
      {"Ctrl+Tab again", false, false, 4},
      {"Ctrl+Tab to the last page", false, false, 5},
      {"Ctrl+Tab wraps round", false, false, 1},
      {"Ctrl+Shift+Tab wraps back", true, false, 5},
      {"Ctrl+PgUp", true, true, 4},
      {"Ctrl+PgUp again", true, true, 3},
      {"Ctrl+Shift+Tab", true, false, 2},
      {"Ctrl+Shift+Tab again", true, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pressPageKey(c.back, c.pageKeys);
    expectTheTabsShow(c.page);
  }
  // A page that hides the focused control leaves the focus on the tab strip.
  focusOn(发站组合框);
  pressPageKey(false, false);
  EXPECT_EQ(focused(), 主选择夹);
  pressArrow(1);
  expectTheTabsShow(3);
  pressArrow(1);
  expectTheTabsShow(4);
  pressArrow(-1);
  pressArrow(-1);
  pressArrow(-1);
  expectTheTabsShow(1);
  pressTab(false);
  EXPECT_EQ(focused(), 月组合框);
  // Escape leaves the window open.
  pressEscape();
  EXPECT_TRUE(shownOnScreen(列表框));
  EXPECT_TRUE(shownOnScreen(浏览器));
}

TEST_F(MainWindowCases, TheWatchPageIsWalkedByTheTabKeyAndShownOnAsking) {
  showTab(4);
  focusOn(提醒列表框);
  for (UnitId next : {取消提醒按钮, 全部取消按钮, 浏览器}) {
    pressTab(false);
    EXPECT_EQ(focused(), next);
  }
  focusOn(全部取消按钮);
  pressTab(true);
  EXPECT_EQ(focused(), 取消提醒按钮);
  // The program shows a page as a click on its tab would; the focus on a control it hides
  // goes to the tab strip.
  EXPECT_EQ(TabbedPage(kMainWindow, 主选择夹), 4);
  SetTabbedPage(kMainWindow, 主选择夹, 1);
  expectTheTabsShow(1);
  EXPECT_EQ(focused(), 主选择夹);
  SetTabbedPage(kMainWindow, 主选择夹, 6);
  EXPECT_EQ(TabbedPage(kMainWindow, 主选择夹), 1);
  SetTabbedPage(kMainWindow, 主选择夹, 4);
  expectTheTabsShow(4);
  EXPECT_TRUE(shownOnScreen(提醒列表框));
}

TEST_F(MainWindowCases, TheDisclaimerCannotBeEdited) {
  showTab(3);
  EXPECT_TRUE(isReadOnlyTextArea(编辑框1));
  const std::u16string before = textShown(编辑框1);
  clickAndType(编辑框1, 40, 40, "xyz");
  EXPECT_EQ(textShown(编辑框1), before);
  EXPECT_NE(before.find(u"软件声明"), std::u16string::npos);
  const Text caption = ControlCaption(kMainWindow, 编辑框1);
  EXPECT_EQ(caption.substr(0, 2 + 54), "\r\n" + Text(54, ' '));
  EXPECT_EQ(caption.substr(56, 8), "软件声明"_gbk);
}

}  // namespace
