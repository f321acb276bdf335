// The runtime's promises to handlers (support/runtime_cases.h) on the Qt runtime, with
// Qt's own input events.
#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#define QTEST_QPA_MOUSE_HANDLING
#include <QTest>

#include "support/runtime_cases.h"
#include "support/runtime_widgets.h"

namespace {

QComboBox* Combo(UnitId id) {
  return qobject_cast<QComboBox*>(RuntimeControlWidget(kWindow, id));
}

Qt::KeyboardModifiers Modifiers(int keys) {
  Qt::KeyboardModifiers modifiers;
  if (keys & kKeyCtrl) modifiers |= Qt::ControlModifier;
  if (keys & kKeyShift) modifiers |= Qt::ShiftModifier;
  if (keys & kKeyAlt) modifiers |= Qt::AltModifier;
  return modifiers;
}

void DispatchFor(int milliseconds) {
  QTest::qWait(milliseconds);
}

bool DispatchUntil(const std::function<bool()>& done, int milliseconds) {
  return QTest::qWaitFor(done, milliseconds);
}

bool ListIsOpen(UnitId combo) {
  return Combo(combo)->view()->isVisible();
}

void RuntimeTest::ReadyForInput() {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(RuntimeWindowWidget(kWindow)));
}

bool RuntimeTest::WindowIsBuilt(WindowId window) {
  return RuntimeWindowWidget(window) != nullptr;
}

void RuntimeTest::ClickComboArrow(UnitId combo) {
  QComboBox* box = Combo(combo);
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 8, box->height() / 2));
}

void RuntimeTest::ClickListItem(UnitId combo, int index) {
  QAbstractItemView* view = Combo(combo)->view();
  const QPoint at = view->visualRect(view->model()->index(index, 0))
                        .intersected(view->viewport()->rect())
                        .center();
  QTest::mouseMove(view->viewport(), at);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
}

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

void RuntimeTest::ReleaseLeftWithAlt(UnitId control, int x, int y) {
  ClickAt(control, x, y, false, kKeyAlt);
}

void RuntimeTest::ExpectTheViewShowsTheRows() {
  auto* view = qobject_cast<QTableView*>(RuntimeControlWidget(kWindow, kList));
  ASSERT_NE(view, nullptr);
  QAbstractItemModel* model = view->model();
  ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount() == 3; }));
  EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("r1"));
  EXPECT_EQ(model->index(1, 2).data().toString(), QStringLiteral("上海虹桥"));
  // The first column is left-aligned whatever its layout says.
  EXPECT_EQ(model->index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignHorizontal_Mask,
            Qt::AlignLeft);
  EXPECT_EQ(model->index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignHorizontal_Mask,
            Qt::AlignHCenter);
  EXPECT_FALSE(view->horizontalHeader()->sectionsClickable());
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

std::string RuntimeTest::ViewCellText(int row, int column) {
  auto* view = qobject_cast<QTableView*>(RuntimeControlWidget(kWindow, kList));
  if (view == nullptr) return "<no view>";
  return view->model()->index(row, column).data().toString().toStdString();
}

}  // namespace
