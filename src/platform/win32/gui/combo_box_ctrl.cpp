// A combo box, pick-only (a drop-down list) or editable (a drop-down with an edit
// field): the events it raises and the item and selection operations.

// The Windows headers come first, through the runtime's own header.
#include "controls.h"

#include <commctrl.h>

#include <algorithm>
#include <map>
#include <utility>

#include "gbk_wide.h"
#include "window_builder.h"

namespace {

constexpr int kVisibleItems = 20;

ControlRecord* ComboOf(WindowId window, UnitId combo) {
  ControlRecord* record = MadeControl(window, combo);
  return record != nullptr && StateOf<ComboBoxState>(*record) != nullptr && record->hwnd != nullptr
             ? record
             : nullptr;
}

ComboBoxState& Own(ControlRecord& record) {
  return *StateOf<ComboBoxState>(record);
}

// Makes the closed box as tall as its layout says: the field's height follows from the
// height of its item line. Systems differ in what they add to the height asked for, so
// the request is corrected by what the field turned out to be. Every request lays the box
// and its list out again (the list is a window of its own), so the item height that gave
// a field height in a font is remembered: the next box of that font and height asks for
// it at once.
void FitFieldHeight(HWND combo, HFONT font, int height) {
  static std::map<std::pair<HFONT, int>, LRESULT> fitted;
  const auto key = std::make_pair(font, height);
  LRESULT requested = SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  if (requested == CB_ERR) return;
  if (auto known = fitted.find(key); known != fitted.end() && known->second != requested) {
    requested = known->second;
    SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), requested);
  }
  for (int attempt = 0; attempt < 4; ++attempt) {
    RECT field;
    GetWindowRect(combo, &field);
    const int difference = height - (field.bottom - field.top);
    if (difference == 0) {
      fitted[key] = requested;
      return;
    }
    if (requested + difference < 1) return;
    requested += difference;
    SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), requested);
  }
}

// Posted to a combo box's window: empty the edit fields that ComboRemoveAllItems emptied
// and that nothing has given their text back since.
constexpr UINT kSettleEmptiedField = WM_APP + 2;
// Posted to a combo box's window when its list opens: highlight the first item when no
// item is highlighted.
constexpr UINT kHighlightFirst = WM_APP + 3;
// Posted to a combo box's window when a pick has been raised: later selection changes are
// the user's again.
constexpr UINT kPickDone = WM_APP + 4;
// Posted to a combo box's window when items go into or out of its closed list: the list
// lays itself out again.
constexpr UINT kReleaseList = WM_APP + 5;

COMBOBOXINFO PartsOf(HWND combo) {
  COMBOBOXINFO parts{};
  parts.cbSize = sizeof(parts);
  if (!GetComboBoxInfo(combo, &parts)) parts = COMBOBOXINFO{};
  return parts;
}

HWND ListOf(HWND combo) {
  return PartsOf(combo).hwndList;
}

bool Dropped(HWND combo) {
  return SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0;
}

std::wstring FieldWideText(HWND combo) {
  const int length = GetWindowTextLengthW(combo);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(combo, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(0, copied)));
  return text;
}

Text FieldText(HWND combo) {
  return GbkFromWide(FieldWideText(combo));
}

// Empties on the screen an edit field that ComboRemoveAllItems emptied.
void SettleEmptiedField(ControlRecord& record) {
  ComboBoxState& own = Own(record);
  if (!own.editEmptied) return;
  own.editEmptied = false;
  own.emptiedText.clear();
  ProgramWrite writing;
  SetWindowTextW(record.hwnd, L"");
}

// A closed list that items go into or come out of one at a time would work out its scroll
// bar and repaint area at each item, a trip to the window system each: it holds that off
// until control is back in a message loop, or its list is about to open.
void HoldList(ControlRecord& record) {
  if (Own(record).listHeld || Dropped(record.hwnd)) return;
  HWND list = ListOf(record.hwnd);
  if (list == nullptr) return;
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  Own(record).listHeld = true;
  PostMessageW(record.hwnd, kReleaseList, 0, 0);
}

