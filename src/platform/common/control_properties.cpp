// The contract's control properties whose rules hold whatever the toolkit (runtime_core.h):
// the program-side state each call reads and writes, and the checks of its arguments; the
// toolkit's part goes through the peers.
#include "platform/common/runtime_core.h"

// ---- Common properties ---------------------------------------------------------------

namespace {

// One number of the control's place: the toolkit's where it has a window of the control,
// else the layout's.
int PlaceNumber(WindowId window, UnitId control, int ControlPlace::*number) {
  // A control that is not found gives 0, which a caller cannot tell from a real place of 0.
  CoreControl* record = PeerControlForProgram(window, control);
  if (record == nullptr) return 0;
  // The layout's numbers go in first, so they remain the answer wherever the peer leaves the place
  // as it is. The member pointer then picks the one number asked for, which lets four getters
  // share this path.
  ControlPlace place{record->left, record->top, record->width, record->height};
  PeerPlaceOf(*record, place);
  return place.*number;
}

}  // namespace

int ControlLeft(WindowId window, UnitId control) {
  return PlaceNumber(window, control, &ControlPlace::left);
}

int ControlTop(WindowId window, UnitId control) {
  return PlaceNumber(window, control, &ControlPlace::top);
}

int ControlWidth(WindowId window, UnitId control) {
  return PlaceNumber(window, control, &ControlPlace::width);
}

int ControlHeight(WindowId window, UnitId control) {
  return PlaceNumber(window, control, &ControlPlace::height);
}

void SetControlLeft(WindowId window, UnitId control, int left) {
  CoreControl* record = PeerControlForProgram(window, control);
  if (record == nullptr) return;
  // The guard is declared before the peer call and lives to the end of the function, so it spans
  // the whole change; the setters below hold it the same way.
  ProgramWrite writing;
  // The record takes the new value only when the peer reports that it did not move the control
  // itself. After a move by the peer, record->left keeps its earlier number.
  if (!PeerMoveLeft(*record, left)) record->left = left;
}

bool ControlVisible(WindowId window, UnitId control) {
  CoreControl* record = PeerControlForProgram(window, control);
  if (record == nullptr) return false;
  // As with the place, the record's own value is the starting answer and the peer may replace it.
  bool visible = record->visible;
  PeerVisibleOf(*record, visible);
  return visible;
}

Text ControlCaption(WindowId window, UnitId control) {
  const CoreControl* record = PeerControlForProgram(window, control);
  return record == nullptr ? Text() : record->caption;
}

void SetControlCaption(WindowId window, UnitId control, const Text& caption) {
  CoreControl* record = PeerControlForProgram(window, control);
  if (record == nullptr) return;
  // Compared before the record is overwritten, since afterwards the two captions would always be
  // equal.
  const bool changed = record->caption != caption;
  record->caption = caption;
  ProgramWrite writing;
  PeerShowCaption(*record);
  if (record->kind != ControlKind::TransparentLabel) return;
  // Screen readers hear of a label's new name, and an announced label's new caption is
  // said once each time it is written.
  if (changed) PeerTellNameChanged(*record);
  // This does not depend on whether the caption changed: writing the same text twice announces it
  // twice, but tells of a new name at most once.
  if (record->announced) PeerAnnounceCaption(*record);
}

Text ControlToolTip(WindowId window, UnitId control) {
  const CoreControl* record = FindOpenControl(window, control);
  return record == nullptr ? Text() : record->toolTip;
}

void SetControlToolTip(WindowId window, UnitId control, const Text& tip) {
  // A control waiting for its page keeps the tip until it is made.
  CoreControl* record = FindOpenControl(window, control);
  if (record == nullptr) return;
  record->toolTip = tip;
  PeerShowToolTip(*record);
}

void SetControlResizeAnchors(WindowId window, UnitId control, int anchors) {
  CoreControl* record = PeerControlForProgram(window, control);
  if (record == nullptr) return;
  record->anchors = anchors;
  // The anchors are applied for the whole window, not for this control alone, and only after the
  // record holds the new value.
  ApplyResizeAnchors(window);
}

// ---- Combo boxes ---------------------------------------------------------------------------

namespace {

CoreControl* ComboFor(WindowId window, UnitId combo) {
  CoreControl* record = PeerControlForProgram(window, combo);
  // A control of another kind is treated like one that is not found, so the combo calls need a
  // single null check.
  return record == nullptr || record->kind != ControlKind::ComboBox ? nullptr : record;
}

}  // namespace

int ComboItemCount(WindowId window, UnitId combo) {
  CoreControl* record = ComboFor(window, combo);
  return record == nullptr ? 0 : PeerComboItemCount(*record);
}

Text ComboItemText(WindowId window, UnitId combo, int index) {
  CoreControl* record = ComboFor(window, combo);
  // The index is checked against the peer's present count, so the peer is asked only for items
  // from 0 to count - 1.
  if (record == nullptr || index < 0 || index >= PeerComboItemCount(*record)) return Text();
  return PeerComboItemText(*record, index);
}

void SetComboSelection(WindowId window, UnitId combo, int index) {
  CoreControl* record = ComboFor(window, combo);
  if (record == nullptr) return;
  // Past the last item: the last; below 0, or in an empty list: none.
  const int count = PeerComboItemCount(*record);
  // This step must come before the check below 0. With 3 items, index 7 becomes 2; in an empty
  // list, index 0 becomes -1 and so means no selection.
  if (index >= count) index = count - 1;
  if (index < 0) index = -1;
  ProgramWrite writing;
  PeerSelectComboItem(*record, index);
}

