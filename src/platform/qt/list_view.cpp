/*
 * Builds the table widget of a list view and carries out the program's calls on it. Calls name a
 * list by window and id; the record found from these leads to the model, which holds the cells, or
 * to the widget, which holds the selection and the header. In the other direction, header clicks,
 * menu picks and menu keys become events through Raise. The model tells the view of changes late,
 * so code that touches the selection must flush the model first.
 */
#include "platform/qt/list_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <algorithm>
#include <utility>

#include "platform/gui_runtime.h"
#include "platform/qt/qstring_text.h"
#include "platform/qt/runtime_state.h"

namespace {

GuiListModel* ModelOf(WindowId window, UnitId list) {
  ControlRecord* record = FindControl(window, list);
  return record == nullptr ? nullptr : record->model.data();
}

// A mark with column -1 shows no arrow. Sorting is off in the view, so this sets the arrow without
// moving rows.
void ShowSortMark(QTableView* view, const ListSortMark& mark) {
  view->horizontalHeader()->setSortIndicator(
      mark.column, mark.descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// The menu's keys and the keys that open it, and the menu itself, for one list view.
class ListViewMenuRelay : public QObject {
 public:
  // A child of the view, so the relay is destroyed along with it.
  ListViewMenuRelay(WindowId window, UnitId list, QTableView* view)
      : QObject(view), window_(window), list_(list), view_(view) {
    view->installEventFilter(this);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { showMenu(view_->viewport()->mapToGlobal(at)); });
  }

 protected:
  // A key can arrive twice, as ShortcutOverride and then as KeyPress. Accepting the first keeps Qt
  // from giving the key to a shortcut elsewhere in the window; acting on the second alone keeps
  // one press to one menu or event.
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) {
      return QObject::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    // Other modifiers, such as the keypad flag, are dropped before the exact comparisons below;
    // Ctrl+Shift+C does not count as Ctrl+C.
    const Qt::KeyboardModifiers modifiers =
        key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    const bool menuKey = key->key() == Qt::Key_Menu && modifiers == Qt::NoModifier;
    if (menuKey || (key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
      if (type == QEvent::KeyPress) showMenuAtCurrentRow();
      event->accept();
      return true;
    }
    if (modifiers != Qt::ControlModifier) return false;
    const int item = itemOfKey(key->key());
    if (item < 0) return false;
    // Taken before the view's own copy and select-all.
    event->accept();
    if (type == QEvent::KeyPress) Raise(window_, list_, MenuItemEvent(item));
    return true;
  }

 private:
  // Turns a Qt key into the letter that menu items are matched by: Key_C lies 2 above Key_A and
  // becomes 'C'. A negative result means that no item has the key.
  int itemOfKey(int key) const {
    ControlRecord* record = FindControl(window_, list_);
    if (record == nullptr || key < Qt::Key_A || key > Qt::Key_Z) return -1;
    return MenuItemOfKey(*record, static_cast<char>('A' + (key - Qt::Key_A)));
  }

  void showMenuAtCurrentRow() {
    if (view_.isNull()) return;
    // An invalid current index gives an invalid rectangle; then, or when the row is scrolled out
    // of sight, the menu opens at the top left of the viewport.
    QRect row = view_->visualRect(view_->currentIndex());
    const QRect shown = view_->viewport()->rect();
    QPoint at = row.isValid() && shown.intersects(row) ? row.bottomLeft() : shown.topLeft();
    // With the table scrolled sideways the current cell may begin at -40; max(-40, 0) + 8 puts the
    // menu at 8, inside the viewport.
    at.rx() = std::max(at.x(), shown.left()) + 8;
    showMenu(view_->viewport()->mapToGlobal(at), true);
  }

  void showMenu(const QPoint& global, bool fromKeyboard = false) {
    ControlRecord* record = FindControl(window_, list_);
    if (record == nullptr || record->menu.empty()) return;
    // Set before the menu runs, so that the handler of the picked item can ask for it through
    // ListViewMenuColumn. A menu opened by key, or beside the cells, has no column.
    if (GuiListModel* model = ModelOf(window_, list_)) {
      const QModelIndex at = view_->indexAt(view_->viewport()->mapFromGlobal(global));
      model->menuColumn = fromKeyboard || !at.isValid() ? -1 : at.column();
    }
    QMenu menu(view_);
    for (const int index : ShownMenuItems(*record)) {
      const ListMenuItem& item = record->menu[static_cast<std::size_t>(index)];
      QAction* action = menu.addAction(QStringFromGbk(item.caption));
      // The index into record->menu, not the place in this QMenu: the two differ as soon as
      // ShownMenuItems leaves an item out.
      action->setData(index);
      if (item.ctrlKey != 0) {
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_A + (item.ctrlKey - 'A'))));
        action->setShortcutVisibleInContextMenu(true);
      }
    }
    QAction* picked = menu.exec(global);
    if (picked == nullptr) return;
    const int index = picked->data().toInt();
    // The menu is gone by now; the handler may wait.
    Raise(window_, list_, MenuItemEvent(index));
  }

  WindowId window_;
  UnitId list_;
  QPointer<QTableView> view_;
};

}  // namespace