void ReleaseList(ControlRecord& record) {
  if (!Own(record).listHeld) return;
  Own(record).listHeld = false;
  if (HWND list = ListOf(record.hwnd)) SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

LRESULT CALLBACK SettleProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                            DWORD_PTR) {
  if (message == kSettleEmptiedField) {
    if (ControlRecord* record = ControlOfHandle(hwnd)) SettleEmptiedField(*record);
    return 0;
  }
  if (message == kHighlightFirst) {
    HWND list = ListOf(hwnd);
    if (list != nullptr && Dropped(hwnd) && SendMessageW(list, LB_GETCURSEL, 0, 0) == LB_ERR &&
        SendMessageW(list, LB_GETCOUNT, 0, 0) > 0) {
      SendMessageW(list, LB_SETCURSEL, 0, 0);
    }
    return 0;
  }
  if (message == kReleaseList) {
    if (ControlRecord* record = ControlOfHandle(hwnd)) ReleaseList(*record);
    return 0;
  }
  if (message == kPickDone) {
    if (ControlRecord* record = ControlOfHandle(hwnd)) Own(*record).justPicked = false;
    return 0;
  }
  if ((message == WM_KEYDOWN || message == WM_MOUSEWHEEL) && !Dropped(hwnd)) {
    ControlRecord* record = ControlOfHandle(hwnd);
    ComboBoxState* own = record == nullptr ? nullptr : StateOf<ComboBoxState>(*record);
    if (own != nullptr) {
      own->selectionBeforeInput = static_cast<int>(SendMessageW(hwnd, CB_GETCURSEL, 0, 0));
      const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
      // The box may be gone by now.
      if (ControlRecord* still = ControlOfHandle(hwnd)) {
        if (ComboBoxState* stillOwn = StateOf<ComboBoxState>(*still)) {
          stillOwn->selectionBeforeInput = -2;
        }
      }
      return result;
    }
  }
  if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, SettleProc, 1);
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

// The open list of a combo box: a click outside it and outside its box closes it, as the
// list itself does, and then still reaches the control under the pointer (a button is
// pressed, a check box toggles).
LRESULT CALLBACK OpenListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR comboData) {
  if (message == WM_NCDESTROY) RemoveWindowSubclass(list, OpenListProc, 1);
  if (message != WM_LBUTTONDOWN) return DefSubclassProc(list, message, wParam, lParam);
  HWND combo = reinterpret_cast<HWND>(comboData);
  POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  ClientToScreen(list, &at);
  RECT listRect, comboRect;
  GetWindowRect(list, &listRect);
  GetWindowRect(combo, &comboRect);
  const bool outside = !PtInRect(&listRect, at) && !PtInRect(&comboRect, at);
  const LRESULT result = DefSubclassProc(list, message, wParam, lParam);
  if (!outside || SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) return result;
  HWND target = WindowFromPoint(at);
  if (target == nullptr || GetWindowThreadProcessId(target, nullptr) != GetCurrentThreadId()) {
    return result;
  }
  POINT inTarget = at;
  ScreenToClient(target, &inTarget);
  PostMessageW(target, WM_LBUTTONDOWN, wParam, MAKELPARAM(inTarget.x, inTarget.y));
  return result;
}

// Whether the key or the wheel being dealt with has left the closed box's selection as it
// was (it went past either end of the list).
bool PastTheEnd(const ComboBoxState& own, HWND combo) {
  return own.selectionBeforeInput != -2 &&
         own.selectionBeforeInput == SendMessageW(combo, CB_GETCURSEL, 0, 0);
}

Text ItemText(HWND combo, int index) {
  const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, index, 0);
  if (length == CB_ERR || length <= 0) return Text();
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const LRESULT copied =
      SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  if (copied == CB_ERR) return Text();
  return GbkFromWide(text.data(), static_cast<int>(copied));
}

}  // namespace

int ComboWindowHeight(int fieldHeight) {
  return fieldHeight + kVisibleItems * (fieldHeight - 4);
}

void FitComboField(const ControlRecord& record, int fieldHeight) {
  FitFieldHeight(record.hwnd, record.font, ScaleOf(record).Pixels(fieldHeight));
}

HWND ComboEditField(HWND combo) {
  return PartsOf(combo).hwndItem;
}

HWND CreateComboBox(HWND parent, const ControlLayout& layout, ControlRecord& record) {
  record.own.emplace<ComboBoxState>().style = layout.comboStyle;
  const DWORD kind =
      layout.comboStyle == ComboStyle::Editable ? CBS_DROPDOWN | CBS_AUTOHSCROLL : CBS_DROPDOWNLIST;
  HWND combo = CreateControlWindow(
      parent, layout, record,
      {.windowClass = WC_COMBOBOXW,
       .style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_CLIPSIBLINGS | kind,
       .height = ComboWindowHeight(layout.height)});
  if (combo == nullptr) return nullptr;
  SendMessageW(combo, CB_SETMINVISIBLE, kVisibleItems, 0);
  for (const Text& item : layout.items) {
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideFromGbk(item).c_str()));
  }
  const int count = static_cast<int>(layout.items.size());
  SendMessageW(combo, CB_SETCURSEL, layout.selection < count ? layout.selection : -1, 0);
  FitFieldHeight(combo, record.font, ScaleOf(record).Pixels(layout.height));
  SetWindowSubclass(combo, SettleProc, 1, 0);
  if (HWND list = ListOf(combo); list != nullptr) {
    SetWindowSubclass(list, OpenListProc, 1, reinterpret_cast<DWORD_PTR>(combo));
  }
  return combo;
}

