/*
 * Drives the real main window with Qt Test's mouse and key events. A control's id is turned into
 * its Qt widget through the runtime, and the helpers send their events to that widget, or to the
 * list or tab bar that belongs to it. SetUp puts the recorders and the fixed date in place before
 * the window loads, and TearDown removes them once the window is gone. A failed ASSERT in a helper
 * ends just that helper: the test body runs on unless it checks for the failure.
 */
#include "main_window_fixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
// Mouse events go through the window system, as the user's do: pointer moves without a
// button reach the control under the pointer, and popups get their clicks.
#define QTEST_QPA_MOUSE_HANDLING
#include <QTest>

#include "app/program.h"
#include "support/runtime_widgets.h"
#include "window/layout.h"

namespace {

// The centre of a combo box's arrow, where a click opens the list of either kind of box.
QPoint ArrowCentre(QComboBox* combo) {
  QStyleOptionComboBox option;
  option.initFrom(combo);
  option.editable = combo->isEditable();
  option.subControls = QStyle::SC_All;
  const QRect arrow =
      combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, combo);
  // Without a valid arrow rectangle the click goes near the right edge: a box 100 wide and 20 high
  // is clicked at (94, 10).
  return arrow.isValid() ? arrow.center() : QPoint(combo->width() - 6, combo->height() / 2);
}

}  // namespace

void MainWindowTest::SetUp() {
  navigations.clear();
  openedAddresses.clear();
  // These have to be in place before the window loads: the window takes its date when it is
  // created, and a navigation made at that moment is recorded too.
  SetLocalDateSourceForTesting([this] { return Today(); });
  SetBrowserNavigationRecorder([this](const Text& address) { navigations.push_back(address); });
  SetOpenAddressRecorder([this](const Text& address) { openedAddresses.push_back(address); });
  ASSERT_TRUE(LoadWindow());
  QWidget* shown = window();
  ASSERT_NE(shown, nullptr);
  shown->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
}

bool MainWindowTest::LoadWindow() {
  return LoadMainWindow();
}

void MainWindowTest::TearDown() {
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  // Pending events run while the recorders still stand, so a late navigation ends up in the lists.
  // The recorders go last, but they must go: they point to this fixture, which is destroyed after
  // the test.
  RuntimeDestroyWindow(kMainWindow);
  RuntimeProcessPendingEvents();
  SetBrowserNavigationRecorder(nullptr);
  SetOpenAddressRecorder(nullptr);
  SetLocalDateSourceForTesting(nullptr);
}

QWidget* MainWindowTest::window() const {
  return RuntimeWindowWidget(kMainWindow);
}

QWidget* MainWindowTest::widget(UnitId control) const {
  return RuntimeControlWidget(kMainWindow, control);
}

void MainWindowTest::click(UnitId control) {
  QWidget* target = widget(control);
  ASSERT_NE(target, nullptr);
  if (auto* combo = qobject_cast<QComboBox*>(target)) {
    QTest::mouseClick(combo, Qt::LeftButton, {}, ArrowCentre(combo));
  } else {
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
  }
}

void MainWindowTest::clickAt(UnitId control, QPoint at) {
  QWidget* target = widget(control);
  ASSERT_NE(target, nullptr);
  QTest::mouseClick(target, Qt::LeftButton, {}, at);
}

void MainWindowTest::typeInto(UnitId combo, const QString& keys) {
  auto* box = widgetAs<QComboBox>(combo);
  ASSERT_NE(box, nullptr);
  ASSERT_NE(box->lineEdit(), nullptr) << "not an editable combo box";
  box->setFocus(Qt::OtherFocusReason);
  for (const QChar c : keys) {
    // Codes 0x20 to 0x7e go as key clicks: 'b' is 0x62 and takes this way, while 北 is 0x5317 and
    // is sent as text.
    if (c.unicode() >= 0x20 && c.unicode() < 0x7f) {
      QTest::keyClick(box->lineEdit(), c.toLatin1());
    } else {
      // A character without a key of its own arrives as the text of a key event, as
      // from an input method.
      QTest::sendKeyEvent(QTest::Click, box->lineEdit(), Qt::Key_unknown, QString(c),
                          Qt::NoModifier);
    }
  }
}

