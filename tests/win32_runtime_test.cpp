// The Win32 runtime's promises to handlers, on a small window of its own and with real
// input: which user actions raise which events and when, that program writes raise
// none, the combo-box selection rules, the list view's rows, mouse key state, nested
// dispatch and the busy pointer.
#include <gtest/gtest.h>

#include "support/win32_input.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gui_runtime.h"
#include "platform/text.h"
#include "platform/win32/gui/runtime_handles.h"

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

bool ListOpen(UnitId combo) {
  return SendMessageW(RuntimeControlHandle(kWindow, combo), CB_GETDROPPEDSTATE, 0, 0) != 0;
}

void OnDropDown(int, int, int) {
  seen.events.push_back("drop-down");
  seen.listOpenAtDropDown = ListOpen(kPick);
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
// Waits inside the handler, dispatching messages, as a request does.
void OnButton(int, int, int) {
  seen.inClick = true;
  SetTimerInterval(kWindow, kTimer, 5);
  PumpUntil([] { return seen.ticksDuringClick >= 3; }, 5000);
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
  WindowLayout layout{
      .id = kWindow, .left = 0, .top = 0, .width = 420, .height = 340, .title = "runtime test"};
  ControlLayout pick = Control(kPick, ControlKind::ComboBox, 10, 10, 120, 20);
  pick.items = {"a", "b", "c", "d", "e"};
  pick.selection = 0;
  ControlLayout edit = Control(kEdit, ControlKind::ComboBox, 140, 10, 120, 20);
  edit.comboStyle = ComboStyle::Editable;
  ControlLayout list = Control(kList, ControlKind::ListView, 10, 40, 300, 150);
  list.columns = {{"one", 60, Alignment::Centre},
                  {"two", 60, Alignment::Centre},
                  {"three", 60, Alignment::Left}};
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
    window = RuntimeWindowHandle(kWindow);
    ASSERT_TRUE(IsWindowVisible(window));
    BringToFront(window);
  }
  void TearDown() override {
    RuntimeDestroyWindow(kWindow);
    PumpFor(20);
  }
  HWND handle(UnitId id) { return RuntimeControlHandle(kWindow, id); }
  RECT clientOf(UnitId id) {
    RECT rect;
    GetClientRect(handle(id), &rect);
    return rect;
  }

  HWND window = nullptr;
};