namespace {

// CBN_DROPDOWN, sent before the list is shown and sized: it shows the new items.
void OnDropDown(ControlRecord& record) {
  const WindowId window = record.window;
  const UnitId id = record.id;
  HWND combo = record.hwnd;
  ComboBoxState& own = Own(record);
  own.editTextAtDrop = own.style == ComboStyle::Editable ? ComboEditText(window, id) : Text();
  Raise(window, id, kEventListDropDown);
  // The handler may have waited: the list opens only on a box still shown in a window
  // that is still the active one, laid out for the items it holds now. The selection
  // that a list closed without a pick goes back to is the one the list opens with,
  // after the handler has refilled it: the index from before may name another item.
  HWND top = GetAncestor(combo, GA_ROOT);
  ControlRecord* still = FindControl(window, id);
  if (still != nullptr) {
    Own(*still).selectionAtDrop = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
    ReleaseList(*still);
  }
  if (still == nullptr || !IsWindowVisible(combo) || GetActiveWindow() != top) {
    PostMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
  } else {
    PostMessageW(combo, kHighlightFirst, 0, 0);
  }
}

// CBN_SELENDOK, Enter or a click on an item: the highlighted item is picked.
void OnPick(ControlRecord& record) {
  HWND combo = record.hwnd;
  // A key on the closed box comes here too; one that went past the end of the list
  // (Down on the last item) leaves the selection as it was and picks nothing.
  if (!Dropped(combo) && PastTheEnd(Own(record), combo)) return;
  HWND list = ListOf(combo);
  const LRESULT highlighted = list ? SendMessageW(list, LB_GETCURSEL, 0, 0) : LB_ERR;
  // The box's selection is its list's highlight already, but the field shows the item
  // only when the keys moved the highlight: one that the runtime put on the first item
  // (as suggestions open) has not reached the field yet.
  if (highlighted != LB_ERR) {
    ProgramWrite writing;
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(highlighted), 0);
  }
  Own(record).justPicked = true;
  PostMessageW(combo, kPickDone, 0, 0);
  Raise(record.window, record.id, kEventListItemSelected);
}

// CBN_SELENDCANCEL: the open list closes without a pick (also sent when the closed box
// loses the focus); the box goes back to what it was when the list opened.
void OnPickCancelled(ControlRecord& record) {
  HWND combo = record.hwnd;
  ControlRecord* still = FindControl(record.window, record.id);
  if (still == nullptr || !Dropped(combo)) return;
  const ComboBoxState& own = Own(*still);
  ProgramWrite writing;
  if (own.suggesting) {
    // The field is the user's: only the list's highlight goes back.
    if (HWND list = ListOf(combo)) {
      SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(own.selectionAtDrop), 0);
    }
  } else if (SendMessageW(combo, CB_GETCURSEL, 0, 0) != own.selectionAtDrop) {
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(own.selectionAtDrop), 0);
  }
  if (own.style == ComboStyle::Editable && !own.editEmptied && !own.suggesting &&
      FieldText(combo) != own.editTextAtDrop) {
    SetWindowTextW(combo, WideFromGbk(own.editTextAtDrop).c_str());
  }
}

// CBN_SELCHANGE: the selection has changed already.
void OnSelectionChanged(ControlRecord& record) {
  // In an open list only the highlight moves; a pick raised its event at CBN_SELENDOK.
  if (Dropped(record.hwnd)) return;
  ComboBoxState& own = Own(record);
  if (own.justPicked) {
    own.justPicked = false;
    return;
  }
  if (PastTheEnd(own, record.hwnd)) return;
  Raise(record.window, record.id, kEventListItemSelected);
}

// CBN_KILLFOCUS: a field the user has left shows no selection; the caret stays.
void OnFieldLeft(ControlRecord& record) {
  if (Own(record).style != ComboStyle::Editable) return;
  HWND field = ComboEditField(record.hwnd);
  if (field == nullptr) return;
  DWORD start = 0, end = 0;
  SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  ProgramWrite writing;
  SendMessageW(field, EM_SETSEL, end, end);
}

}  // namespace

