// The runtime's promises to handlers that hold alike on every GUI runtime, on one small
// window: which user actions raise which events and when, that program writes raise none,
// the combo-box selection rules, the list view's rows, mouse key state, nested dispatch,
// the timer and the refusal of unsound layouts.
//
// The cases are written once, here, and run by each runtime's own suite, which includes
// this header once and defines the hooks declared below: how its system's input reaches a
// control, how it dispatches events, and what its own control shows.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/gui_runtime.h"
#include "platform/text.h"

// Closes and destroys the window at once; each runtime's test handles declare it too.
void RuntimeDestroyWindow(WindowId window);

namespace {

constexpr WindowId kWindow = 0x52010077u;
constexpr UnitId kPick = 0x16010001u;
constexpr UnitId kEdit = 0x16010002u;
constexpr UnitId kList = 0x16010003u;
constexpr UnitId kLabel = 0x16010004u;
constexpr UnitId kButton = 0x16010005u;
constexpr UnitId kTimer = 0x16010006u;
constexpr UnitId kCheck = 0x16010007u;
constexpr UnitId kRadioA = 0x16010008u;
constexpr UnitId kRadioB = 0x16010009u;

// ---- Hooks that each suite defines for its runtime.

// Dispatches events for `milliseconds`.
void DispatchFor(int milliseconds);
// Dispatches events until `done` holds or `milliseconds` have passed; returns `done`.
bool DispatchUntil(const std::function<bool()>& done, int milliseconds = 3000);
// Dispatches until what the program and the input asked so far has been handled: nothing
// is left waiting in the queue for the window's thread.
void DispatchPending();
// Whether the list of the combo box is open.
bool ListIsOpen(UnitId combo);
// Closes the window as the user does (its close button); keeps an eye on the toolkit's
// own window of it, and tells whether that still stands, closed or not.
void CloseAsTheUserDoes();
void WatchTheWindow();
bool WatchedWindowStands();

// ---- The window and its handlers.

// What the handlers saw, in order.
struct Seen {
  std::vector<std::string> events;
  bool listOpenAtDropDown = true;
  int selectionAtPick = -2;
  bool checkedAtClick = true;
  int mouseX = -1, mouseY = -1, mouseKeys = -1;
  int ticks = 0;
  int ticksDuringClick = 0;
  bool inClick = false;
  bool refillOnEdit = false;
};
Seen seen;

void OnDropDown(int, int, int) {
  seen.events.push_back("drop-down");
  seen.listOpenAtDropDown = ListIsOpen(kPick);
  ComboAddItem(kWindow, kPick, "added");
}
void OnPicked(int, int, int) {
  seen.events.push_back("picked");
  seen.selectionAtPick = ComboSelection(kWindow, kPick);
}
void OnEdited(int, int, int) {
  seen.events.push_back("edited");
  if (!seen.refillOnEdit) return;
  // As the station boxes do: the list is refilled and the typed text put back.
  const Text typed = ComboEditText(kWindow, kEdit);
  ComboRemoveAllItems(kWindow, kEdit);
  ComboAddItem(kWindow, kEdit, typed + "1");
  SetComboEditText(kWindow, kEdit, typed);
}
void OnLabelMove(int x, int y, int keys) {
  seen.mouseX = x;
  seen.mouseY = y;
  seen.mouseKeys = keys;
}
void OnLabelUp(int x, int y, int keys) {
  seen.events.push_back("released at " + std::to_string(x) + "," + std::to_string(y) + " keys " +
                        std::to_string(keys));
}
void OnTick(int, int, int) {
  ++seen.ticks;
  if (seen.inClick) ++seen.ticksDuringClick;
}
// Waits inside the handler, dispatching events, as a request does.
void OnButton(int, int, int) {
  seen.inClick = true;
  SetTimerInterval(kWindow, kTimer, 5);
  DispatchUntil([] { return seen.ticksDuringClick >= 3; }, 5000);
  SetTimerInterval(kWindow, kTimer, 0);
  seen.inClick = false;
}
void OnCheck(int, int, int) {
  seen.events.push_back("check clicked");
  seen.checkedAtClick = IsChecked(kWindow, kCheck);
}
void OnRadioB(int, int, int) {
  seen.events.push_back("radio b clicked");
}

ControlLayout Control(UnitId id, ControlKind kind, int left, int top, int width, int height) {
  ControlLayout control;
  control.id = id;
  control.kind = kind;
  control.name = "control";
  control.left = left;
  control.top = top;
  control.width = width;
  control.height = height;
  return control;
}

WindowLayout TestWindow() {
  WindowLayout layout{.id = kWindow,
                      .left = 0,
                      .top = 0,
                      .width = 420,
                      .height = 340,
                      .title = "runtime test",
                      .controls = {},
                      .tabOrder = {},
                      .accessibleNames = {},
                      .announcedLabels = {}};
  ControlLayout pick = Control(kPick, ControlKind::ComboBox, 10, 10, 120, 20);
  pick.items = {"a", "b", "c", "d", "e"};
  pick.selection = 0;
  ControlLayout edit = Control(kEdit, ControlKind::ComboBox, 140, 10, 120, 20);
  edit.comboStyle = ComboStyle::Editable;
  ControlLayout list = Control(kList, ControlKind::ListView, 10, 40, 300, 150);
  list.columns = {{"one", 60, Alignment::Centre, Text()},
                  {"two", 60, Alignment::Centre, Text()},
                  {"three", 60, Alignment::Left, Text()}};
  ControlLayout label = Control(kLabel, ControlKind::TransparentLabel, 10, 200, 200, 20);
  label.caption = "label";
  ControlLayout button = Control(kButton, ControlKind::Button, 10, 230, 80, 24);
  button.caption = "wait";
  ControlLayout timer = Control(kTimer, ControlKind::Timer, 0, 0, 0, 0);
  ControlLayout check = Control(kCheck, ControlKind::CheckBox, 100, 230, 60, 16);
  check.caption = "check";
  check.checked = true;
  ControlLayout radioA = Control(kRadioA, ControlKind::RadioButton, 170, 230, 40, 16);
  radioA.caption = "a";
  radioA.checked = true;
  ControlLayout radioB = Control(kRadioB, ControlKind::RadioButton, 220, 230, 40, 16);
  radioB.caption = "b";
  layout.controls = {pick, edit, list, label, button, timer, check, radioA, radioB};
  return layout;
}

// The window above, loaded with its handlers before each case and destroyed after it. The
// members without a body here are the suite's hooks.
class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    seen = Seen();
    ASSERT_TRUE(RuntimeLoadWindow(TestWindow(), {{kPick, kEventListDropDown, OnDropDown},
                                                 {kPick, kEventListItemSelected, OnPicked},
                                                 {kEdit, kEventEditChanged, OnEdited},
                                                 {kLabel, kEventMouseMove, OnLabelMove},
                                                 {kLabel, kEventLeftButtonUp, OnLabelUp},
                                                 {kButton, kEventClicked, OnButton},
                                                 {kTimer, kEventTick, OnTick},
                                                 {kCheck, kEventClicked, OnCheck},
                                                 {kRadioB, kEventClicked, OnRadioB}}));
    ASSERT_NO_FATAL_FAILURE(ReadyForInput());
  }
  void TearDown() override {
    RuntimeDestroyWindow(kWindow);
    DispatchPending();
  }

  // The window is shown and takes the user's input.
  void ReadyForInput();
  // Whether the window was built (and not yet destroyed).
  bool WindowIsBuilt(WindowId window);
  // A click on the arrow of the combo box, and on the item `index` of its open list.
  void ClickComboArrow(UnitId combo);
  void ClickListItem(UnitId combo, int index);
  // Puts the keyboard into the editable combo box and types lower-case letters.
  void TypeInto(UnitId combo, const std::string& letters);
  // Moves the pointer to (x, y) of the control; clicks there with the left (or right)
  // button, holding the keys of `keys` (kKeyCtrl, kKeyShift); clicks its centre.
  void MoveMouseTo(UnitId control, int x, int y);
  void ClickAt(UnitId control, int x, int y, bool right, int keys);
  void ClickCentre(UnitId control);
  // A left-button release at (x, y) of the control while Alt is held.
  void ReleaseLeftWithAlt(UnitId control, int x, int y);
  // What the list view's own control shows: the rows "r1", "r2" (with the cell
  // "上海虹桥" in column 2) and "r3", the first column left-aligned, the second centred, 60
  // pixels wide and headers that take clicks; and then no row at all.
  void ExpectTheViewShowsTheRows();
  void ExpectTheViewIsEmpty();
  // Whether the list view's own control comes to show `rows` rows; the ASCII text it shows
  // in a cell.
  bool ViewShowsRowCount(int rows);
  std::string ViewCellText(int row, int column);
};

