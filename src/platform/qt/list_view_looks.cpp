// The list view's columns set at run time, the looks of single cells, the column of the
// context menu, and the activation of a row.
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>
#include <utility>

#include "platform/gui_runtime.h"
#include "platform/qt/list_view.h"
#include "platform/qt/runtime_state.h"

namespace {

GuiListModel* ModelOf(WindowId window, UnitId list) {
  ControlRecord* record = FindControl(window, list);
  return record == nullptr ? nullptr : record->model.data();
}

// Enter on the focused row of a list view.
class RowActivationRelay : public QObject {
 public:
  RowActivationRelay(QTableView* view, WindowId window, UnitId list)
      : QObject(view), view_(view), window_(window), list_(list) {
    view->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // The keypad's Enter carries KeypadModifier, so that flag is ignored; Shift+Enter and
    // Ctrl+Enter are passed on to the view.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
      return false;
    }
    const QModelIndex current = view_->currentIndex();
    const WindowRecord* owner = FindWindow(window_);
    // With no current row, or no handler for the activation, the key is left to the view and
    // whatever else waits for Enter.
    if (!current.isValid() || owner == nullptr || !HasHandler(*owner, list_, kEventRowActivated))
      return false;
    event->accept();
    // Column -1 marks activation by key; a double click reports the column it hit.
    Raise(window_, list_, kEventRowActivated, current.row(), -1, 0);
    return true;
  }

 private:
  QTableView* view_;
  WindowId window_;
  UnitId list_;
};

}  // namespace

void RelayRowActivation(QTableView* view, WindowId window, UnitId list) {
  QObject::connect(view, &QAbstractItemView::doubleClicked, view,
                   [window, list](const QModelIndex& index) {
                     if (index.isValid())
                       Raise(window, list, kEventRowActivated, index.row(), index.column(), 0);
                   });
  // The relay is the view's child and is destroyed with it, so the pointer need not be kept.
  new RowActivationRelay(view, window, list);
}

void SetListViewColumns(WindowId window, UnitId list, std::vector<ListColumn> columns) {
  GuiListModel* model = ModelOf(window, list);
  auto* view = WidgetAs<QTableView>(window, list);
  if (model == nullptr || view == nullptr) return;
  std::vector<int> widths;
  // Noted before columns is moved into the model, after which it can no longer be relied on.
  for (const ListColumn& column : columns) widths.push_back(column.width);
  // The old mark names a column of the old set, so it is reset before the columns change.
  SetListViewSortMark(window, list, ListSortMark());
  model->setColumns(std::move(columns));
  // The widths come after the model's reset, since a section the header does not have yet cannot
  // be resized: going from 2 columns to 5, sections 2 to 4 appear only with it.
  for (std::size_t i = 0; i < widths.size(); ++i) {
    view->horizontalHeader()->resizeSection(static_cast<int>(i), widths[i]);
  }
}

void SetListViewCellLooks(WindowId window, UnitId list, std::vector<ListCellLook> looks,
                          int width) {
  if (GuiListModel* model = ModelOf(window, list)) model->setLooks(std::move(looks), width);
}

void SetListViewCellLook(WindowId window, UnitId list, int row, int column, ListCellLook look) {
  if (GuiListModel* model = ModelOf(window, list)) model->setLook(row, column, std::move(look));
}

// Returns a copy, so the result stays good when the table changes. An unknown list and a cell for
// which the table has no look both give the default look.
ListCellLook ListViewCellLook(WindowId window, UnitId list, int row, int column) {
  GuiListModel* model = ModelOf(window, list);
  const ListCellLook* look = model == nullptr ? nullptr : model->look(row, column);
  return look == nullptr ? ListCellLook() : *look;
}

// The value outlasts the menu and stands until the next one opens.
int ListViewMenuColumn(WindowId window, UnitId list) {
  GuiListModel* model = ModelOf(window, list);
  return model == nullptr ? -1 : model->menuColumn;
}
