// The runtime's promises to handlers (support/runtime_cases.h) on the Win32 runtime, with
// real input; and what holds on this runtime only: the keys in the open list, a click
// outside it, the user's field when a handler refills the list, pick-only boxes, check
// boxes and radio buttons, the busy pointer and Tab.
#include <gtest/gtest.h>

#include "support/win32_input.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win32/gui/runtime_handles.h"
#include "support/runtime_cases.h"
#include "support/runtime_table_cases.h"

namespace {

// Looks the control up on every call instead of keeping it, so a helper called after the window
// was rebuilt gets the present control.
HWND Handle(UnitId id) {
  return RuntimeControlHandle(kWindow, id);
}

// A client rectangle starts at 0,0, so its right and bottom are the width and height. The helpers
// that halve them for a middle point rely on that.
RECT ClientOf(UnitId id) {
  RECT rect;
  GetClientRect(Handle(id), &rect);
  return rect;
}

void DispatchFor(int milliseconds) {
  PumpFor(milliseconds);
}

void DispatchPending() {
  PumpUntilDrained();
}

bool DispatchUntil(const std::function<bool()>& done, int milliseconds) {
  return PumpUntil(done, milliseconds);
}

bool ListIsOpen(UnitId combo) {
  return SendMessageW(Handle(combo), CB_GETDROPPEDSTATE, 0, 0) != 0;
}

// Kept as a raw handle, because a lookup by id would answer for a later window built under the
// same id.
HWND watched = nullptr;

// Sent, not posted: the window procedure has dealt with WM_CLOSE by the time this returns.
// Whatever that handling posted still waits in the queue.
void CloseAsTheUserDoes() {
  SendMessageW(RuntimeWindowHandle(kWindow), WM_CLOSE, 0, 0);
}

void WatchTheWindow() {
  watched = RuntimeWindowHandle(kWindow);
}

// False until WatchTheWindow has run, and again once that very window is destroyed.
bool WatchedWindowStands() {
  return watched != nullptr && IsWindow(watched);
}

// Real keys and clicks go to what is in front, so this comes before any input. A hidden window
// ends the function here, before it is brought forward.
void RuntimeTest::ReadyForInput() {
  HWND window = RuntimeWindowHandle(kWindow);
  ASSERT_TRUE(IsWindowVisible(window));
  BringToFront(window);
}

bool RuntimeTest::WindowIsBuilt(WindowId window) {
  return RuntimeWindowHandle(window) != nullptr;
}

void RuntimeTest::ClickComboArrow(UnitId combo) {
  const RECT box = ClientOf(combo);
  // Eight pixels in from the right edge lands on the drop arrow: a box 100 wide and 24 high is
  // clicked at 92,12.
  Click(Handle(combo), box.right - 8, box.bottom / 2);
}

// The open list is a window of its own, so its handle comes from the combo's info, and both the
// item's rectangle and the click are in the list's coordinates. The list has to be open already.
void RuntimeTest::ClickListItem(UnitId combo, int index) {
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(GetComboBoxInfo(Handle(combo), &info));
  RECT item{};
  ASSERT_NE(SendMessageW(info.hwndList, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item)),
            LB_ERR);
  // A rectangle is also given for an item scrolled out of sight, where a click would miss. The
  // bottom may be at most 400 pixels more than the box's height, so 424 for a box 24 high.
  EXPECT_LE(item.bottom, ClientOf(combo).bottom + 20 * 20) << "the new item is not in the list";
  Click(info.hwndList, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
}

void RuntimeTest::TypeInto(UnitId combo, const std::string& letters) {
  const RECT box = ClientOf(combo);
  // Ten pixels from the left is inside the text field, clear of the arrow; the click gives the
  // field the focus that the keys need.
  Click(Handle(combo), 10, box.bottom / 2);
  std::string keys = letters;  // the keys of the letters
  // A letter's key code is its capital's character code, so "bjs" is sent as the keys B, J, S and
  // arrives in lower case without Shift. Other characters pass unchanged.
  for (char& c : keys) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  TypeKeys(keys);
}

void RuntimeTest::MoveMouseTo(UnitId control, int x, int y) {
  MoveMouse(Handle(control), x, y);
}

// Takes either no keys or Ctrl and Shift together. Any other set fails the assertion and returns
// before a click is made.
void RuntimeTest::ClickAt(UnitId control, int x, int y, bool right, int keys) {
  if (keys == (kKeyCtrl | kKeyShift)) {
    Click(Handle(control), x, y, right, {VK_CONTROL, VK_SHIFT});
  } else {
    ASSERT_EQ(keys, 0) << "no such key set in these cases";
    Click(Handle(control), x, y, right);
  }
}

void RuntimeTest::ClickCentre(UnitId control) {
  const RECT rect = ClientOf(control);
  Click(Handle(control), rect.right / 2, rect.bottom / 2);
}

// Alt alone would open the window menu when released: its state is set for the thread, and
// the release reaches the control as a posted message.
void RuntimeTest::ReleaseLeftWithAlt(UnitId control, int x, int y) {
  BYTE keys[256];
  GetKeyboardState(keys);
  // The high bit of an entry marks the key as held down.
  keys[VK_MENU] = 0x80;
  SetKeyboardState(keys);
  PostMessageW(Handle(control), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  // The queue is drained before Alt is cleared: the release was only posted, and its handler must
  // run while the key still reads as down.
  PumpUntilDrained();
  keys[VK_MENU] = 0;
  SetKeyboardState(keys);
}

// The row goes in the message's wParam and the column in iSubItem. The buffer holds 63 characters
// and the terminator, so a longer text is cut.
std::wstring ViewCell(HWND list, int row, int column) {
  wchar_t text[64] = L"";
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 64;
  SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  return text;
}

// The format word also carries image and other flags; the mask leaves the alignment alone, so it
// can be compared with LVCFMT_LEFT and its like.
int ColumnFormat(HWND list, int column) {
  LVCOLUMNW info{};
  info.mask = LVCF_FMT;
  SendMessageW(list, LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&info));
  return info.fmt & LVCFMT_JUSTIFYMASK;
}

void RuntimeTest::ExpectTheViewShowsTheRows() {
  HWND list = Handle(kList);
  // With LVS_OWNERDATA the control keeps no row texts and asks for them when needed, so the cell
  // checks below exercise the runtime's answers and not a stored copy.
  EXPECT_TRUE(GetWindowLongW(list, GWL_STYLE) & LVS_OWNERDATA);
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(ViewCell(list, 0, 0), L"r1");
  EXPECT_EQ(ViewCell(list, 1, 2), L"\x4E0A\x6D77\x8679\x6865");  // 上海虹桥
  // The first column is left-aligned whatever its layout says.
  EXPECT_EQ(ColumnFormat(list, 0), LVCFMT_LEFT);
  EXPECT_EQ(ColumnFormat(list, 1), LVCFMT_CENTER);
  EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), 60);
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  EXPECT_TRUE(GetWindowLongW(header, GWL_STYLE) & HDS_BUTTONS) << "the headers take no clicks";
}

