// The GUI runtime: builds the main window from its layout, raises control events to
// the program's handlers, and keeps the control properties that handlers read and
// write. Controls are addressed by (WindowId, UnitId). Every text is GBK.
//
// Only user actions raise events; a property written through these calls never
// raises one.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gui_layout.h"
#include "platform/text.h"

// ---- Events ---------------------------------------------------------------------

// Event numbers, as the wiring table names them.
enum ControlEvent : int {
  kEventCreated = 0,           // window: raised once, after every control exists, before showing
  kEventClicked = 0,           // button, check box (after the box toggled itself)
  kEventListItemSelected = 0,  // combo box: the user picked an item and the pick took effect
  kEventTick = 0,              // timer
  kEventEditChanged = 1,       // combo box: the user changed the text of the edit field
  kEventListDropDown = 2,      // combo box: the list is about to open (it opens after the
                               // handler, see "Combo boxes" below)
  kEventColumnClicked = 3,     // list view: a click on a column header; x is the column
                               // (0-based), y 0
  kEventEnterPressed = 4,      // combo box (no list open), check box, radio button: Enter
  kEventRefreshPressed = 5,    // window: F5, wherever the focus is in it
  kEventEscapePressed = 6,     // window: Escape, wherever the focus is in it, unless an open
                               // list or menu takes it; only where a handler is wired (else
                               // Escape keeps its own effect)
  kEventDeletePressed = 7,     // combo box (no list open): Delete or Backspace; only where a
                               // handler is wired (the keys then edit nothing in the box)
  kEventRowActivated = 8,      // list view: a double click on a row (x the row, y the column),
                               // or Enter while a row has the focus (x that row, y -1)
  kEventLeftButtonUp = -2,     // any control: x, y in client coordinates, keys
  kEventMouseMove = -6,        // any control: x, y in client coordinates, keys
  kEventMouseLeave = -11,      // any control: the pointer is no longer over it, however it
                               // went (onto another control, out of the window, or the
                               // window stopped being the active one); zeros
};

// Key-state bits passed with mouse events.
enum KeyState : int { kKeyCtrl = 1, kKeyShift = 2, kKeyAlt = 4 };

// A handler gets the pointer position and key state for mouse events, zeros otherwise.
using EventHandler = void (*)(int x, int y, int keys);

// One row of the wiring table. A row whose `control` is the window's own id wires a
// window event (kEventCreated).
struct WiringRow {
  UnitId control;
  int event;
  EventHandler handler;
};

// ---- Start, run, stop ------------------------------------------------------------

// How the program wants the runtime to run in this process.
struct RuntimeOptions {
  // The browser control keeps its pages in a sandbox. Some systems cannot give one to a
  // process of the superuser.
  bool browserSandbox = true;
  // The browser engine's own messages (its report at start, the console of its pages, its
  // notes) go to the terminal; without this a normal start prints nothing of them.
  bool browserMessages = false;
};

// Initialises the runtime (the application object). Must come first.
void RuntimeInit(int& argc, char** argv, const RuntimeOptions& options = {});
// The exit routine, called once when RuntimeRunMessageLoop has returned normally and
// the program ends (see RuntimeShutdown).
void RuntimeSetExitRoutine(void (*routine)());
// Builds the window and all of its controls from `layout`, binds `wiring`, raises the
// created event while the window is still hidden, then shows it. False when the window
// could not be built.
// Tab and Shift+Tab follow the layout's tab order, and the window opens with the focus on
// its first control (see WindowLayout::tabOrder); the focused control shows a clearly
// visible frame round it. Transparent labels lay their captions out by CaptionLines
// (platform/caption_lines.h).
bool RuntimeLoadWindow(const WindowLayout& layout, const std::vector<WiringRow>& wiring);
// Runs the message loop until no window of the program is left. Returns at once when
// none exists.
void RuntimeRunMessageLoop();
// The window can be resized and maximised, never below its layout size, which is its
// size when it opens. When it grows, each control moves and grows by the window's growth
// as its resize anchors say (SetControlResizeAnchors); a control without anchors keeps its
// place and size.
// Keys of every window: Ctrl+Tab and Ctrl+PgDn show the next page of a tabbed container
// (Ctrl+Shift+Tab and Ctrl+PgUp the previous one, wrapping round), wherever the focus is;
// the tab strip is a stop of the Tab key (before the first control of the container in the
// Tab order), whose Left and Right arrows switch pages. Escape never closes a window.
// Calls the exit routine (once) and tears the runtime down.
void RuntimeShutdown();
// Dispatches every event waiting in the queue, then returns.
void RuntimeProcessPendingEvents();
// Shows the runtime's fatal-error box with `message` and ends the process.
[[noreturn]] void RuntimeFatalError(const Text& message);

