// More of the runtime's promises that hold alike on every GUI runtime, on the small window
// of runtime_cases.h: the list view's header clicks, sort mark, new row order and whole-row
// selection of many rows; its context menu and keys; the clipboard; tool tips; Enter and F5;
// the suggestions of an editable combo box; and the window's growth.
//
// Written once, here, and run by each runtime's suite after runtime_cases.h, with the hooks
// declared below defined for its system.
#pragma once

#include <string>
#include <vector>

#include "support/runtime_cases.h"

namespace {

constexpr UnitId kOther = 0x160100A0u;  // a control that takes no event

// ---- Hooks that each suite defines for its runtime.

// A real click on the header of `column` of the list view.
void ClickHeader(UnitId list, int column);
// Which column the list's own header shows an arrow on (-1 for none), and its direction.
ListSortMark ShownSortArrow(UnitId list);
// A real click on the row `row` of the list view, holding the keys of `keys` (kKeyCtrl,
// kKeyShift).
void ClickRow(UnitId list, int row, int keys);
// The rows the list's own control shows selected.
std::vector<int> ShownSelectedRows(UnitId list);
// Arranges for item `item` of the next context menu to be picked as soon as it opens, then
// runs `open` (which opens it by a real input); gives the menu's captions (UTF-8), empty when
// no menu opened.
std::vector<std::string> PickFromMenu(const std::function<void()>& open, int item);
// A real right click on row `row`, the Menu key, Shift+F10 and Ctrl with a letter key, in the
// list view (focused first).
void RightClickRow(UnitId list, int row);
void PressMenuKey(UnitId list);
void PressShiftF10(UnitId list);
void PressCtrlLetter(UnitId list, char letter);
// The system clipboard's Unicode text, in UTF-8; and the system's line end in it.
std::string ClipboardUtf8();
std::string SystemLineEnd();
// The tool tip the system shows when the pointer rests on the control (UTF-8), or "".
std::string ShownToolTip(UnitId control);
// A real Enter key in the control (focused first), and F5 in the window.
void PressEnterIn(UnitId control);
void PressF5();
// Resizes the window's client area by a real resize of the window frame (as a drag or the
// maximise button does), then reports its client size.
void ResizeClient(int width, int height);
int ClientWidth();
int ClientHeight();
// Whether the suggestions of the editable box show; the caret's place in its edit field,
// and whether the field has the keyboard focus.
bool SuggestionsShow(UnitId combo);
int EditCaret(UnitId combo);
bool EditHasFocus(UnitId combo);
// A real key press in the focused control, and lower-case letters typed there.
enum HookKey { kHookDown, kHookEscape, kHookEnter };
void PressKeyHere(HookKey key);
void TypeHere(const std::string& letters);

// ---- The handlers of these cases.

std::vector<std::string> tableEvents;

void OnHeader(int x, int y, int) {
  tableEvents.push_back("header " + std::to_string(x) + "," + std::to_string(y));
}
void OnMenuFirst(int, int, int) {
  tableEvents.push_back("first item");
}
void OnMenuSecond(int, int, int) {
  tableEvents.push_back("second item");
}
void OnEnter(int, int, int) {
  tableEvents.push_back("enter");
}
void OnRefresh(int, int, int) {
  tableEvents.push_back("refresh");
}
void OnPickedHere(int, int, int) {
  tableEvents.push_back("picked " + std::to_string(ComboSelection(kWindow, kEdit)));
}

class RuntimeTableTest : public RuntimeTest {
 protected:
  void SetUp() override {
    seen = Seen();
    tableEvents.clear();
    WindowLayout layout = TestWindow();
    ControlLayout other = Control(kOther, ControlKind::CheckBox, 280, 230, 60, 16);
    other.caption = "other";
    layout.controls.push_back(other);
    ASSERT_TRUE(RuntimeLoadWindow(layout, {{kList, kEventColumnClicked, OnHeader},
                                           {kPick, kEventEnterPressed, OnEnter},
                                           {kEdit, kEventEnterPressed, OnEnter},
                                           {kEdit, kEventListItemSelected, OnPickedHere},
                                           {kCheck, kEventEnterPressed, OnEnter},
                                           {kRadioA, kEventEnterPressed, OnEnter},
                                           {kWindow, kEventRefreshPressed, OnRefresh}}));
    ASSERT_NO_FATAL_FAILURE(ReadyForInput());
  }