void RuntimeTest::ExpectTheViewIsEmpty() {
  EXPECT_EQ(SendMessageW(Handle(kList), LVM_GETITEMCOUNT, 0, 0), 0);
}

bool RuntimeTest::ViewShowsRowCount(int rows) {
  return SendMessageW(Handle(kList), LVM_GETITEMCOUNT, 0, 0) == rows;
}

std::string RuntimeTest::ViewCellText(int row, int column) {
  const std::wstring shown = ViewCell(Handle(kList), row, column);
  return std::string(shown.begin(), shown.end());  // the cases' texts are ASCII
}

// Moving the highlight must stay silent; only the closing Enter may raise "picked", and once.
// Hence the events are compared as whole lists, before and after the closing key.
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
  // With nothing selected, the list opens on item 0, Down moves to 1 and Enter picks 1. From item
  // 2, Up, Up, Down goes 1, 0, 1. Escape drops the moves and leaves 2 selected.
  const Case cases[] = {
      {"none selected, F4", -1, VK_F4, 0, {VK_DOWN}, VK_RETURN, 1},
      {"third selected, Alt+Down", 2, VK_DOWN, 2, {VK_UP, VK_UP, VK_DOWN}, VK_RETURN, 1},
      {"Escape leaves the box as it was", 2, VK_F4, 2, {VK_DOWN, VK_DOWN}, VK_ESCAPE, 2},
  };
  // The pointer rests away from where the list drops, where it would highlight an item.
  MoveMouse(RuntimeWindowHandle(kWindow), 300, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetComboSelection(kWindow, kPick, c.selection);
    SetFocus(Handle(kPick));
    // Cleared after the setup, so that the exact comparisons below see only what this case's keys
    // raised.
    seen.events.clear();
    // Down without Alt would change the selection of the closed box instead of opening the list.
    if (c.open == VK_DOWN)
      PressKey(VK_DOWN, {VK_MENU});
    else
      PressKey(c.open);
    ASSERT_TRUE(PumpUntil([] { return ListIsOpen(kPick); }));
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetComboBoxInfo(Handle(kPick), &info));
    EXPECT_EQ(SendMessageW(info.hwndList, LB_GETCURSEL, 0, 0), c.highlighted);
    for (WORD key : c.keys) PressKey(key);
    EXPECT_EQ(seen.events, std::vector<std::string>{"drop-down"}) << "the highlight raised a pick";
    PressKey(c.close);
    ASSERT_TRUE(PumpUntil([] { return !ListIsOpen(kPick); }));
    EXPECT_EQ(ComboSelection(kWindow, kPick), c.after);
    const bool picked = c.close == VK_RETURN;
    std::vector<std::string> events = {"drop-down"};
    if (picked) events.push_back("picked");
    EXPECT_EQ(seen.events, events);
    if (picked) {
      // The handler must already see the new selection when its event arrives, not the one from
      // before the list opened.
      EXPECT_EQ(seen.selectionAtPick, c.after);
    }
  }
}