TEST_F(RuntimeTest, DropDownRunsBeforeTheListOpensAndPickAfterTheSelectionTookEffect) {
  const RECT box = clientOf(kPick);
  Click(handle(kPick), box.right - 8, box.bottom / 2);
  ASSERT_TRUE(PumpUntil([] { return ListOpen(kPick); }));
  EXPECT_FALSE(seen.listOpenAtDropDown);
  EXPECT_EQ(ComboItemCount(kWindow, kPick), 6) << "the list opened without the handler's item";
  COMBOBOXINFO info{sizeof(info)};
  ASSERT_TRUE(GetComboBoxInfo(handle(kPick), &info));
  RECT item{};
  ASSERT_NE(SendMessageW(info.hwndList, LB_GETITEMRECT, 5, reinterpret_cast<LPARAM>(&item)),
            LB_ERR);
  EXPECT_LE(item.bottom, clientOf(kPick).bottom + 20 * 20) << "the new item is not in the list";
  Click(info.hwndList, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
  ASSERT_TRUE(PumpUntil([] { return !ListOpen(kPick); }));
  EXPECT_EQ(seen.events, (std::vector<std::string>{"drop-down", "picked"}));
  EXPECT_EQ(seen.selectionAtPick, 5);
  EXPECT_EQ(ComboEditText(kWindow, kPick), "added");
}

TEST_F(RuntimeTest, KeysInTheOpenListMoveTheHighlightAndEnterPicksOnce) {
  struct Case {
    const char* name;
    int selection;  // before the list opens
    WORD open;      // with Alt held for VK_DOWN
    int highlighted;
    std::vector<WORD> keys;
    WORD close;
    int after;  // the selection afterwards
  };
  const Case cases[] = {
      {"none selected, F4", -1, VK_F4, 0, {VK_DOWN}, VK_RETURN, 1},
      {"third selected, Alt+Down", 2, VK_DOWN, 2, {VK_UP, VK_UP, VK_DOWN}, VK_RETURN, 1},
      {"Escape leaves the box as it was", 2, VK_F4, 2, {VK_DOWN, VK_DOWN}, VK_ESCAPE, 2},
  };
  // The pointer rests away from where the list drops, where it would highlight an item.
  MoveMouse(window, 300, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetComboSelection(kWindow, kPick, c.selection);
    SetFocus(handle(kPick));
    seen.events.clear();
    if (c.open == VK_DOWN)
      PressKey(VK_DOWN, {VK_MENU});
    else
      PressKey(c.open);
    ASSERT_TRUE(PumpUntil([] { return ListOpen(kPick); }));
    COMBOBOXINFO info{sizeof(info)};
    ASSERT_TRUE(GetComboBoxInfo(handle(kPick), &info));
    EXPECT_EQ(SendMessageW(info.hwndList, LB_GETCURSEL, 0, 0), c.highlighted);
    for (WORD key : c.keys) PressKey(key);
    EXPECT_EQ(seen.events, std::vector<std::string>{"drop-down"}) << "the highlight raised a pick";
    PressKey(c.close);
    ASSERT_TRUE(PumpUntil([] { return !ListOpen(kPick); }));
    EXPECT_EQ(ComboSelection(kWindow, kPick), c.after);
    const bool picked = c.close == VK_RETURN;
    std::vector<std::string> events = {"drop-down"};
    if (picked) events.push_back("picked");
    EXPECT_EQ(seen.events, events);
    if (picked) {
      EXPECT_EQ(seen.selectionAtPick, c.after);
    }
  }
}

TEST_F(RuntimeTest, AClickOutsideTheOpenListClosesItAndStillReachesWhatItHits) {
  const RECT box = clientOf(kPick);
  Click(handle(kPick), box.right - 8, box.bottom / 2);
  ASSERT_TRUE(PumpUntil([] { return ListOpen(kPick); }));
  Click(handle(kCheck), 6, 8);
  EXPECT_FALSE(ListOpen(kPick));
  EXPECT_FALSE(IsChecked(kWindow, kCheck)) << "the click did not reach the check box";
  EXPECT_EQ(seen.events, (std::vector<std::string>{"drop-down", "check clicked"}));
  // A click on the box's own arrow only closes the list.
  Click(handle(kPick), box.right - 8, box.bottom / 2);
  ASSERT_TRUE(PumpUntil([] { return ListOpen(kPick); }));
  Click(handle(kPick), box.right - 8, box.bottom / 2);
  PumpFor(100);
  EXPECT_FALSE(ListOpen(kPick));
  EXPECT_EQ(std::count(seen.events.begin(), seen.events.end(), "drop-down"), 2);
  EXPECT_EQ(ComboSelection(kWindow, kPick), 0) << "closing the list changed the selection";
}

TEST_F(RuntimeTest, OnlyUserEditsRaiseEditChanged) {
  const RECT box = clientOf(kEdit);
  Click(handle(kEdit), 10, box.bottom / 2);
  TypeKeys("BJ");
  EXPECT_EQ(seen.events, (std::vector<std::string>{"edited", "edited"}));
  EXPECT_EQ(ComboEditText(kWindow, kEdit), "bj");
  SetComboEditText(kWindow, kEdit, "sh");
  ComboAddItem(kWindow, kEdit, "x");
  SetComboSelection(kWindow, kEdit, 0);
  ComboRemoveAllItems(kWindow, kEdit);
  SetComboEditText(kWindow, kEdit, "gz");
  SetComboSelection(kWindow, kPick, 3);
  PumpFor(50);
  EXPECT_EQ(seen.events.size(), 2u) << "a program write raised an event";
  EXPECT_EQ(ComboEditText(kWindow, kEdit), "gz");
}

TEST_F(RuntimeTest, PuttingTheEmptiedTextBackLeavesTheUsersFieldAsItWas) {
  seen.refillOnEdit = true;
  const RECT box = clientOf(kEdit);
  Click(handle(kEdit), 10, box.bottom / 2);
  TypeKeys("BJS");
  // Each letter went in after the one before: the caret stayed at the end.
  EXPECT_EQ(ComboEditText(kWindow, kEdit), "bjs");
  EXPECT_EQ(ComboItemCount(kWindow, kEdit), 1);
  EXPECT_EQ(ComboItemText(kWindow, kEdit, 0), "bjs1");
  HWND field = FindWindowExW(handle(kEdit), nullptr, L"Edit", nullptr);
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(SendMessageW(field, EM_CANUNDO, 0, 0)) << "the undo history was lost";
  // Emptied and not given back, the field is empty once the handler has returned.
  ComboRemoveAllItems(kWindow, kEdit);
  EXPECT_EQ(ComboEditText(kWindow, kEdit), "");
  PumpFor(30);
  EXPECT_EQ(GetWindowTextLengthW(handle(kEdit)), 0);
}

TEST_F(RuntimeTest, PickOnlyBoxTakesNoTypedText) {
  EXPECT_EQ(FindWindowExW(handle(kPick), nullptr, L"Edit", nullptr), nullptr)
      << "a pick-only box has an edit field";
  EXPECT_NE(FindWindowExW(handle(kEdit), nullptr, L"Edit", nullptr), nullptr)
      << "an editable box has no edit field";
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

std::wstring ViewCell(HWND list, int row, int column) {
  wchar_t text[64] = L"";
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 64;
  SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  return text;
}

int ColumnFormat(HWND list, int column) {
  LVCOLUMNW info{};
  info.mask = LVCF_FMT;
  SendMessageW(list, LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&info));
  return info.fmt & LVCFMT_JUSTIFYMASK;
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

  HWND list = handle(kList);
  EXPECT_TRUE(GetWindowLongW(list, GWL_STYLE) & LVS_OWNERDATA);
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(ViewCell(list, 0, 0), L"r1");
  EXPECT_EQ(ViewCell(list, 1, 2), L"\x4E0A\x6D77\x8679\x6865");  // 上海虹桥
  // The first column is left-aligned whatever its layout says.
  EXPECT_EQ(ColumnFormat(list, 0), LVCFMT_LEFT);
  EXPECT_EQ(ColumnFormat(list, 1), LVCFMT_CENTER);
  EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), 60);
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  EXPECT_FALSE(GetWindowLongW(header, GWL_STYLE) & HDS_BUTTONS) << "the headers react to clicks";

  ListViewDeleteAllRows(kWindow, kList);
  EXPECT_EQ(ListViewRowCount(kWindow, kList), 0);
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
}