TEST_F(RuntimeTest, DropDownRunsBeforeTheListOpensAndPickAfterTheSelectionTookEffect) {
  ClickComboArrow(kPick);
  ASSERT_TRUE(DispatchUntil([] { return ListIsOpen(kPick); }));
  EXPECT_FALSE(seen.listOpenAtDropDown);
  EXPECT_EQ(ComboItemCount(kWindow, kPick), 6) << "the list opened without the handler's item";
  ASSERT_NO_FATAL_FAILURE(ClickListItem(kPick, 5));
  ASSERT_TRUE(DispatchUntil([] { return !ListIsOpen(kPick); }));
  EXPECT_EQ(seen.events, (std::vector<std::string>{"drop-down", "picked"}));
  EXPECT_EQ(seen.selectionAtPick, 5);
  EXPECT_EQ(ComboEditText(kWindow, kPick), "added");
}

TEST_F(RuntimeTest, OnlyUserEditsRaiseEditChanged) {
  TypeInto(kEdit, "bj");
  EXPECT_EQ(seen.events, (std::vector<std::string>{"edited", "edited"}));
  EXPECT_EQ(ComboEditText(kWindow, kEdit), "bj");
  SetComboEditText(kWindow, kEdit, "sh");
  ComboAddItem(kWindow, kEdit, "x");
  SetComboSelection(kWindow, kEdit, 0);
  ComboRemoveAllItems(kWindow, kEdit);
  SetComboEditText(kWindow, kEdit, "gz");
  SetComboSelection(kWindow, kPick, 3);
  DispatchPending();
  EXPECT_EQ(seen.events.size(), 2u) << "a program write raised an event";
  EXPECT_EQ(ComboEditText(kWindow, kEdit), "gz");
}