TEST_F(RuntimeTest, AClickOutsideTheOpenListClosesItAndStillReachesWhatItHits) {
  const RECT box = ClientOf(kPick);
  Click(Handle(kPick), box.right - 8, box.bottom / 2);
  ASSERT_TRUE(PumpUntil([] { return ListIsOpen(kPick); }));
  // One click has to do two things: close the list and toggle the check box, which starts out
  // checked and so ends unchecked.
  Click(Handle(kCheck), 6, 8);
  EXPECT_FALSE(ListIsOpen(kPick));
  EXPECT_FALSE(IsChecked(kWindow, kCheck)) << "the click did not reach the check box";
  EXPECT_EQ(seen.events, (std::vector<std::string>{"drop-down", "check clicked"}));
  // A click on the box's own arrow only closes the list.
  Click(Handle(kPick), box.right - 8, box.bottom / 2);
  ASSERT_TRUE(PumpUntil([] { return ListIsOpen(kPick); }));
  Click(Handle(kPick), box.right - 8, box.bottom / 2);
  PumpUntil([] { return !ListIsOpen(kPick); });
  EXPECT_FALSE(ListIsOpen(kPick));
  // Of the four clicks only the first and third open the list. A third "drop-down" would mean that
  // the closing click on the arrow had opened it again.
  EXPECT_EQ(std::count(seen.events.begin(), seen.events.end(), "drop-down"), 2);
  EXPECT_EQ(ComboSelection(kWindow, kPick), 0) << "closing the list changed the selection";
}