// Whole tables handed to the three-column list: the rows each write leaves, as the
// runtime keeps them and as the control shows them.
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
  HWND list = handle(kList);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ListViewInsertRow(kWindow, kList, 0, "before");
    ListViewSetCell(kWindow, kList, 0, 2, "before");
    ListViewSetRows(kWindow, kList, c.cells, c.width);
    const int count = static_cast<int>(c.rows.size());
    ASSERT_EQ(ListViewRowCount(kWindow, kList), count);
    ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), count);
    for (int row = 0; row < count; ++row) {
      for (int column = 0; column < 3; ++column) {
        EXPECT_EQ(ListViewCell(kWindow, kList, row, column), c.rows[row][column]);
        const std::string& text = c.rows[row][column];
        EXPECT_EQ(ViewCell(list, row, column), std::wstring(text.begin(), text.end()));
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
  HWND label = handle(kLabel);
  MoveMouse(label, 17, 5);
  EXPECT_EQ(seen.mouseX, 17);
  EXPECT_EQ(seen.mouseY, 5);
  EXPECT_EQ(seen.mouseKeys, 0);
  Click(label, 3, 4, /*right=*/true);
  EXPECT_TRUE(seen.events.empty()) << "a right-button release was reported";
  Click(label, 8, 9, false, {VK_CONTROL, VK_SHIFT});
  EXPECT_EQ(seen.events, std::vector<std::string>{"released at 8,9 keys 3"});
  // Alt alone would open the window menu when released: its state is set for the
  // thread, and the release reaches the label as a posted message.
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_MENU] = 0x80;
  SetKeyboardState(keys);
  PostMessageW(label, WM_LBUTTONUP, 0, MAKELPARAM(1, 2));
  PumpFor(30);
  keys[VK_MENU] = 0;
  SetKeyboardState(keys);
  EXPECT_EQ(seen.events.back(), "released at 1,2 keys 4");
}

TEST_F(RuntimeTest, HandlersRunNestedWhileAHandlerWaits) {
  const RECT button = clientOf(kButton);
  Click(handle(kButton), button.right / 2, button.bottom / 2);
  PumpUntil([] { return !seen.inClick; });
  EXPECT_GE(seen.ticksDuringClick, 3);
  EXPECT_FALSE(seen.inClick);
}