// The keys in an open list move its highlight only; Enter or a click picks the item, which
// raises list-item-selected once, and a list closed without a pick (Escape, a click
// outside) leaves the box as it was when the list opened.
void OnComboCommand(ControlRecord& record, WORD code) {
  switch (code) {
    case CBN_DROPDOWN:
      OnDropDown(record);
      break;
    case CBN_SELENDOK:
      OnPick(record);
      break;
    case CBN_SELENDCANCEL:
      OnPickCancelled(record);
      break;
    case CBN_SELCHANGE:
      OnSelectionChanged(record);
      break;
    case CBN_CLOSEUP:
      Own(record).suggesting = false;
      break;
    case CBN_KILLFOCUS:
      OnFieldLeft(record);
      break;
    case CBN_EDITCHANGE:  // the user changed the edit field's text
      Raise(record.window, record.id, kEventEditChanged);
      break;
    default:
      break;
  }
}

Text ComboEditText(WindowId window, UnitId combo) {
  ControlRecord* record = ComboOf(window, combo);
  if (record == nullptr) return Text();
  if (Own(*record).style == ComboStyle::PickOnly) {
    return ItemText(record->hwnd, ComboSelection(window, combo));
  }
  if (Own(*record).editEmptied) return Text();
  return FieldText(record->hwnd);
}

bool ComboEditTextHasGbkForm(WindowId window, UnitId combo) {
  ControlRecord* record = ComboOf(window, combo);
  // A pick-only box shows only the program's own items, which are GBK texts.
  if (record == nullptr || Own(*record).style == ComboStyle::PickOnly) return true;
  if (Own(*record).editEmptied) return true;
  return HasGbkForm(FieldWideText(record->hwnd));
}

void SetComboEditText(WindowId window, UnitId combo, const Text& text) {
  ControlRecord* record = ComboOf(window, combo);
  if (record == nullptr || Own(*record).style != ComboStyle::Editable) return;
  // The very text that emptying the list took out goes back by leaving the field as it
  // is: the caret, the selection and the undo history stay.
  ComboBoxState& own = Own(*record);
  const bool restores = own.editEmptied && text == own.emptiedText;
  own.editEmptied = false;
  own.emptiedText.clear();
  if (restores) return;
  ProgramWrite writing;
  SetWindowTextW(record->hwnd, WideFromGbk(text).c_str());
}

int ComboSelection(WindowId window, UnitId combo) {
  ControlRecord* record = ComboOf(window, combo);
  if (record == nullptr) return -1;
  const LRESULT selection = SendMessageW(record->hwnd, CB_GETCURSEL, 0, 0);
  return selection == CB_ERR ? -1 : static_cast<int>(selection);
}

int PeerComboItemCount(CoreControl& combo) {
  ControlRecord& record = RecordOf(combo);
  if (StateOf<ComboBoxState>(record) == nullptr || record.hwnd == nullptr) return 0;
  const LRESULT count = SendMessageW(record.hwnd, CB_GETCOUNT, 0, 0);
  return count == CB_ERR ? 0 : static_cast<int>(count);
}

Text PeerComboItemText(CoreControl& combo, int index) {
  return ItemText(RecordOf(combo).hwnd, index);
}

void PeerSelectComboItem(CoreControl& combo, int index) {
  ControlRecord& record = RecordOf(combo);
  if (StateOf<ComboBoxState>(record) == nullptr || record.hwnd == nullptr) return;
  SettleEmptiedField(record);
  SendMessageW(record.hwnd, CB_SETCURSEL, index, 0);
}

void ComboAddItem(WindowId window, UnitId combo, const Text& text) {
  ControlRecord* record = ComboOf(window, combo);
  if (record == nullptr) return;
  ProgramWrite writing;
  HoldList(*record);
  SendMessageW(record->hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideFromGbk(text).c_str()));
}

void ComboRemoveAllItems(WindowId window, UnitId combo) {
  ControlRecord* record = ComboOf(window, combo);
  if (record == nullptr) return;
  ProgramWrite writing;
  HoldList(*record);
  if (Own(*record).style == ComboStyle::PickOnly) {
    SendMessageW(record->hwnd, CB_RESETCONTENT, 0, 0);
    return;
  }
  // Suggestions for what was typed close: the list has none left.
  if (Own(*record).suggesting && Dropped(record->hwnd)) {
    SendMessageW(record->hwnd, CB_SHOWDROPDOWN, FALSE, 0);
  }
  // The edit field counts as empty at once, but keeps its text on the screen until
  // control is back in a message loop: a handler that puts the same text back at once
  // leaves the user's field untouched.
  for (LRESULT i = SendMessageW(record->hwnd, CB_GETCOUNT, 0, 0) - 1; i >= 0; --i) {
    SendMessageW(record->hwnd, CB_DELETESTRING, static_cast<WPARAM>(i), 0);
  }
  if (ComboBoxState& own = Own(*record); !own.editEmptied) {
    own.emptiedText = FieldText(record->hwnd);
    own.editEmptied = true;
    PostMessageW(record->hwnd, kSettleEmptiedField, 0, 0);
  }
}