TEST_F(RuntimeTest, PuttingTheEmptiedTextBackLeavesTheUsersFieldAsItWas) {
  // Makes the fixture's handler refill the list on each edit, which empties the combo while the
  // user is still typing in it.
  seen.refillOnEdit = true;
  const RECT box = ClientOf(kEdit);
  Click(Handle(kEdit), 10, box.bottom / 2);
  TypeKeys("BJS");
  // Each letter went in after the one before: the caret stayed at the end.
  EXPECT_EQ(ComboEditText(kWindow, kEdit), "bjs");
  EXPECT_EQ(ComboItemCount(kWindow, kEdit), 1);
  EXPECT_EQ(ComboItemText(kWindow, kEdit, 0), "bjs1");
  HWND field = FindWindowExW(Handle(kEdit), nullptr, L"Edit", nullptr);
  ASSERT_NE(field, nullptr);
  // Setting an edit field's text from the program discards its undo history, so an undo still on
  // offer shows that the field was not rewritten.
  EXPECT_TRUE(SendMessageW(field, EM_CANUNDO, 0, 0)) << "the undo history was lost";
  // Emptied and not given back, the field is empty once the handler has returned.
  ComboRemoveAllItems(kWindow, kEdit);
  // The runtime's answer is empty at once, while the control's own text is checked only after the
  // queue has drained, as the field may be written later than the call.
  EXPECT_EQ(ComboEditText(kWindow, kEdit), "");
  PumpUntilDrained();
  EXPECT_EQ(GetWindowTextLengthW(Handle(kEdit)), 0);
}

// The child of class Edit is what accepts typing in a combo box, so its presence tells the two
// kinds of box apart.
TEST_F(RuntimeTest, PickOnlyBoxTakesNoTypedText) {
  EXPECT_EQ(FindWindowExW(Handle(kPick), nullptr, L"Edit", nullptr), nullptr)
      << "a pick-only box has an edit field";
  EXPECT_NE(FindWindowExW(Handle(kEdit), nullptr, L"Edit", nullptr), nullptr)
      << "an editable box has no edit field";
}

TEST_F(RuntimeTest, BoxesToggleBeforeTheirEventAndProgramWritesRaiseNone) {
  Click(Handle(kCheck), 6, 8);
  EXPECT_EQ(seen.events, std::vector<std::string>{"check clicked"});
  // The box starts checked, so the handler sees false only if the toggle came before the event.
  EXPECT_FALSE(seen.checkedAtClick) << "the handler ran before the box toggled";
  Click(Handle(kRadioB), 6, 8);
  EXPECT_TRUE(IsChecked(kWindow, kRadioB));
  EXPECT_FALSE(IsChecked(kWindow, kRadioA)) << "selecting one radio button kept the other";
  EXPECT_EQ(seen.events.back(), "radio b clicked");

  // The user's clicks above raised events of their own; from here on only program writes happen,
  // and the list must stay empty.
  seen.events.clear();
  SetChecked(kWindow, kCheck, true);
  SetChecked(kWindow, kRadioA, true);
  SetControlCaption(kWindow, kButton, "other");
  SetControlCaption(kWindow, kLabel, "caption");
  SetControlLeft(kWindow, kLabel, 30);
  PumpUntilDrained();
  // front() needs a non-empty list. The message is built only when the expectation fails, and then
  // there is at least one event.
  EXPECT_TRUE(seen.events.empty()) << "a program write raised " << seen.events.front();
  EXPECT_TRUE(IsChecked(kWindow, kRadioA));
  EXPECT_FALSE(IsChecked(kWindow, kRadioB)) << "a program selection kept the other button";
  EXPECT_EQ(ControlCaption(kWindow, kButton), "other");
  // ControlCaption is the runtime's answer; the window is asked too, to show that the caption
  // reached the screen's control.
  wchar_t caption[16];
  GetWindowTextW(Handle(kButton), caption, 16);
  EXPECT_STREQ(caption, L"other");
  EXPECT_EQ(ControlLeft(kWindow, kLabel), 30);
}