// ---- Appearance and the pointer ----------------------------------------------------

// Visual-theme colour scheme over the whole interface: 1 blue, 2 olive green, 3 silver.
void ApplyVisualTheme(int scheme);
// While at least one busy section is open, the pointer over the program's windows shows
// the busy-but-working shape (an arrow with an hourglass). Sections nest.
void BeginBusyPointer();
void EndBusyPointer();

// ---- Common properties ---------------------------------------------------------------

int ControlLeft(WindowId window, UnitId control);
int ControlTop(WindowId window, UnitId control);
int ControlWidth(WindowId window, UnitId control);
int ControlHeight(WindowId window, UnitId control);
void SetControlLeft(WindowId window, UnitId control, int left);
bool ControlVisible(WindowId window, UnitId control);
// The caption of a label, button, check box, radio button, edit box or hyperlink box.
Text ControlCaption(WindowId window, UnitId control);
void SetControlCaption(WindowId window, UnitId control, const Text& caption);

// ---- Transparent labels ----------------------------------------------------------------

// The colour a label draws its caption in; the layout's colour (black when it gives none)
// until it is set.
Rgb LabelTextColour(WindowId window, UnitId label);
void SetLabelTextColour(WindowId window, UnitId label, const Rgb& colour);

// The text shown while the pointer rests on the control (GBK); the empty text shows none.
// A tip given to a control whose window is not made yet shows once it is.
Text ControlToolTip(WindowId window, UnitId control);
void SetControlToolTip(WindowId window, UnitId control, const Text& tip);

// How a control follows the window's growth beyond its layout size (bits, or-ed).
enum ResizeAnchor : int {
  kAnchorNone = 0,
  kAnchorGrowWidth = 1,   // its width grows by the window's extra width
  kAnchorGrowHeight = 2,  // its height grows by the window's extra height
  kAnchorMoveDown = 4,    // its top moves down by the window's extra height
};
void SetControlResizeAnchors(WindowId window, UnitId control, int anchors);

// Puts `text` (GBK; lines separated by LF) on the system's clipboard as its Unicode text,
// with the system's own line ends.
void SetClipboardText(const Text& text);

// ---- Check boxes and radio buttons ---------------------------------------------------

bool IsChecked(WindowId window, UnitId control);
void SetChecked(WindowId window, UnitId control, bool checked);

// ---- Combo boxes -----------------------------------------------------------------------
//
// What the user meets, on every system:
// - F4, Alt+Down, a click on the box (on its arrow for an editable box) and, for a
//   pick-only box, the space bar open the list. The list drops down below the box (above
//   it only where the screen ends), in rows with room for the 12-pixel CJK font.
// - The drop-down event runs first. Its handler may wait (a request): the list then opens
//   only if the box is still visible and its window has not stopped being the active one
//   meanwhile.
// - The list opens with the selected item highlighted, the first item when none is
//   selected; Up and Down move the highlight. Enter, or a click on an item, picks it:
//   the selection takes effect and the list-item-selected event is raised once. Escape
//   closes the list and leaves the box as it was.
// - A click outside the open list closes it and still reaches what it hits (a button is
//   pressed, a check box toggles); a click on the box's own arrow only closes it.
// - Enter while no list is open raises kEventEnterPressed on the box.