TEST_F(RuntimeTest, BoxesToggleBeforeTheirEventAndProgramWritesRaiseNone) {
  Click(handle(kCheck), 6, 8);
  EXPECT_EQ(seen.events, std::vector<std::string>{"check clicked"});
  EXPECT_FALSE(seen.checkedAtClick) << "the handler ran before the box toggled";
  Click(handle(kRadioB), 6, 8);
  EXPECT_TRUE(IsChecked(kWindow, kRadioB));
  EXPECT_FALSE(IsChecked(kWindow, kRadioA)) << "selecting one radio button kept the other";
  EXPECT_EQ(seen.events.back(), "radio b clicked");

  seen.events.clear();
  SetChecked(kWindow, kCheck, true);
  SetChecked(kWindow, kRadioA, true);
  SetControlCaption(kWindow, kButton, "other");
  SetControlCaption(kWindow, kLabel, "caption");
  SetControlLeft(kWindow, kLabel, 30);
  PumpFor(50);
  EXPECT_TRUE(seen.events.empty()) << "a program write raised " << seen.events.front();
  EXPECT_TRUE(IsChecked(kWindow, kRadioA));
  EXPECT_FALSE(IsChecked(kWindow, kRadioB)) << "a program selection kept the other button";
  EXPECT_EQ(ControlCaption(kWindow, kButton), "other");
  wchar_t caption[16];
  GetWindowTextW(handle(kButton), caption, 16);
  EXPECT_STREQ(caption, L"other");
  EXPECT_EQ(ControlLeft(kWindow, kLabel), 30);
}

TEST_F(RuntimeTest, TimerTicksOnlyWhileItHasAnInterval) {
  EXPECT_EQ(TimerInterval(kWindow, kTimer), 0);
  PumpFor(100);
  EXPECT_EQ(seen.ticks, 0);
  SetTimerInterval(kWindow, kTimer, 10);
  EXPECT_EQ(TimerInterval(kWindow, kTimer), 10);
  EXPECT_TRUE(PumpUntil([] { return seen.ticks >= 3; }));
  SetTimerInterval(kWindow, kTimer, 0);
  const int stoppedAt = seen.ticks;
  PumpFor(100);
  EXPECT_EQ(seen.ticks, stoppedAt);
}

TEST_F(RuntimeTest, BusyPointerShowsWhileASectionIsOpen) {
  const HCURSOR busy = LoadCursorW(nullptr, IDC_APPSTARTING);
  const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  HWND label = handle(kLabel);
  MoveMouse(label, 40, 5);
  EXPECT_EQ(GetCursor(), arrow);
  BeginBusyPointer();
  BeginBusyPointer();
  EXPECT_EQ(GetCursor(), busy);
  MoveMouse(handle(kList), 40, 40);
  EXPECT_EQ(GetCursor(), busy) << "the pointer lost the busy shape over a control";
  EndBusyPointer();
  MoveMouse(label, 50, 5);
  EXPECT_EQ(GetCursor(), busy) << "the inner section ended the outer one";
  EndBusyPointer();
  MoveMouse(label, 60, 5);
  EXPECT_EQ(GetCursor(), arrow);
  EndBusyPointer();  // one end too many changes nothing
  BeginBusyPointer();
  EXPECT_EQ(GetCursor(), busy);
  EndBusyPointer();
}

TEST_F(RuntimeTest, TabMovesThroughTheBoxesInLayoutOrderPastTheLabel) {
  SetFocus(handle(kPick));
  TypeKeys("\t");
  EXPECT_EQ(GetParent(GetFocus()), handle(kEdit)) << "Tab did not reach the editable box";
  TypeKeys("\t");
  EXPECT_EQ(GetFocus(), handle(kList));
  TypeKeys("\t");
  EXPECT_EQ(GetFocus(), handle(kButton)) << "Tab stopped at the label";
}

TEST_F(RuntimeTest, AWindowCannotBeLoadedTwiceNorFromAnUnsoundLayout) {
  EXPECT_FALSE(RuntimeLoadWindow(TestWindow(), {}));
  WindowLayout orphan = TestWindow();
  orphan.id = kWindow + 1;
  orphan.controls[0].parent = 0x16019999u;
  EXPECT_FALSE(RuntimeLoadWindow(orphan, {}));
  EXPECT_EQ(RuntimeWindowHandle(kWindow + 1), nullptr);
}

}  // namespace