// Sections nest, and the busy shape lasts until the outermost ends. The pointer is moved before
// most checks because the system asks for a shape anew when the mouse moves.
TEST_F(RuntimeTest, BusyPointerShowsWhileASectionIsOpen) {
  const HCURSOR busy = LoadCursorW(nullptr, IDC_APPSTARTING);
  const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  HWND label = Handle(kLabel);
  MoveMouse(label, 40, 5);
  EXPECT_EQ(GetCursor(), arrow);
  BeginBusyPointer();
  BeginBusyPointer();
  // Checked without moving the mouse: the shape must change as soon as the section opens.
  EXPECT_EQ(GetCursor(), busy);
  MoveMouse(Handle(kList), 40, 40);
  EXPECT_EQ(GetCursor(), busy) << "the pointer lost the busy shape over a control";
  EndBusyPointer();
  MoveMouse(label, 50, 5);
  EXPECT_EQ(GetCursor(), busy) << "the inner section ended the outer one";
  EndBusyPointer();
  MoveMouse(label, 60, 5);
  EXPECT_EQ(GetCursor(), arrow);
  // If the surplus end took the count to -1, the next begin would only bring it back to 0 and the
  // arrow would stay.
  EndBusyPointer();  // one end too many changes nothing
  BeginBusyPointer();
  EXPECT_EQ(GetCursor(), busy);
  EndBusyPointer();
}

TEST_F(RuntimeTest, TabMovesThroughTheBoxesInLayoutOrderPastTheLabel) {
  SetFocus(Handle(kPick));
  TypeKeys("\t");
  // The focus of an editable combo box sits in its inner edit field, so the field's parent is
  // compared, not the focused window itself.
  EXPECT_EQ(GetParent(GetFocus()), Handle(kEdit)) << "Tab did not reach the editable box";
  TypeKeys("\t");
  EXPECT_EQ(GetFocus(), Handle(kList));
  TypeKeys("\t");
  EXPECT_EQ(GetFocus(), Handle(kButton)) << "Tab stopped at the label";
}

// The list's menu is drawn by the runtime in the list's font, which has the program's
// characters where the system's menu font may not: each item keeps its whole text (for the
// keyboard and assistive technology) and is measured to hold its caption and key in that
// font.
TEST_F(RuntimeTableTest, TheListsMenuIsDrawnInTheListsFontAndKeepsItsTexts) {
  FillRows();
  SetListViewMenu(kWindow, kList,
                  {{"有票时提醒我"_gbk, 0, OnMenuFirst}, {"全选"_gbk, 'A', OnMenuSecond}});
  struct Item {
    bool ownerDrawn = false;
    std::wstring text;
    int width = 0, height = 0;
  };
  std::vector<Item> items;
  // The items are read in the callback, while the menu is open, since its handle and item
  // rectangles are of no use once it has closed. Item 0 is then picked.
  const std::vector<std::string> captions =
      PickFromNextMenu([] { RightClickRow(kList, 0); }, 0,
                       [&](HMENU menu) {
                         for (int i = 0; i < GetMenuItemCount(menu); ++i) {
                           wchar_t text[64] = L"";
                           MENUITEMINFOW info{};
                           info.cbSize = sizeof info;
                           // The type and the string are asked for by separate flags, so that an
                           // owner-drawn item still gives its text.
                           info.fMask = MIIM_FTYPE | MIIM_STRING;
                           info.dwTypeData = text;
                           info.cch = 64;
                           GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
                           RECT place{};
                           // The rectangle is in screen coordinates, so only its differences, the
                           // width and height, are used.
                           GetMenuItemRect(nullptr, menu, static_cast<UINT>(i), &place);
                           items.push_back({(info.fType & MFT_OWNERDRAW) != 0, text,
                                            place.right - place.left, place.bottom - place.top});
                         }
                       });
  ASSERT_EQ(captions.size(), 2u) << "no menu of two items";
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].text, L"有票时提醒我");
  // The key 'A' given with the menu entry shows up after a tab as Ctrl+A, while the entry with key
  // 0 has its caption alone.
  EXPECT_EQ(items[1].text, L"全选\tCtrl+A");
  // DrawTextW measures with the font selected in the device context, so the list's font goes in
  // first; the old one is put back before the context is released.
  HDC dc = GetDC(Handle(kList));
  HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(Handle(kList), WM_GETFONT, 0, 0)));
  for (const Item& item : items) {
    SCOPED_TRACE(Utf8Of(item.text));
    EXPECT_TRUE(item.ownerDrawn);
    RECT needed{};
    DrawTextW(dc, item.text.c_str(), -1, &needed, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
    EXPECT_GE(item.width, needed.right);
    EXPECT_GE(item.height, needed.bottom);
  }
  SelectObject(dc, old);
  ReleaseDC(Handle(kList), dc);
  // The pick's handler may run only after the menu has closed, so the event is waited for.
  ASSERT_TRUE(DispatchUntil([] { return !tableEvents.empty(); }));
  EXPECT_EQ(tableEvents, std::vector<std::string>{"first item"});
}