TEST_F(RuntimeTest, SelectionIsClampedAndAddingKeepsIt) {
  struct Case {
    int requested;
    int selected;
  };
  for (const Case& c :
       {Case{2, 2}, Case{4, 4}, Case{5, 4}, Case{99, 4}, Case{-1, -1}, Case{-7, -1}}) {
    SetComboSelection(kWindow, kPick, c.requested);
    EXPECT_EQ(ComboSelection(kWindow, kPick), c.selected) << "requested " << c.requested;
  }
  SetComboSelection(kWindow, kPick, 1);
  EXPECT_EQ(ComboEditText(kWindow, kPick), "b");
  ComboRemoveAllItems(kWindow, kPick);
  SetComboSelection(kWindow, kPick, 0);
  EXPECT_EQ(ComboSelection(kWindow, kPick), -1);
  EXPECT_EQ(ComboEditText(kWindow, kPick), "");
  ComboAddItem(kWindow, kPick, "first");
  EXPECT_EQ(ComboSelection(kWindow, kPick), -1) << "adding an item selected it";
  EXPECT_EQ(ComboItemText(kWindow, kPick, 0), "first");
  EXPECT_EQ(ComboItemText(kWindow, kPick, 1), "");
  EXPECT_EQ(ComboItemText(kWindow, kPick, -1), "");

  SetComboEditText(kWindow, kEdit, "typed");
  ComboAddItem(kWindow, kEdit, "北京北"_gbk);
  EXPECT_EQ(ComboEditText(kWindow, kEdit), "typed");
  EXPECT_EQ(ComboItemText(kWindow, kEdit, 0), "北京北"_gbk);
  ComboRemoveAllItems(kWindow, kEdit);
  EXPECT_EQ(ComboEditText(kWindow, kEdit), "");
  EXPECT_EQ(ComboItemCount(kWindow, kEdit), 0);
}

