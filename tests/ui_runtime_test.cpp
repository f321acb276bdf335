// The runtime's promises to handlers (support/runtime_cases.h) on the Qt runtime, with
// Qt's own input events.
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#define QTEST_QPA_MOUSE_HANDLING
#include <QTest>

#include "platform/qt/combo_box.h"
#include "support/runtime_cases.h"
#include "support/runtime_table_cases.h"
#include "support/runtime_widgets.h"

namespace {

// Gives null when the control is missing or is no combo box. The helpers below use the result
// without a check, so their ids must name combo boxes of a window already built.
QComboBox* Combo(UnitId id) {
  return qobject_cast<QComboBox*>(RuntimeControlWidget(kWindow, id));
}

// Each flag is tested as its own bit, so they combine: kKeyCtrl | kKeyShift gives ControlModifier
// | ShiftModifier, and 0 gives no modifier.
Qt::KeyboardModifiers Modifiers(int keys) {
  Qt::KeyboardModifiers modifiers;
  if (keys & kKeyCtrl) modifiers |= Qt::ControlModifier;
  if (keys & kKeyShift) modifiers |= Qt::ShiftModifier;
  if (keys & kKeyAlt) modifiers |= Qt::AltModifier;
  return modifiers;
}

// Runs the event loop for the whole time, so timers and posted work go on during the wait, which a
// plain sleep would hold up.
void DispatchFor(int milliseconds) {
  QTest::qWait(milliseconds);
}

void DispatchPending() {
  DispatchPosted();
}

// Handles events between checks of the condition and returns as soon as it holds; false means the
// time ran out first.
bool DispatchUntil(const std::function<bool()>& done, int milliseconds) {
  return QTest::qWaitFor(done, milliseconds);
}

bool ListIsOpen(UnitId combo) {
  return Combo(combo)->view()->isVisible();
}

// A QPointer turns null by itself once its widget is destroyed, so the window's end can be seen
// without touching freed memory. WatchTheWindow and WatchedWindowStands share this one pointer.
QPointer<QWidget>& Watched() {
  static QPointer<QWidget> watched;
  return watched;
}

// close() sends a close event first, so the window's handling of it runs, as deleting the widget
// would not.
void CloseAsTheUserDoes() {
  RuntimeWindowWidget(kWindow)->close();
}

void WatchTheWindow() {
  Watched() = RuntimeWindowWidget(kWindow);
}

// Needs WatchTheWindow beforehand, else it is false from the start. A window that is hidden but
// not destroyed still counts as standing.
bool WatchedWindowStands() {
  return !Watched().isNull();
}

void RuntimeTest::ReadyForInput() {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(RuntimeWindowWidget(kWindow)));
}

bool RuntimeTest::WindowIsBuilt(WindowId window) {
  return RuntimeWindowWidget(window) != nullptr;
}

// Aims 8 pixels in from the right edge, where the arrow is; in a box 100 wide that is x = 92. A
// click in the middle of an editable box would land in its text instead.
void RuntimeTest::ClickComboArrow(UnitId combo) {
  QComboBox* box = Combo(combo);
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 8, box->height() / 2));
}

void RuntimeTest::ClickListItem(UnitId combo, int index) {
  QAbstractItemView* view = Combo(combo)->view();
  // Clipping to the viewport keeps the click on the visible part of a row cut off by the edge: a
  // row 20 high at y = 95 in a viewport 100 high is clicked at y = 97, not at 104, which is
  // outside.
  const QPoint at = view->visualRect(view->model()->index(index, 0))
                        .intersected(view->viewport()->rect())
                        .center();
  QTest::mouseMove(view->viewport(), at);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
}

// The box must be editable, as the keys go to its line edit, which other combo boxes don't have.
void RuntimeTest::TypeInto(UnitId combo, const std::string& letters) {
  QComboBox* box = Combo(combo);
  box->setFocus();
  QTest::keyClicks(box->lineEdit(), QString::fromStdString(letters));
}

void RuntimeTest::MoveMouseTo(UnitId control, int x, int y) {
  QTest::mouseMove(RuntimeControlWidget(kWindow, control), QPoint(x, y));
}