// ---- The hooks of runtime_table_cases.h.

HWND HeaderOf(UnitId list) {
  return reinterpret_cast<HWND>(SendMessageW(Handle(list), LVM_GETHEADER, 0, 0));
}

// The header is a child window with its own coordinates, so the item's rectangle and the click
// both refer to it and not to the list.
void ClickHeader(UnitId list, int column) {
  RECT item{};
  SendMessageW(HeaderOf(list), HDM_GETITEMRECT, column, reinterpret_cast<LPARAM>(&item));
  Click(HeaderOf(list), (item.left + item.right) / 2, (item.top + item.bottom) / 2);
}

// Returns the first column whose header carries an arrow, with true for a downward one. Without an
// arrow the result is a default ListSortMark.
ListSortMark ShownSortArrow(UnitId list) {
  HWND header = HeaderOf(list);
  const int columns = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
  for (int column = 0; column < columns; ++column) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    SendMessageW(header, HDM_GETITEMW, column, reinterpret_cast<LPARAM>(&item));
    if (item.fmt & (HDF_SORTUP | HDF_SORTDOWN)) return {column, (item.fmt & HDF_SORTDOWN) != 0};
  }
  return {};
}

POINT RowPoint(UnitId list, int row) {
  RECT item{};
  // The left field is an input here: it names the part of the row wanted, and the reply overwrites
  // it.
  item.left = LVIR_BOUNDS;
  SendMessageW(Handle(list), LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&item));
  return {item.left + 30, (item.top + item.bottom) / 2};
}

// Knows Ctrl alone and Shift alone; any other value, both together included, becomes a plain
// click.
void ClickRow(UnitId list, int row, int keys) {
  const POINT at = RowPoint(list, row);
  if (keys == kKeyCtrl) {
    Click(Handle(list), at.x, at.y, false, {VK_CONTROL});
  } else if (keys == kKeyShift) {
    Click(Handle(list), at.x, at.y, false, {VK_SHIFT});
  } else {
    Click(Handle(list), at.x, at.y);
  }
}