TEST_F(RuntimeTest, ListRowsAndCellsReachTheView) {
  EXPECT_EQ(ListViewInsertRow(kWindow, kList, 0, "r1"), 0);
  EXPECT_EQ(ListViewInsertRow(kWindow, kList, 99, "r3"), 1);
  EXPECT_EQ(ListViewInsertRow(kWindow, kList, 1, "r2"), 1);
  ListViewSetCell(kWindow, kList, 1, 2, "上海虹桥"_gbk);
  ListViewSetCell(kWindow, kList, 1, 3, "outside");
  ListViewSetCell(kWindow, kList, 3, 0, "outside");
  ListViewSetCell(kWindow, kList, -1, 0, "outside");
  EXPECT_EQ(ListViewRowCount(kWindow, kList), 3);
  EXPECT_EQ(ListViewCell(kWindow, kList, 0, 0), "r1");
  EXPECT_EQ(ListViewCell(kWindow, kList, 1, 0), "r2");
  EXPECT_EQ(ListViewCell(kWindow, kList, 2, 0), "r3");
  EXPECT_EQ(ListViewCell(kWindow, kList, 1, 2), "上海虹桥"_gbk);
  EXPECT_EQ(ListViewCell(kWindow, kList, 1, 3), "");
  ASSERT_NO_FATAL_FAILURE(ExpectTheViewShowsTheRows());

  ListViewDeleteAllRows(kWindow, kList);
  EXPECT_EQ(ListViewRowCount(kWindow, kList), 0);
  ExpectTheViewIsEmpty();
}