// The text of an editable box's edit field; for a pick-only box, the selected item's.
Text ComboEditText(WindowId window, UnitId combo);
// Whether every character of that text has a GBK form. A character without one (an emoji,
// a character of the supplementary planes) comes out of ComboEditText as "?".
bool ComboEditTextHasGbkForm(WindowId window, UnitId combo);
// Sets an editable box's edit field (a pick-only box has none: ignored). Putting back the
// very text that ComboRemoveAllItems has just emptied out of the field, before the user
// edits it, restores the field as it was: the caret, the selection and the undo history
// stay (the user's next Undo takes back the user's last edit).
void SetComboEditText(WindowId window, UnitId combo, const Text& text);
// The 0-based index of the selected item, -1 for none.
int ComboSelection(WindowId window, UnitId combo);
// Selects `index`; an index past the last item selects the last item, and an index
// below 0 (or any index in an empty list) clears the selection.
void SetComboSelection(WindowId window, UnitId combo, int index);
int ComboItemCount(WindowId window, UnitId combo);
// The item's text; the empty text for an index outside the list (-1 included).
Text ComboItemText(WindowId window, UnitId combo, int index);
// Appends an item; the selection and the edit text stay as they are.
void ComboAddItem(WindowId window, UnitId combo, const Text& text);
// Removes every item. This also empties the edit field of an editable combo box and
// clears the selection.
void ComboRemoveAllItems(WindowId window, UnitId combo);
// Opens the list of an editable box as suggestions for what is typed, when the box has the
// keyboard focus and its list holds items; otherwise does nothing. The caret, the selection
// and the text of the edit field stay, and typing goes on into the field (each change
// raises kEventEditChanged as usual); Up and Down move the highlight in the list, Enter or
// a click picks the highlighted item as a pick from the list does, and Escape, or the focus
// leaving the box, closes it. Emptying the list closes it too.
void ComboShowSuggestions(WindowId window, UnitId combo);

// ---- Timer -------------------------------------------------------------------------------

int TimerInterval(WindowId window, UnitId timer);
// Setting the value it already has changes nothing (a running timer keeps its phase);
// 0 stops the timer; a non-zero value on a stopped timer starts it afresh; a different
// non-zero value on a running timer restarts it with that interval.
void SetTimerInterval(WindowId window, UnitId timer, int milliseconds);

// ---- List view (report view) -----------------------------------------------------------

void ListViewDeleteAllRows(WindowId window, UnitId list);
// Inserts a row at `position` (at or past the end appends) with `firstCell` in column 0
// and returns the index of the new row.
int ListViewInsertRow(WindowId window, UnitId list, int position, Text firstCell);
// Sets the text of the cell at (row, column); column 0 is the first column. Ignored
// outside the table.
void ListViewSetCell(WindowId window, UnitId list, int row, int column, Text text);
// Replaces every row of the list in one write. `cells` holds the new rows one after the
// other, `width` texts each (a shorter last row is a row too), and the texts of a row fill
// its columns from column 0 on, in order: columns past `width` stay empty, and texts for
// columns the list does not have are dropped. The list then holds and shows what deleting
// all rows, appending each row and setting its cells would have left. A width below 1
// leaves the list empty.
void ListViewSetRows(WindowId window, UnitId list, std::vector<Text> cells, int width);
int ListViewRowCount(WindowId window, UnitId list);
Text ListViewCell(WindowId window, UnitId list, int row, int column);
// The column titles of the list, from its layout.
std::vector<Text> ListViewColumnTitles(WindowId window, UnitId list);
// Puts the rows in a new order: row i becomes the row that was at order[i]. Ignored unless
// `order` names every row once. Selected rows stay selected.
void ListViewReorderRows(WindowId window, UnitId list, const std::vector<int>& order);

// The sort mark of a column header: which column the rows are ordered by (-1 for none)
// and in which direction. Setting it only shows the arrow in that header; the rows stay
// as they are. Replacing the rows keeps the mark.
struct ListSortMark {
  int column = -1;
  bool descending = false;
};
ListSortMark ListViewSortMark(WindowId window, UnitId list);
void SetListViewSortMark(WindowId window, UnitId list, ListSortMark mark);