// Each search starts after the row passed in, so -1 begins at the top and every hit is the next
// start. With rows 0 and 2 selected the calls give 0, 2, then -1, which ends the loop.
std::vector<int> ShownSelectedRows(UnitId list) {
  std::vector<int> rows;
  for (int row = -1;;) {
    row = static_cast<int>(SendMessageW(Handle(list), LVM_GETNEXTITEM, row, LVNI_SELECTED));
    if (row < 0) break;
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> PickFromMenu(const std::function<void()>& open, int item) {
  return PickFromNextMenu(open, item);
}

void RightClickRow(UnitId list, int row) {
  const POINT at = RowPoint(list, row);
  Click(Handle(list), at.x, at.y, /*right=*/true);
}

// The key goes to whichever control has the focus, so the list is focused first.
void PressMenuKey(UnitId list) {
  SetFocus(Handle(list));
  PressKey(VK_APPS);
}

void PressShiftF10(UnitId list) {
  SetFocus(Handle(list));
  PressKey(VK_F10, {VK_SHIFT});
}

void PressCtrlLetter(UnitId list, char letter) {
  SetFocus(Handle(list));
  // The letter must be a capital, as its character code serves as the key code: 'A' is the A key,
  // whereas 'a' would be 1 on the number pad.
  PressKey(static_cast<WORD>(letter), {VK_CONTROL});
}

std::string ClipboardUtf8() {
  if (!OpenClipboard(nullptr)) return "<no clipboard>";
  std::wstring text;
  // The clipboard owns this memory, so the text is copied while it is locked and the handle is
  // never freed. A clipboard without text gives an empty string, distinct from the mark for one
  // that could not be opened.
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = wide;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return Utf8Of(text);
}

std::string SystemLineEnd() {
  return "\r\n";
}

// Returns an empty string when there is no tip window, when no tip appears within two seconds, or
// when the tip window names no current tool.
std::string ShownToolTip(UnitId control) {
  // Off every control first, until the tip shown before has gone.
  MoveMouse(RuntimeWindowHandle(kWindow), 400, 300);
  HWND tips = RuntimeToolTipHandle(kWindow);
  PumpUntil([&] { return tips == nullptr || !IsWindowVisible(tips); }, 2000);
  const RECT box = ClientOf(control);
  MoveMouse(Handle(control), box.right / 2, box.bottom / 2);
  // Asked for again, since the tip window may have been created or replaced since the first
  // lookup.
  tips = RuntimeToolTipHandle(kWindow);
  if (tips == nullptr) return "";
  // The system shows a tip once the pointer has rested a moment.
  if (!PumpUntil([&] { return IsWindowVisible(tips) != 0; }, 2000)) return "";
  wchar_t text[256] = L"";
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.lpszText = text;
  if (!SendMessageW(tips, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&tool))) return "";
  return Utf8Of(text);
}

void PressEnterIn(UnitId control) {
  SetFocus(Handle(control));
  PressKey(VK_RETURN);
}

void PressF5() {
  PressKey(VK_F5);
}

// The window sized as its frame's drag would size it.
void ResizeClient(int width, int height) {
  HWND window = RuntimeWindowHandle(kWindow);
  RECT client{}, outer{};
  GetClientRect(window, &client);
  GetWindowRect(window, &outer);
  // SetWindowPos takes the outer size, so the wanted change is added to it. With an outer width of
  // 416, a client width of 400 and 500 asked for, the new outer width is 516.
  SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left + width - client.right,
               outer.bottom - outer.top + height - client.bottom,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  PumpUntilDrained();
}

int ClientWidth() {
  RECT client{};
  GetClientRect(RuntimeWindowHandle(kWindow), &client);
  return client.right;
}

int ClientHeight() {
  RECT client{};
  GetClientRect(RuntimeWindowHandle(kWindow), &client);
  return client.bottom;
}

// The inner field is found through the combo's info; null if that cannot be read.
HWND EditOf(UnitId combo) {
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  return GetComboBoxInfo(Handle(combo), &info) ? info.hwndItem : nullptr;
}

bool SuggestionsShow(UnitId combo) {
  return ListIsOpen(combo);
}

// The field reports the two ends of its selection. With nothing selected they are equal and give
// the caret; otherwise this is the later end.
int EditCaret(UnitId combo) {
  DWORD start = 0, end = 0;
  SendMessageW(EditOf(combo), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
               reinterpret_cast<LPARAM>(&end));
  return static_cast<int>(end);
}

bool EditHasFocus(UnitId combo) {
  return GetFocus() == EditOf(combo);
}

// HookKey's values index this array: 0 is Down, 1 Escape, 2 Enter. A key added to the enumeration
// needs its entry here at the same position.
void PressKeyHere(HookKey key) {
  const WORD keys[] = {VK_DOWN, VK_ESCAPE, VK_RETURN};
  PressKey(keys[key]);
}

// Turns letters into keys as TypeInto does, but without a click, so the keys go wherever the focus
// is and the caret stays put.
void TypeHere(const std::string& letters) {
  std::string keys = letters;
  for (char& c : keys) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  TypeKeys(keys);
}

}  // namespace