// Whole tables handed to the three-column list: the rows each write leaves, as the
// runtime keeps them and as its control shows them.
TEST_F(RuntimeTest, ListRowsReplacedInOneWrite) {
  using Rows = std::vector<std::vector<Text>>;
  struct Case {
    const char* what;
    std::vector<Text> cells;
    int width;
    Rows rows;
  };
  const Case cases[] = {
      {"rows as wide as the list",
       {"a", "b", "c", "d", "e", "f"},
       3,
       {{"a", "b", "c"}, {"d", "e", "f"}}},
      {"narrower rows leave their last columns empty",
       {"a", "b", "c", "d", "e"},
       2,
       {{"a", "b", ""}, {"c", "d", ""}, {"e", "", ""}}},
      {"texts past the last column are dropped",
       {"a", "b", "c", "d", "e", "f", "g", "h"},
       4,
       {{"a", "b", "c"}, {"e", "f", "g"}}},
      {"a short last row is a row", {"a", "b", "c", "d"}, 3, {{"a", "b", "c"}, {"d", "", ""}}},
      {"no texts", {}, 3, {}},
      {"no width", {"a", "b"}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ListViewInsertRow(kWindow, kList, 0, "before");
    ListViewSetCell(kWindow, kList, 0, 2, "before");
    ListViewSetRows(kWindow, kList, c.cells, c.width);
    const int count = static_cast<int>(c.rows.size());
    ASSERT_EQ(ListViewRowCount(kWindow, kList), count);
    ASSERT_TRUE(ViewShowsRowCount(count));
    for (int row = 0; row < count; ++row) {
      for (int column = 0; column < 3; ++column) {
        EXPECT_EQ(ListViewCell(kWindow, kList, row, column), c.rows[row][column]);
        EXPECT_EQ(ViewCellText(row, column), c.rows[row][column]);
      }
    }
  }
  // The rows keep to the usual calls afterwards.
  ListViewSetRows(kWindow, kList, {"a", "b", "c", "d", "e", "f"}, 3);
  EXPECT_EQ(ListViewInsertRow(kWindow, kList, 1, "middle"), 1);
  ListViewSetCell(kWindow, kList, 2, 1, "set");
  EXPECT_EQ(ListViewRowCount(kWindow, kList), 3);
  EXPECT_EQ(ListViewCell(kWindow, kList, 1, 0), "middle");
  EXPECT_EQ(ListViewCell(kWindow, kList, 1, 1), "");
  EXPECT_EQ(ListViewCell(kWindow, kList, 2, 0), "d");
  EXPECT_EQ(ListViewCell(kWindow, kList, 2, 1), "set");
  EXPECT_TRUE(seen.events.empty()) << "a program write raised an event";
  ListViewDeleteAllRows(kWindow, kList);
}

TEST_F(RuntimeTest, MouseMovesCarryClientCoordinatesAndKeys) {
  MoveMouseTo(kLabel, 17, 5);
  EXPECT_EQ(seen.mouseX, 17);
  EXPECT_EQ(seen.mouseY, 5);
  EXPECT_EQ(seen.mouseKeys, 0);
  ClickAt(kLabel, 3, 4, /*right=*/true, 0);
  EXPECT_TRUE(seen.events.empty()) << "a right-button release was reported";
  ClickAt(kLabel, 8, 9, /*right=*/false, kKeyCtrl | kKeyShift);
  EXPECT_EQ(seen.events, std::vector<std::string>{"released at 8,9 keys 3"});
  ReleaseLeftWithAlt(kLabel, 1, 2);
  EXPECT_EQ(seen.events.back(), "released at 1,2 keys 4");
}

TEST_F(RuntimeTest, HandlersRunNestedWhileAHandlerWaits) {
  ClickCentre(kButton);
  DispatchUntil([] { return !seen.inClick; });
  EXPECT_GE(seen.ticksDuringClick, 3);
  EXPECT_FALSE(seen.inClick);
}

TEST_F(RuntimeTest, TimerTicksOnlyWhileItHasAnInterval) {
  EXPECT_EQ(TimerInterval(kWindow, kTimer), 0);
  DispatchFor(100);
  EXPECT_EQ(seen.ticks, 0);
  SetTimerInterval(kWindow, kTimer, 10);
  EXPECT_EQ(TimerInterval(kWindow, kTimer), 10);
  EXPECT_TRUE(DispatchUntil([] { return seen.ticks >= 3; }));
  SetTimerInterval(kWindow, kTimer, 0);
  const int stoppedAt = seen.ticks;
  DispatchFor(100);
  EXPECT_EQ(seen.ticks, stoppedAt);
}

// A close guard that closes the window itself, as the program's ending would while the
// guard asks the user.
struct GuardSeen {
  int calls = 0;
  bool standing = false;  // the window still stood when the program had destroyed it
} guardSeen;

bool GuardThatDestroysTheWindow() {
  ++guardSeen.calls;
  RuntimeDestroyWindow(kWindow);
  guardSeen.standing = WatchedWindowStands();
  return true;
}

// The close guard runs as a handler does: a window destroyed from inside the guard is gone
// for the program at once, but its own window goes only once the guard has returned (the
// user's closing of it is still under way), and the user's closing then closes nothing.
TEST_F(RuntimeTest, TheCloseGuardRunsAsAHandlerDoes) {
  guardSeen = GuardSeen();
  WatchTheWindow();
  SetWindowCloseGuard(kWindow, GuardThatDestroysTheWindow);
  CloseAsTheUserDoes();
  EXPECT_EQ(guardSeen.calls, 1);
  EXPECT_TRUE(guardSeen.standing);
  EXPECT_FALSE(WindowIsBuilt(kWindow));
  EXPECT_TRUE(DispatchUntil([] { return !WatchedWindowStands(); }));
}

TEST_F(RuntimeTest, AWindowCannotBeLoadedTwiceNorFromAnUnsoundLayout) {
  EXPECT_FALSE(RuntimeLoadWindow(TestWindow(), {}));
  WindowLayout orphan = TestWindow();
  orphan.id = kWindow + 1;
  orphan.controls[0].parent = 0x16019999u;
  EXPECT_FALSE(RuntimeLoadWindow(orphan, {}));
  EXPECT_FALSE(WindowIsBuilt(kWindow + 1));
  // Two frames, each on the other: no chain of parents reaches the window.
  WindowLayout circle = TestWindow();
  circle.id = kWindow + 2;
  ControlLayout outer = Control(0x1601000Au, ControlKind::ShapeBox, 300, 200, 100, 100);
  ControlLayout inner = Control(0x1601000Bu, ControlKind::ShapeBox, 10, 10, 50, 50);
  outer.parent = inner.id;
  inner.parent = outer.id;
  circle.controls.push_back(outer);
  circle.controls.push_back(inner);
  EXPECT_FALSE(RuntimeLoadWindow(circle, {}));
  EXPECT_FALSE(WindowIsBuilt(kWindow + 2));
}

}  // namespace