  void FillRows() {
    ListViewSetRows(kWindow, kList, {"a", "3", "x", "b", "1", "y", "c", "2", "z"}, 3);
    ASSERT_TRUE(ViewShowsRowCount(3));
  }
  std::vector<std::string> FirstColumn() {
    std::vector<std::string> cells;
    for (int row = 0; row < ListViewRowCount(kWindow, kList); ++row) {
      cells.push_back(ListViewCell(kWindow, kList, row, 0));
      EXPECT_EQ(ViewCellText(row, 0), cells.back()) << "the view shows another row " << row;
    }
    return cells;
  }
};

TEST_F(RuntimeTableTest, AHeaderClickIsReportedAndOnlyTheProgramSetsTheArrow) {
  FillRows();
  ClickHeader(kList, 1);
  ASSERT_TRUE(DispatchUntil([] { return !tableEvents.empty(); }));
  EXPECT_EQ(tableEvents, std::vector<std::string>{"header 1,0"});
  EXPECT_EQ(ShownSortArrow(kList).column, -1) << "the header set its own arrow";
  EXPECT_EQ(FirstColumn(), (std::vector<std::string>{"a", "b", "c"})) << "a click sorted";

  struct Case {
    ListSortMark set;
    ListSortMark kept;
  };
  for (const Case& c : {Case{{2, true}, {2, true}}, Case{{0, false}, {0, false}},
                        Case{{7, false}, {-1, false}}, Case{{-1, true}, {-1, false}}}) {
    SetListViewSortMark(kWindow, kList, c.set);
    EXPECT_EQ(ListViewSortMark(kWindow, kList).column, c.kept.column) << c.set.column;
    EXPECT_EQ(ListViewSortMark(kWindow, kList).descending, c.kept.descending) << c.set.column;
    EXPECT_EQ(ShownSortArrow(kList).column, c.kept.column) << c.set.column;
    if (c.kept.column >= 0) {
      EXPECT_EQ(ShownSortArrow(kList).descending, c.kept.descending);
    }
  }
  // New rows keep the mark.
  SetListViewSortMark(kWindow, kList, {1, true});
  FillRows();
  EXPECT_EQ(ListViewSortMark(kWindow, kList).column, 1);
  EXPECT_EQ(ShownSortArrow(kList).column, 1);
  EXPECT_EQ(FirstColumn(), (std::vector<std::string>{"a", "b", "c"})) << "the mark sorted";
  EXPECT_EQ(tableEvents.size(), 1u) << "a program write raised an event";
}

TEST_F(RuntimeTableTest, RowsTakeANewOrderAndTheirSelectionGoesWithThem) {
  FillRows();
  ClickRow(kList, 0, 0);
  ClickRow(kList, 2, kKeyCtrl);
  ASSERT_EQ(ShownSelectedRows(kList), (std::vector<int>{0, 2}));
  EXPECT_EQ(ListViewSelectedRows(kWindow, kList), (std::vector<int>{0, 2}));
  ListViewReorderRows(kWindow, kList, {1, 2, 0});
  EXPECT_EQ(FirstColumn(), (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_EQ(ListViewCell(kWindow, kList, 2, 1), "3");
  EXPECT_EQ(ListViewSelectedRows(kWindow, kList), (std::vector<int>{1, 2}));
  EXPECT_EQ(ShownSelectedRows(kList), (std::vector<int>{1, 2}));
  // Orders that do not name every row once change nothing.
  for (const std::vector<int>& order :
       std::vector<std::vector<int>>{{0, 1}, {0, 1, 2, 3}, {0, 0, 1}, {0, 1, 3}, {-1, 0, 1}, {}}) {
    ListViewReorderRows(kWindow, kList, order);
    EXPECT_EQ(FirstColumn(), (std::vector<std::string>{"b", "c", "a"})) << order.size();
  }
  EXPECT_TRUE(tableEvents.empty()) << "a program write raised an event";
}

TEST_F(RuntimeTableTest, RowsAreSelectedWholeAndSeveralAtATime) {
  FillRows();
  ClickRow(kList, 2, 0);
  EXPECT_EQ(ListViewSelectedRows(kWindow, kList), std::vector<int>{2});
  ClickRow(kList, 0, kKeyShift);
  EXPECT_EQ(ListViewSelectedRows(kWindow, kList), (std::vector<int>{0, 1, 2}));
  ClickRow(kList, 1, kKeyCtrl);
  EXPECT_EQ(ListViewSelectedRows(kWindow, kList), (std::vector<int>{0, 2}));
  ClickRow(kList, 1, 0);
  EXPECT_EQ(ListViewSelectedRows(kWindow, kList), std::vector<int>{1});
  ListViewSelectAllRows(kWindow, kList);
  EXPECT_EQ(ListViewSelectedRows(kWindow, kList), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(ShownSelectedRows(kList), (std::vector<int>{0, 1, 2}));
  // New rows come unselected.
  FillRows();
  EXPECT_TRUE(ListViewSelectedRows(kWindow, kList).empty());
}

TEST_F(RuntimeTableTest, TheContextMenuShowsTheProgramsItemsAndItsKeysRunThem) {
  FillRows();
  SetListViewMenu(kWindow, kList,
                  {{"复制"_gbk, 'C', OnMenuFirst}, {"全选"_gbk, 'A', OnMenuSecond}});
  struct Case {
    const char* what;
    std::function<void()> open;
    int item;
    const char* ran;
  };
  const Case cases[] = {
      {"right click", [] { RightClickRow(kList, 1); }, 0, "first item"},
      {"Menu key", [] { PressMenuKey(kList); }, 1, "second item"},
      {"Shift+F10", [] { PressShiftF10(kList); }, 0, "first item"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tableEvents.clear();
    const std::vector<std::string> captions = PickFromMenu(c.open, c.item);
    ASSERT_EQ(captions.size(), 2u) << "no menu of two items";
    EXPECT_EQ(captions[0].substr(0, 6), "复制");
    EXPECT_EQ(captions[1].substr(0, 6), "全选");
    ASSERT_TRUE(DispatchUntil([] { return !tableEvents.empty(); }));
    EXPECT_EQ(tableEvents, std::vector<std::string>{c.ran});
  }
  // A right click selects the row it hits.
  EXPECT_EQ(ListViewSelectedRows(kWindow, kList), std::vector<int>{1});
  tableEvents.clear();
  PressCtrlLetter(kList, 'A');
  PressCtrlLetter(kList, 'C');
  PressCtrlLetter(kList, 'X');
  DispatchPending();
  EXPECT_EQ(tableEvents, (std::vector<std::string>{"second item", "first item"}));
  // Without items there is no menu.
  SetListViewMenu(kWindow, kList, {});
  EXPECT_TRUE(PickFromMenu([] { RightClickRow(kList, 0); }, 0).empty());
}

TEST_F(RuntimeTableTest, TheClipboardGetsTheTextAsUnicodeWithTheSystemsLineEnds) {
  SetClipboardText("车次\tID\nT1\t上海虹桥\n"_gbk);
  const std::string end = SystemLineEnd();
  EXPECT_EQ(ClipboardUtf8(), "车次\tID" + end + "T1\t上海虹桥" + end);
}

TEST_F(RuntimeTableTest, ToolTipsShowTheirTextAndAnEmptyOneShowsNone) {
  SetControlToolTip(kWindow, kButton, "查询普通旅客的余票"_gbk);
  EXPECT_EQ(ShownToolTip(kButton), "查询普通旅客的余票");
  SetControlToolTip(kWindow, kButton, "");
  EXPECT_EQ(ShownToolTip(kButton), "");
}

TEST_F(RuntimeTableTest, EnterIsReportedByBoxesAndButtonsAndF5ByTheWindow) {
  for (const UnitId control : {kPick, kEdit, kCheck, kRadioA, kOther}) {
    PressEnterIn(control);
  }
  DispatchPending();
  EXPECT_EQ(tableEvents, (std::vector<std::string>(4, "enter")));
  EXPECT_TRUE(IsChecked(kWindow, kCheck)) << "Enter toggled the check box";
  // Enter in an open list picks and is no Enter of the box.
  tableEvents.clear();
  ClickComboArrow(kPick);
  ASSERT_TRUE(DispatchUntil([] { return ListIsOpen(kPick); }));
  PressKeyHere(kHookDown);
  PressKeyHere(kHookEnter);
  ASSERT_TRUE(DispatchUntil([] { return !ListIsOpen(kPick); }));
  EXPECT_EQ(ComboSelection(kWindow, kPick), 1);
  EXPECT_TRUE(tableEvents.empty()) << tableEvents.front();
  PressF5();
  EXPECT_TRUE(DispatchUntil([] { return !tableEvents.empty(); }));
  EXPECT_EQ(tableEvents, std::vector<std::string>{"refresh"});
}

TEST_F(RuntimeTableTest, SuggestionsOpenUnderTheFocusedBoxAndLeaveTheTypingWhereItIs) {
  TypeInto(kEdit, "bj");
  ComboAddItem(kWindow, kEdit, "北京"_gbk);
  ComboAddItem(kWindow, kEdit, "北京西"_gbk);
  ComboShowSuggestions(kWindow, kEdit);
  ASSERT_TRUE(DispatchUntil([] { return SuggestionsShow(kEdit); }));
  EXPECT_TRUE(EditHasFocus(kEdit));
  EXPECT_EQ(EditCaret(kEdit), 2);
  // Escape closes them and leaves the field as typed.
  PressKeyHere(kHookEscape);
  EXPECT_TRUE(DispatchUntil([] { return !SuggestionsShow(kEdit); }));
  EXPECT_EQ(ComboEditText(kWindow, kEdit), "bj");
  ComboShowSuggestions(kWindow, kEdit);
  ASSERT_TRUE(DispatchUntil([] { return SuggestionsShow(kEdit); }));
  TypeHere("x");
  EXPECT_EQ(ComboEditText(kWindow, kEdit), "bjx");
  EXPECT_TRUE(SuggestionsShow(kEdit)) << "typing closed the list";
  PressKeyHere(kHookEscape);
  EXPECT_TRUE(DispatchUntil([] { return !SuggestionsShow(kEdit); }));
  EXPECT_EQ(ComboEditText(kWindow, kEdit), "bjx");

  // Down and Enter pick, as from the list.
  ComboShowSuggestions(kWindow, kEdit);
  ASSERT_TRUE(DispatchUntil([] { return SuggestionsShow(kEdit); }));
  PressKeyHere(kHookDown);
  PressKeyHere(kHookEnter);
  ASSERT_TRUE(DispatchUntil([] { return !SuggestionsShow(kEdit); }));
  EXPECT_EQ(ComboEditText(kWindow, kEdit), "北京西"_gbk);
  EXPECT_EQ(tableEvents, std::vector<std::string>{"picked 1"}) << "Enter ran the query as well";

  // An emptied list closes; a box without the focus, or without items, opens none.
  ComboShowSuggestions(kWindow, kEdit);
  ASSERT_TRUE(DispatchUntil([] { return SuggestionsShow(kEdit); }));
  ComboRemoveAllItems(kWindow, kEdit);
  EXPECT_TRUE(DispatchUntil([] { return !SuggestionsShow(kEdit); }));
  ComboShowSuggestions(kWindow, kEdit);
  DispatchPending();
  EXPECT_FALSE(SuggestionsShow(kEdit)) << "an empty list opened";
  ComboAddItem(kWindow, kEdit, "北京"_gbk);
  ClickCentre(kButton);
  DispatchPending();
  ComboShowSuggestions(kWindow, kEdit);
  DispatchPending();
  EXPECT_FALSE(SuggestionsShow(kEdit)) << "the list opened under a box the user had left";
}

TEST_F(RuntimeTableTest, AGrowingWindowMovesAndGrowsTheAnchoredControls) {
  const int width = ClientWidth();
  const int height = ClientHeight();
  SetControlResizeAnchors(kWindow, kList, kAnchorGrowWidth | kAnchorGrowHeight);
  SetControlResizeAnchors(kWindow, kButton, kAnchorMoveDown);
  SetControlResizeAnchors(kWindow, kLabel, kAnchorGrowWidth);
  ResizeClient(width + 100, height + 60);
  ASSERT_TRUE(DispatchUntil([&] { return ClientWidth() == width + 100; }));
  EXPECT_EQ(ClientHeight(), height + 60);
  struct Case {
    UnitId control;
    int left, top, width, height;
  };
  const Case grown[] = {
      {kList, 10, 40, 400, 210}, {kButton, 10, 290, 80, 24}, {kLabel, 10, 200, 300, 20},
      {kPick, 10, 10, 120, 20},  {kCheck, 100, 230, 60, 16},
  };
  for (const Case& c : grown) {
    EXPECT_EQ(ControlLeft(kWindow, c.control), c.left) << c.control;
    EXPECT_EQ(ControlTop(kWindow, c.control), c.top) << c.control;
    EXPECT_EQ(ControlWidth(kWindow, c.control), c.width) << c.control;
    EXPECT_EQ(ControlHeight(kWindow, c.control), c.height) << c.control;
  }
  // The layout's size is the least.
  ResizeClient(width - 100, height - 50);
  DispatchPending();
  EXPECT_EQ(ClientWidth(), width);
  EXPECT_EQ(ClientHeight(), height);
  EXPECT_EQ(ControlWidth(kWindow, kList), 300);
  EXPECT_EQ(ControlTop(kWindow, kButton), 230);
}

}  // namespace