void RuntimeTest::ClickAt(UnitId control, int x, int y, bool right, int keys) {
  QTest::mouseClick(RuntimeControlWidget(kWindow, control),
                    right ? Qt::RightButton : Qt::LeftButton, Modifiers(keys), QPoint(x, y));
}

void RuntimeTest::ClickCentre(UnitId control) {
  QWidget* widget = RuntimeControlWidget(kWindow, control);
  QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// A Qt Test click sends the press and the release with the same modifiers, so the release carries
// Alt.
void RuntimeTest::ReleaseLeftWithAlt(UnitId control, int x, int y) {
  ClickAt(control, x, y, false, kKeyAlt);
}

void RuntimeTest::ExpectTheViewShowsTheRows() {
  auto* view = qobject_cast<QTableView*>(RuntimeControlWidget(kWindow, kList));
  ASSERT_NE(view, nullptr);
  QAbstractItemModel* model = view->model();
  // The wait lets the model catch up through the event loop; failing here stops the cell reads
  // below from running on missing rows.
  ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount() == 3; }));
  EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("r1"));
  EXPECT_EQ(model->index(1, 2).data().toString(), QStringLiteral("上海虹桥"));
  // The first column is left-aligned whatever its layout says.
  EXPECT_EQ(model->index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignHorizontal_Mask,
            Qt::AlignLeft);
  // The mask drops any vertical part of the alignment, which would otherwise make the comparison
  // fail.
  EXPECT_EQ(model->index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignHorizontal_Mask,
            Qt::AlignHCenter);
  EXPECT_TRUE(view->horizontalHeader()->sectionsClickable());
  EXPECT_EQ(view->horizontalHeader()->sectionSize(0), 60);
}

void RuntimeTest::ExpectTheViewIsEmpty() {
  auto* view = qobject_cast<QTableView*>(RuntimeControlWidget(kWindow, kList));
  ASSERT_NE(view, nullptr);
  QAbstractItemModel* model = view->model();
  EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount() == 0; }));
}

bool RuntimeTest::ViewShowsRowCount(int rows) {
  auto* view = qobject_cast<QTableView*>(RuntimeControlWidget(kWindow, kList));
  return view != nullptr && QTest::qWaitFor([&] { return view->model()->rowCount() == rows; });
}

// The marker text tells a missing view from a cell that is merely empty.
std::string RuntimeTest::ViewCellText(int row, int column) {
  auto* view = qobject_cast<QTableView*>(RuntimeControlWidget(kWindow, kList));
  if (view == nullptr) return "<no view>";
  return view->model()->index(row, column).data().toString().toStdString();
}

// ---- The hooks of runtime_table_cases.h.

QTableView* View(UnitId list) {
  return qobject_cast<QTableView*>(RuntimeControlWidget(kWindow, list));
}

void ClickHeader(UnitId list, int column) {
  QHeaderView* header = View(list)->horizontalHeader();
  // The position already allows for sideways scrolling. The middle keeps clear of the section's
  // borders, where a press would start a resize: a section at 60, 80 wide, is clicked at x = 100.
  const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
}

// An empty mark stands for no arrow, whether the indicator is hidden or belongs to no section.
ListSortMark ShownSortArrow(UnitId list) {
  QHeaderView* header = View(list)->horizontalHeader();
  if (!header->isSortIndicatorShown() || header->sortIndicatorSection() < 0) return {};
  return {header->sortIndicatorSection(), header->sortIndicatorOrder() == Qt::DescendingOrder};
}

// The point is in the viewport's coordinates, so clicks using it must go to the viewport and not
// to the view, whose header would shift them.
QPoint RowCentre(UnitId list, int row) {
  QTableView* view = View(list);
  return view->visualRect(view->model()->index(row, 0)).center();
}

std::vector<std::string> PickFromMenu(const std::function<void()>& open, int item) {
  return PickFromNextMenu(open, item);
}

void ClickRow(UnitId list, int row, int keys) {
  QTest::mouseClick(View(list)->viewport(), Qt::LeftButton, Modifiers(keys), RowCentre(list, row));
}

