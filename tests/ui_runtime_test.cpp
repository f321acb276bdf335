// The runtime's promises to handlers, on a small window of its own: which user actions
// raise which events and when, that program writes raise none, the combo-box selection
// rules, the list view's rows, and nested dispatch.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QEventLoop>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#define QTEST_QPA_MOUSE_HANDLING
#include <QTest>
#include <string>
#include <vector>

#include "platform/gui_runtime.h"
#include "support/runtime_widgets.h"

namespace {

constexpr WindowId kWindow = 0x52010077u;
constexpr UnitId kPick = 0x16010001u;
constexpr UnitId kEdit = 0x16010002u;
constexpr UnitId kList = 0x16010003u;
constexpr UnitId kLabel = 0x16010004u;
constexpr UnitId kButton = 0x16010005u;
constexpr UnitId kTimer = 0x16010006u;

// What the handlers saw, in order.
struct Seen {
  std::vector<std::string> events;
  bool listOpenAtDropDown = true;
  int selectionAtPick = -2;
  int mouseX = -1, mouseY = -1, mouseKeys = -1;
  int ticksDuringClick = 0;
  bool inClick = false;
};
Seen seen;

void OnDropDown(int, int, int) {
  seen.events.push_back("drop-down");
  auto* box = qobject_cast<QComboBox*>(RuntimeControlWidget(kWindow, kPick));
  seen.listOpenAtDropDown = box->view()->isVisible();
  ComboAddItem(kWindow, kPick, "added");
}
void OnPicked(int, int, int) {
  seen.events.push_back("picked");
  seen.selectionAtPick = ComboSelection(kWindow, kPick);
}
void OnEdited(int, int, int) {
  seen.events.push_back("edited");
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
  if (seen.inClick) ++seen.ticksDuringClick;
}
// Waits inside the handler, dispatching events, as a request does.
void OnButton(int, int, int) {
  seen.inClick = true;
  SetTimerInterval(kWindow, kTimer, 5);
  QEventLoop wait;
  QTimer::singleShot(0, &wait, [&] {
    auto* poll = new QTimer(&wait);
    QObject::connect(poll, &QTimer::timeout, [&] {
      if (seen.ticksDuringClick >= 3) wait.quit();
    });
    poll->start(1);
  });
  QTimer::singleShot(5000, &wait, &QEventLoop::quit);
  wait.exec();
  SetTimerInterval(kWindow, kTimer, 0);
  seen.inClick = false;
}

WindowLayout TestWindow() {
  WindowLayout layout{
      .id = kWindow, .left = 0, .top = 0, .width = 406, .height = 330, .title = "runtime test"};
  ControlLayout pick{.id = kPick,
                     .kind = ControlKind::ComboBox,
                     .name = "pick",
                     .left = 10,
                     .top = 10,
                     .width = 120,
                     .height = 20};
  pick.items = {"a", "b", "c", "d", "e"};
  pick.selection = 0;
  ControlLayout edit{.id = kEdit,
                     .kind = ControlKind::ComboBox,
                     .name = "edit",
                     .left = 140,
                     .top = 10,
                     .width = 120,
                     .height = 20};
  edit.comboStyle = ComboStyle::Editable;
  ControlLayout list{.id = kList,
                     .kind = ControlKind::ListView,
                     .name = "list",
                     .left = 10,
                     .top = 40,
                     .width = 300,
                     .height = 150};
  list.columns = {{"one", 60, Alignment::Centre},
                  {"two", 60, Alignment::Centre},
                  {"three", 60, Alignment::Left}};
  ControlLayout label{.id = kLabel,
                      .kind = ControlKind::TransparentLabel,
                      .name = "label",
                      .left = 10,
                      .top = 200,
                      .width = 200,
                      .height = 20};
  label.caption = "label";
  ControlLayout button{.id = kButton,
                       .kind = ControlKind::Button,
                       .name = "button",
                       .left = 10,
                       .top = 230,
                       .width = 80,
                       .height = 24};
  button.caption = "wait";
  ControlLayout timer{.id = kTimer, .kind = ControlKind::Timer, .name = "timer"};
  layout.controls = {pick, edit, list, label, button, timer};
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
                                                 {kTimer, kEventTick, OnTick}}));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(RuntimeWindowWidget(kWindow)));
  }
  void TearDown() override { RuntimeDestroyWindow(kWindow); }
  QComboBox* combo(UnitId id) {
    return qobject_cast<QComboBox*>(RuntimeControlWidget(kWindow, id));
  }
  void clickArrow(QComboBox* box) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 8, box->height() / 2));
  }
  void clickItem(QComboBox* box, int index) {
    QAbstractItemView* view = box->view();
    const QPoint at = view->visualRect(view->model()->index(index, 0))
                          .intersected(view->viewport()->rect())
                          .center();
    QTest::mouseMove(view->viewport(), at);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
  }
};