void MainWindowTest::pressKey(UnitId control, int key) {
  QWidget* target = widget(control);
  ASSERT_NE(target, nullptr);
  target->setFocus(Qt::TabFocusReason);
  QTest::keyClick(target, static_cast<Qt::Key>(key));
}

void MainWindowTest::key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  // The offscreen platform leaves a closed list's window the focus window; a desktop
  // gives the focus back to the window the list belonged to.
  if (QApplication::activePopupWidget() == nullptr &&
      QGuiApplication::focusWindow() != window()->windowHandle()) {
    window()->activateWindow();
    ASSERT_TRUE(
        waitUntil([&] { return QGuiApplication::focusWindow() == window()->windowHandle(); }));
  }
  // Without a widget Qt Test picks the receiver as the window system would: the open
  // popup's focus, else the focused widget.
  QTest::keyClick(static_cast<QWidget*>(nullptr), key, modifiers);
}

UnitId MainWindowTest::focusedControl() const {
  // Goes from the focused widget up through its parents, so focus on a child inside a control
  // counts for that control; the nearest enclosing control wins.
  for (QWidget* at = QApplication::focusWidget(); at != nullptr; at = at->parentWidget()) {
    for (const ControlLayout& control : MainWindowLayout().controls) {
      if (widget(control.id) == at) return control.id;
    }
  }
  return 0;
}

void MainWindowTest::openDropDown(UnitId combo) {
  auto* box = widgetAs<QComboBox>(combo);
  ASSERT_NE(box, nullptr);
  // The list must be closed beforehand, since a click on the arrow of an open list closes it.
  QTest::mouseClick(box, Qt::LeftButton, {}, ArrowCentre(box));
  ASSERT_TRUE(waitUntil([&] { return dropDownOpen(combo); })) << "the list did not open";
}

bool MainWindowTest::dropDownOpen(UnitId combo) const {
  auto* box = widgetAs<QComboBox>(combo);
  return box != nullptr && box->view()->isVisible();
}

void MainWindowTest::pickItem(UnitId combo, int index) {
  auto* box = widgetAs<QComboBox>(combo);
  ASSERT_NE(box, nullptr);
  // The index is checked against the items present before the list opens, so a box that is filled
  // by its drop-down event needs openDropDown() and a wait first.
  ASSERT_GE(index, 0);
  ASSERT_LT(index, box->count());
  if (!dropDownOpen(combo)) openDropDown(combo);
  // Checked again because a failure inside openDropDown() returns to this point.
  ASSERT_TRUE(dropDownOpen(combo));
  QAbstractItemView* view = box->view();
  const QModelIndex item = view->model()->index(index, box->modelColumn(), view->rootIndex());
  view->scrollTo(item);
  // Takes the centre of the part that can be seen: a row at y 90 to 109 in a viewport 100 high is
  // cut to 90 to 99 and clicked at 94.
  const QPoint at = view->visualRect(item).intersected(view->viewport()->rect()).center();
  QTest::mouseMove(view->viewport(), at);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
  ASSERT_TRUE(waitUntil([&] { return !dropDownOpen(combo); })) << "the list stayed open";
}

void MainWindowTest::moveMouseTo(UnitId control, QPoint at) {
  QWidget* target = widget(control);
  ASSERT_NE(target, nullptr);
  QTest::mouseMove(target, at);
}

void MainWindowTest::showPage(int page) {
  auto* tabs = widgetAs<QTabWidget>(主选择夹);
  ASSERT_NE(tabs, nullptr);
  ASSERT_GE(page, 1);
  ASSERT_LE(page, tabs->count());
  QTabBar* bar = tabs->tabBar();
  // Pages count from 1 and tabs from 0, so page 2 is the tab with index 1.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page - 1).center());
  ASSERT_EQ(tabs->currentIndex(), page - 1);
}

bool MainWindowTest::waitUntil(const std::function<bool()>& condition,
                               std::chrono::milliseconds timeout) {
  QDeadlineTimer deadline(timeout.count());
  while (!condition()) {
    // The condition gets a last look after the deadline, so an outcome reached during the final
    // wait still counts.
    if (deadline.hasExpired()) return condition();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QTest::qWait(5);
  }
  return true;
}