// ---- Timer ---------------------------------------------------------------------------------

int TimerInterval(WindowId window, UnitId timer) {
  const CoreControl* record = FindOpenControl(window, timer);
  return record == nullptr || record->kind != ControlKind::Timer ? 0 : record->interval;
}

void SetTimerInterval(WindowId window, UnitId timer, int milliseconds) {
  CoreControl* record = FindOpenControl(window, timer);
  if (record == nullptr || record->kind != ControlKind::Timer) return;
  // Clamped before the comparison, so that -5 on a timer whose interval is 0 counts as no change.
  if (milliseconds < 0) milliseconds = 0;
  if (milliseconds == record->interval) return;  // a running timer keeps its phase
  // Another interval starts the timer afresh.
  if (PeerRunTimer(*record, milliseconds)) record->interval = milliseconds;
}

// ---- List view -----------------------------------------------------------------------------

ListSortMark ListViewSortMark(WindowId window, UnitId list) {
  const CoreControl* record = PeerControlForProgram(window, list);
  return record == nullptr || record->kind != ControlKind::ListView ? ListSortMark()
                                                                    : record->sortMark;
}

void SetListViewSortMark(WindowId window, UnitId list, ListSortMark mark) {
  CoreControl* record = PeerControlForProgram(window, list);
  if (record == nullptr || record->kind != ControlKind::ListView) return;
  const int columns = PeerColumnCount(*record);
  // A negative count from the peer leaves the stored mark as it was, unlike a column out of range,
  // which resets it to the default mark.
  if (columns < 0) return;
  if (mark.column < 0 || mark.column >= columns) mark = ListSortMark();
  record->sortMark = mark;
  ProgramWrite writing;
  PeerShowSortMark(*record);
}

void SetListViewMenu(WindowId window, UnitId list, std::vector<ListMenuItem> items) {
  CoreWindow* owner = FindOpenWindow(window);
  CoreControl* record = PeerControlForProgram(window, list);
  if (owner == nullptr || record == nullptr || record->kind != ControlKind::ListView) return;
  // Handlers are filed by item index, so the old ones are erased while record->menu still has its
  // old length. Otherwise, going from 5 items to 2 would leave the handlers of items 2 to 4 in
  // place.
  for (std::size_t i = 0; i < record->menu.size(); ++i) {
    owner->handlers.erase({list, MenuItemEvent(static_cast<int>(i))});
  }
  record->menu = std::move(items);
  // Read from record->menu, because items has been moved from by now.
  for (std::size_t i = 0; i < record->menu.size(); ++i) {
    owner->handlers[{list, MenuItemEvent(static_cast<int>(i))}] = record->menu[i].handler;
  }
}

// ---- Tabbed containers ---------------------------------------------------------------------

int TabbedPage(WindowId window, UnitId tabs) {
  CoreControl* record = PeerControlForProgram(window, tabs);
  if (record == nullptr || record->kind != ControlKind::TabbedContainer) return 0;
  // The peer counts pages from 0 and the program from 1, so the first page is 1 here; 0 is also
  // the answer for a control that is no tabbed container.
  return PeerShownPage(*record) + 1;
}

void SetTabbedPage(WindowId window, UnitId tabs, int page) {
  CoreControl* record = PeerControlForProgram(window, tabs);
  if (record == nullptr || record->kind != ControlKind::TabbedContainer) return;
  // A click on the tab already shown changes nothing.
  if (page < 1 || page > PeerPageCount(*record) || page == PeerShownPage(*record) + 1) return;
  ProgramWrite writing;
  // Back to the peer's count: page 3 is shown as index 2.
  PeerShowPage(*record, page - 1);
}

// ---- Web browser and hyperlink -------------------------------------------------------------

void BrowserNavigate(WindowId window, UnitId browser, const Text& address) {
  CoreControl* record = PeerControlForProgram(window, browser);
  if (record == nullptr || record->kind != ControlKind::WebBrowser) return;
  // Stored before the recorder is looked at, so BrowserAddress gives the address last asked for
  // whether or not the peer is called.
  record->browserAddress = address;
  // A recorder takes the place of the navigation: it receives the address and the peer is not
  // called.
  if (Core().navigationRecorder) {
    Core().navigationRecorder(address);
    return;
  }
  PeerNavigate(*record, address);
}

Text BrowserAddress(WindowId window, UnitId browser) {
  const CoreControl* record = FindOpenControl(window, browser);
  // The control's kind is not checked here. The answer is the stored text, not a question to the
  // browser control about the page it shows.
  return record == nullptr ? Text() : record->browserAddress;
}

void OpenHyperlink(WindowId window, UnitId hyperlink) {
  const CoreControl* record = PeerControlForProgram(window, hyperlink);
  if (record == nullptr || record->kind != ControlKind::HyperlinkBox) return;
  // Without a target of its own, the link's caption serves as the address; when both are empty,
  // nothing is opened or recorded.
  const Text address = record->linkTarget.empty() ? record->caption : record->linkTarget;
  if (address.empty()) return;
  if (Core().openAddressRecorder) {
    Core().openAddressRecorder(address);
    return;
  }
  PeerOpenAddress(address);
}

void SetBrowserNavigationRecorder(std::function<void(const Text& address)> recorder) {
  // The recorder sits in the shared core state and so applies to browsers in every window. An
  // empty function brings the peer's navigation back.
  Core().navigationRecorder = std::move(recorder);
}

void SetOpenAddressRecorder(std::function<void(const Text& address)> recorder) {
  // Works the same way for OpenHyperlink, independently of the navigation recorder.
  Core().openAddressRecorder = std::move(recorder);
}