TEST_F(RuntimeTest, DropDownRunsBeforeTheListOpensAndPickAfterTheSelectionTookEffect) {
  QComboBox* box = combo(kPick);
  clickArrow(box);
  ASSERT_TRUE(QTest::qWaitFor([&] { return box->view()->isVisible(); }));
  EXPECT_FALSE(seen.listOpenAtDropDown);
  EXPECT_EQ(box->count(), 6) << "the list opened without the handler's item";
  clickItem(box, 5);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !box->view()->isVisible(); }));
  EXPECT_EQ(seen.events, (std::vector<std::string>{"drop-down", "picked"}));
  EXPECT_EQ(seen.selectionAtPick, 5);
  EXPECT_EQ(ComboEditText(kWindow, kPick), "added");
}

TEST_F(RuntimeTest, OnlyUserEditsRaiseEditChanged) {
  QComboBox* box = combo(kEdit);
  box->setFocus();
  QTest::keyClicks(box->lineEdit(), "bj");
  EXPECT_EQ(seen.events, (std::vector<std::string>{"edited", "edited"}));
  EXPECT_EQ(ComboEditText(kWindow, kEdit), "bj");
  SetComboEditText(kWindow, kEdit, "sh");
  ComboAddItem(kWindow, kEdit, "x");
  SetComboSelection(kWindow, kEdit, 0);
  EXPECT_EQ(seen.events.size(), 2u) << "a program write raised an event";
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
  ComboRemoveAllItems(kWindow, kPick);
  SetComboSelection(kWindow, kPick, 0);
  EXPECT_EQ(ComboSelection(kWindow, kPick), -1);
  ComboAddItem(kWindow, kPick, "first");
  EXPECT_EQ(ComboSelection(kWindow, kPick), -1) << "adding an item selected it";
  EXPECT_EQ(ComboItemText(kWindow, kPick, 0), "first");
  EXPECT_EQ(ComboItemText(kWindow, kPick, 1), "");
  EXPECT_EQ(ComboItemText(kWindow, kPick, -1), "");

  SetComboEditText(kWindow, kEdit, "typed");
  ComboAddItem(kWindow, kEdit, "suggested");
  EXPECT_EQ(ComboEditText(kWindow, kEdit), "typed");
  ComboRemoveAllItems(kWindow, kEdit);
  EXPECT_EQ(ComboEditText(kWindow, kEdit), "");
  EXPECT_EQ(ComboItemCount(kWindow, kEdit), 0);
}