std::vector<int> ShownSelectedRows(UnitId list) {
  std::vector<int> rows;
  for (const QModelIndex& index : View(list)->selectionModel()->selectedRows()) {
    rows.push_back(index.row());
  }
  // The selection model promises no row order, so sorting makes the result independent of the
  // clicks: row 3, then row 0 gives {0, 3}.
  std::sort(rows.begin(), rows.end());
  return rows;
}

void RightClickRow(UnitId list, int row) {
  QTest::mouseClick(View(list)->viewport(), Qt::RightButton, {}, RowCentre(list, row));
}

void PressInView(UnitId list, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  View(list)->setFocus();
  QTest::keyClick(View(list), key, modifiers);
}

void PressMenuKey(UnitId list) {
  PressInView(list, Qt::Key_Menu, {});
}

void PressShiftF10(UnitId list) {
  PressInView(list, Qt::Key_F10, Qt::ShiftModifier);
}

void PressCtrlLetter(UnitId list, char letter) {
  // Counts on from Key_A, so the letter must be a capital: 'C' is 2 past 'A' and gives Key_C.
  PressInView(list, Qt::Key(Qt::Key_A + (letter - 'A')), Qt::ControlModifier);
}

std::string ClipboardUtf8() {
  return QApplication::clipboard()->text().toStdString();
}

std::string SystemLineEnd() {
  return "\n";
}

std::string ShownToolTip(UnitId control) {
  QToolTip::hideText();
  // Hiding may take effect with a delay; without this wait an earlier control's tip could be taken
  // for the new one.
  EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
  QWidget* widget = RuntimeControlWidget(kWindow, control);
  // Starting from the window's corner makes the next move a real entry into the control, even if
  // the pointer was resting there already.
  QTest::mouseMove(RuntimeWindowWidget(kWindow), QPoint(2, 2));
  QTest::mouseMove(widget, widget->rect().center());
  // The system shows a tip once the pointer has rested a moment.
  if (!QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000)) return "";
  return QToolTip::text().toStdString();
}

void PressEnterIn(UnitId control) {
  QWidget* widget = RuntimeControlWidget(kWindow, control);
  // An editable box takes its typing in the line edit, so Enter is sent there, as from a user's
  // keyboard.
  if (auto* combo = qobject_cast<QComboBox*>(widget); combo != nullptr && combo->lineEdit()) {
    widget = combo->lineEdit();
  }
  widget->setFocus();
  QTest::keyClick(widget, Qt::Key_Return);
}

void PressF5() {
  QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_F5);
}

void ResizeClient(int width, int height) {
  RuntimeWindowWidget(kWindow)->resize(width, height);
}

int ClientWidth() {
  return RuntimeWindowWidget(kWindow)->width();
}

int ClientHeight() {
  return RuntimeWindowWidget(kWindow)->height();
}

GuiComboBox* Box(UnitId combo) {
  return dynamic_cast<GuiComboBox*>(Combo(combo));
}

// Asks about the list of suggestions, which is separate from the box's own drop-down that
// ListIsOpen checks.
bool SuggestionsShow(UnitId combo) {
  return Box(combo)->suggestionsOpen();
}

int EditCaret(UnitId combo) {
  return Combo(combo)->lineEdit()->cursorPosition();
}

bool EditHasFocus(UnitId combo) {
  return Combo(combo)->lineEdit()->hasFocus();
}

void PressKeyHere(HookKey key) {
  // Indexed by HookKey, so the order here must match the order of its values.
  const Qt::Key keys[] = {Qt::Key_Down, Qt::Key_Escape, Qt::Key_Return};
  // Without a widget Qt Test picks the receiver as the window system would: the open
  // popup's focus, else the focused widget.
  QTest::keyClick(static_cast<QWidget*>(nullptr), keys[key]);
}

// Unlike TypeInto this leaves the focus alone, so it shows where typing really goes; some widget
// must have the focus.
void TypeHere(const std::string& letters) {
  QTest::keyClicks(QApplication::focusWidget(), QString::fromStdString(letters));
}

}  // namespace