QTableView* CreateListView(const ControlLayout& layout, WindowId window, GuiListModel* model) {
  auto* view = new QTableView;
  // setModel does not take ownership; as a child the model is destroyed with the view.
  model->setParent(view);
  view->setModel(model);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab leaves the table for the next control instead of walking its cells.
  view->setTabKeyNavigation(false);
  view->setShowGrid(true);
  view->setWordWrap(false);
  view->setSortingEnabled(false);
  view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  view->verticalHeader()->hide();
  view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view->verticalHeader()->setDefaultSectionSize(17);
  QHeaderView* header = view->horizontalHeader();
  header->setSectionsClickable(true);
  header->setHighlightSections(false);
  header->setSortIndicatorShown(true);
  header->setSortIndicator(-1, Qt::AscendingOrder);
  header->setStretchLastSection(false);
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->setFixedHeight(19);
  // The header has its sections once the model is set, so the widths must come after setModel.
  for (std::size_t i = 0; i < layout.columns.size(); ++i) {
    header->resizeSection(static_cast<int>(i), layout.columns[i].width);
  }
  const UnitId id = layout.id;
  // Keeps the window and id and looks the record up at each click, since a record held here could
  // be gone by then.
  QObject::connect(header, &QHeaderView::sectionClicked, view, [window, id, view](int column) {
    // The header turns its arrow by itself; the arrow is the program's to set.
    if (ControlRecord* record = FindControl(window, id)) ShowSortMark(view, record->sortMark);
    Raise(window, id, kEventColumnClicked, column, 0, 0);
  });
  new ListViewMenuRelay(window, id, view);
  RelayRowActivation(view, window, id);
  return view;
}

void ListViewDeleteAllRows(WindowId window, UnitId list) {
  ControlRecord* record = FindControl(window, list);
  if (record != nullptr && record->model) record->model->deleteAllRows();
}

// Gives -1 when there is no such list. The returned row can go straight to ListViewSetCell, as
// both work on the table and not on what the view has been told.
int ListViewInsertRow(WindowId window, UnitId list, int position, Text firstCell) {
  ControlRecord* record = FindControl(window, list);
  if (record == nullptr || !record->model) return -1;
  return record->model->insertRow(position, std::move(firstCell));
}

void ListViewSetCell(WindowId window, UnitId list, int row, int column, Text text) {
  ControlRecord* record = FindControl(window, list);
  if (record != nullptr && record->model) record->model->setCell(row, column, std::move(text));
}

void ListViewSetRows(WindowId window, UnitId list, std::vector<Text> cells, int width) {
  ControlRecord* record = FindControl(window, list);
  if (record != nullptr && record->model) record->model->setRows(std::move(cells), width);
}

int ListViewRowCount(WindowId window, UnitId list) {
  ControlRecord* record = FindControl(window, list);
  return (record != nullptr && record->model) ? record->model->rows() : 0;
}

Text ListViewCell(WindowId window, UnitId list, int row, int column) {
  ControlRecord* record = FindControl(window, list);
  return (record != nullptr && record->model) ? record->model->cell(row, column) : Text();
}

std::vector<Text> ListViewColumnTitles(WindowId window, UnitId list) {
  std::vector<Text> titles;
  if (GuiListModel* model = ModelOf(window, list)) {
    for (int column = 0; column < model->columnCount(); ++column) {
      titles.push_back(model->title(column));
    }
  }
  return titles;
}

void ListViewReorderRows(WindowId window, UnitId list, const std::vector<int>& order) {
  if (GuiListModel* model = ModelOf(window, list)) model->reorderRows(order);
}

// -1 tells a list without a table widget from a table that has no columns.
int PeerColumnCount(CoreControl& list) {
  auto* view = qobject_cast<QTableView*>(RecordOf(list).widget.data());
  return view == nullptr ? -1 : view->model()->columnCount();
}

void PeerShowSortMark(CoreControl& list) {
  if (auto* view = qobject_cast<QTableView*>(RecordOf(list).widget.data()))
    ShowSortMark(view, list.sortMark);
}

std::vector<int> ListViewSelectedRows(WindowId window, UnitId list) {
  auto* view = WidgetAs<QTableView>(window, list);
  GuiListModel* model = ModelOf(window, list);
  if (view == nullptr || model == nullptr) return {};
  // Rows replaced a moment ago reach the view (and clear its selection) first.
  model->flush();
  std::vector<int> rows;
  for (const QModelIndex& index : view->selectionModel()->selectedRows()) {
    rows.push_back(index.row());
  }
  // Qt gives the rows in no promised order; after the sort, row 5 picked before row 2 comes back
  // as 2, 5.
  std::sort(rows.begin(), rows.end());
  return rows;
}

void ListViewSelectAllRows(WindowId window, UnitId list) {
  auto* view = WidgetAs<QTableView>(window, list);
  GuiListModel* model = ModelOf(window, list);
  if (view == nullptr || model == nullptr) return;
  // Otherwise selectAll would cover the old row count, and the reset that follows later would
  // clear the selection again.
  model->flush();
  view->selectAll();
}

void SetClipboardText(const Text& text) {
  // Qt's clipboard needs an application object; without one the text is dropped.
  if (QApplication::instance() == nullptr) return;
  QApplication::clipboard()->setText(QStringFromGbk(text));
}