// Replaces the columns of the list by `columns`, as a layout gives them (titles, widths,
// alignments, the heads' tips): every row goes, and so do the sort mark and the cells' looks.
void SetListViewColumns(WindowId window, UnitId list, std::vector<ListColumn> columns);
// Gives the cells of the list their looks (ListCellLook), row after row, `width` each, as
// ListViewSetRows lays out its texts. Rows replaced or deleted afterwards lose every look, a
// row inserted has none, reordered rows keep theirs.
void SetListViewCellLooks(WindowId window, UnitId list, std::vector<ListCellLook> looks, int width);
// The look of the cell at (row, column); ignored outside the table.
void SetListViewCellLook(WindowId window, UnitId list, int row, int column, ListCellLook look);
ListCellLook ListViewCellLook(WindowId window, UnitId list, int row, int column);

// Rows are selected whole, several at a time: a click selects one, Ctrl+click adds or
// takes away one, Shift+click and Shift with the arrows extend the selection.
// The selected rows, in the order shown (top first).
std::vector<int> ListViewSelectedRows(WindowId window, UnitId list);
// Selects every row.
void ListViewSelectAllRows(WindowId window, UnitId list);

// The items of the list's context menu, which opens on a right click, the Menu key and
// Shift+F10, where the pointer (or the focused row) is. An item runs its handler when
// picked; Ctrl with its `ctrlKey` (an upper-case letter, 0 for none) runs it from the
// keyboard while the list has the focus, without the menu. Replaces any earlier items;
// no item leaves the list without a menu.
struct ListMenuItem {
  Text caption;
  char ctrlKey = 0;
  EventHandler handler = nullptr;
  // When set, the item is in the menu only if this returns true as the menu opens.
  bool (*shown)() = nullptr;
};
void SetListViewMenu(WindowId window, UnitId list, std::vector<ListMenuItem> items);
// The column of the cell on which the list's context menu last opened; -1 when it opened
// from the keyboard or off the cells.
int ListViewMenuColumn(WindowId window, UnitId list);

// ---- Tabbed containers ------------------------------------------------------------------

// The page a tabbed container shows (1-based); 0 for a control that is no tabbed container.
int TabbedPage(WindowId window, UnitId tabs);
// Shows page `page` (1-based) as a click on its tab would: its controls are made and shown,
// the others hidden. A page the container does not have is ignored.
void SetTabbedPage(WindowId window, UnitId tabs, int page);

// ---- Closing, and asking the user ---------------------------------------------------------

// Asked when the user closes the window (its close button, Alt+F4, the system menu): the
// window closes only when the guard returns true. The guard may ask the user (AskUser). No
// guard (null, the default) lets the window close. The program's own ending (RuntimeShutdown)
// and RuntimeDestroyWindow do not ask.
using CloseGuard = bool (*)();
void SetWindowCloseGuard(WindowId window, CloseGuard guard);

// Asks `question` (GBK, one or more lines) in a modal box over `window`, titled with the
// window's title, with two buttons: `accept`, and `decline`, which has the focus and answers
// Enter, Escape and closing the box, so that a key pressed by habit keeps things as they
// are. True when the user chose `accept`. The box is modal to the
// window only: its timers, its banner and the requests it waits for go on meanwhile.
bool AskUser(WindowId window, const Text& question, const Text& accept, const Text& decline);

// ---- Web browser and hyperlink ------------------------------------------------------------

// Starts loading `address` (GBK bytes, already in URL form) and returns at once. The
// web view starts right after the window's first paint; an address given before that is
// loaded then.
void BrowserNavigate(WindowId window, UnitId browser, const Text& address);
// The address of the last navigation, the empty text before the first.
Text BrowserAddress(WindowId window, UnitId browser);
// Hands the link target of a hyperlink box to the user's web browser.
void OpenHyperlink(WindowId window, UnitId hyperlink);

// ---- Seams for tests -------------------------------------------------------------------

// When set, navigations are recorded through `recorder` instead of loading the page.
void SetBrowserNavigationRecorder(std::function<void(const Text& address)> recorder);
// When set, addresses are handed to `recorder` instead of the user's web browser.
void SetOpenAddressRecorder(std::function<void(const Text& address)> recorder);
// When set, AskUser shows no box: it hands the question to `answerer` and returns its answer.
void SetQuestionAnswerer(std::function<bool(const Text& question)> answerer);