TEST_F(RuntimeTest, ListRowsAndCellsReachTheView) {
  EXPECT_EQ(ListViewInsertRow(kWindow, kList, 0, "r1"), 0);
  EXPECT_EQ(ListViewInsertRow(kWindow, kList, 99, "r3"), 1);
  EXPECT_EQ(ListViewInsertRow(kWindow, kList, 1, "r2"), 1);
  ListViewSetCell(kWindow, kList, 1, 2, "cell");
  ListViewSetCell(kWindow, kList, 1, 3, "outside");
  ListViewSetCell(kWindow, kList, 3, 0, "outside");
  ListViewSetCell(kWindow, kList, -1, 0, "outside");
  EXPECT_EQ(ListViewRowCount(kWindow, kList), 3);
  EXPECT_EQ(ListViewCell(kWindow, kList, 0, 0), "r1");
  EXPECT_EQ(ListViewCell(kWindow, kList, 1, 0), "r2");
  EXPECT_EQ(ListViewCell(kWindow, kList, 2, 0), "r3");
  EXPECT_EQ(ListViewCell(kWindow, kList, 1, 2), "cell");
  EXPECT_EQ(ListViewCell(kWindow, kList, 1, 3), "");

  auto* view = qobject_cast<QTableView*>(RuntimeControlWidget(kWindow, kList));
  ASSERT_NE(view, nullptr);
  QAbstractItemModel* model = view->model();
  ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount() == 3; }));
  EXPECT_EQ(model->index(1, 2).data().toString(), QStringLiteral("cell"));
  // The first column is left-aligned whatever its layout says.
  EXPECT_EQ(model->index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignHorizontal_Mask,
            Qt::AlignLeft);
  EXPECT_EQ(model->index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignHorizontal_Mask,
            Qt::AlignHCenter);
  EXPECT_FALSE(view->horizontalHeader()->sectionsClickable());
  EXPECT_EQ(view->horizontalHeader()->sectionSize(0), 60);

  ListViewDeleteAllRows(kWindow, kList);
  EXPECT_EQ(ListViewRowCount(kWindow, kList), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount() == 0; }));
}

// Whole tables handed to the three-column list: the rows each write leaves, as the
// runtime keeps them and as the view shows them.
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
  auto* view = qobject_cast<QTableView*>(RuntimeControlWidget(kWindow, kList));
  ASSERT_NE(view, nullptr);
  QAbstractItemModel* model = view->model();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ListViewInsertRow(kWindow, kList, 0, "before");
    ListViewSetCell(kWindow, kList, 0, 2, "before");
    ListViewSetRows(kWindow, kList, c.cells, c.width);
    const int count = static_cast<int>(c.rows.size());
    ASSERT_EQ(ListViewRowCount(kWindow, kList), count);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount() == count; }));
    for (int row = 0; row < count; ++row) {
      for (int column = 0; column < 3; ++column) {
        EXPECT_EQ(ListViewCell(kWindow, kList, row, column), c.rows[row][column]);
        EXPECT_EQ(model->index(row, column).data().toString().toStdString(), c.rows[row][column]);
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
  QWidget* label = RuntimeControlWidget(kWindow, kLabel);
  QTest::mouseMove(label, QPoint(17, 5));
  EXPECT_EQ(seen.mouseX, 17);
  EXPECT_EQ(seen.mouseY, 5);
  EXPECT_EQ(seen.mouseKeys, 0);
  QTest::mouseClick(label, Qt::RightButton, {}, QPoint(3, 4));
  EXPECT_TRUE(seen.events.empty()) << "a right-button release was reported";
  QTest::mouseClick(label, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, QPoint(8, 9));
  EXPECT_EQ(seen.events, std::vector<std::string>{"released at 8,9 keys 3"});
  QTest::mouseClick(label, Qt::LeftButton, Qt::AltModifier, QPoint(1, 2));
  EXPECT_EQ(seen.events.back(), "released at 1,2 keys 4");
}

TEST_F(RuntimeTest, HandlersRunNestedWhileAHandlerWaits) {
  QWidget* button = RuntimeControlWidget(kWindow, kButton);
  QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
  EXPECT_GE(seen.ticksDuringClick, 3);
  EXPECT_FALSE(seen.inClick);
}

TEST_F(RuntimeTest, AWindowCannotBeLoadedTwiceNorFromAnUnsoundLayout) {
  EXPECT_FALSE(RuntimeLoadWindow(TestWindow(), {}));
  WindowLayout orphan = TestWindow();
  orphan.id = kWindow + 1;
  orphan.controls[0].parent = 0x16019999u;
  EXPECT_FALSE(RuntimeLoadWindow(orphan, {}));
  EXPECT_EQ(RuntimeWindowWidget(kWindow + 1), nullptr);
}

}  // namespace
