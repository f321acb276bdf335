/*
 * Keeps a report view's rows in a cell table and feeds them to a Qt view on demand. Writers change
 * the table at once and mark the change; one queued flush then tells the view, so a burst of
 * writes costs a single notification. Until that flush the view goes by shownRows_, which may
 * differ from the table's own row count. New columns, and a reordering with no row change pending,
 * are told at once instead.
 */
#include "platform/qt/list_model.h"

#include <QBrush>
#include <QColor>
#include <utility>

#include "platform/qt/qstring_text.h"

GuiListModel::GuiListModel(std::vector<ListColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), table_(std::move(columns)) {
  takeTitles();
}

// Must run after a change of the table's columns: headerData checks a section against the table's
// column count and then indexes these two lists unchecked.
void GuiListModel::takeTitles() {
  titles_.clear();
  tips_.clear();
  for (const ListColumn& column : table_.columns()) {
    titles_.push_back(QStringFromGbk(column.title));
    tips_.push_back(QStringFromGbk(column.toolTip));
  }
}

void GuiListModel::setColumns(std::vector<ListColumn> columns) {
  // Sends a pending change while the old columns still stand; the call still queued then finds
  // flushPosted_ false and does nothing.
  flush();
  beginResetModel();
  table_.setColumns(std::move(columns));
  takeTitles();
  shownRows_ = 0;
  endResetModel();
}

void GuiListModel::setLook(int row, int column, ListCellLook look) {
  if (table_.setLook(row, column, std::move(look))) changed(false);
}

void GuiListModel::setLooks(std::vector<ListCellLook> looks, int width) {
  table_.setLooks(std::move(looks), width);
  changed(false);
}

// Gives shownRows_ and not the table's count, since Qt expects the row count to change only within
// a change that the view is told of.
int GuiListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : shownRows_;
}

int GuiListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : table_.columnCount();
}

QVariant GuiListModel::alignmentOf(int column) const {
  const Alignment alignment = table_.shownAlignment(column);
  const Qt::Alignment horizontal = alignment == Alignment::Centre  ? Qt::AlignHCenter
                                   : alignment == Alignment::Right ? Qt::AlignRight
                                                                   : Qt::AlignLeft;
  return QVariant::fromValue(horizontal | Qt::AlignVCenter);
}

QVariant GuiListModel::data(const QModelIndex& index, int role) const {
  // The table may already be shorter than the view believes: after deleteAllRows on ten shown
  // rows, row 3 can still be asked for until the flush and gets an empty value.
  if (!index.isValid() || !table_.contains(index.row(), index.column())) return QVariant();
  if (role == Qt::DisplayRole) {
    return QStringFromGbk(table_.shownCell(index.row(), index.column()));
  }
  if (role == Qt::TextAlignmentRole) return alignmentOf(index.column());
  if (role == Qt::ToolTipRole || role == Qt::BackgroundRole ||
      role == Qt::AccessibleDescriptionRole) {
    const ListCellLook* look = table_.look(index.row(), index.column());
    if (look == nullptr) return QVariant();
    if (role == Qt::BackgroundRole) {
      if (!look->background) return QVariant();
      return QBrush(QColor(look->background->red, look->background->green, look->background->blue));
    }
    return look->toolTip.empty() ? QVariant() : QVariant(QStringFromGbk(look->toolTip));
  }
  return QVariant();
}

QVariant GuiListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) {
    return QVariant();
  }
  if (role == Qt::DisplayRole) return titles_[section];
  if (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole) {
    return tips_[section].isEmpty() ? QVariant() : QVariant(tips_[section]);
  }
  if (role == Qt::TextAlignmentRole) return alignmentOf(section);
  return QVariant();
}

int GuiListModel::insertRow(int position, Text firstCell) {
  const int inserted = table_.insertRow(position, std::move(firstCell));
  changed(true);
  return inserted;
}

void GuiListModel::setCell(int row, int column, Text text) {
  if (table_.setCell(row, column, std::move(text))) changed(false);
}

void GuiListModel::setRows(std::vector<Text> cells, int width) {
  table_.setRows(std::move(cells), width);
  changed(true);
}

void GuiListModel::reorderRows(const std::vector<int>& order) {
  // Rows the view has not been told about yet come to it whole with the pending change.
  const bool shownAsTheyAre = !flushPosted_ || (!structureChanged_ && shownRows_ == rows());
  if (!shownAsTheyAre) {
    table_.reorderRows(order);
    return;
  }
  const int count = rows();
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const std::vector<int> newRowOf = table_.reorderRows(order);
  // newRowOf is the inverse of order: {2, 0, 1} gives {1, 2, 0}, so an index on old row 0 moves to
  // row 1. An empty result moves no index, yet layoutChanged below still has to close the
  // announcement above.
  if (!newRowOf.empty()) {
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
      after.push_back(
          index.row() < count
              ? this->index(newRowOf[static_cast<std::size_t>(index.row())], index.column())
              : QModelIndex());
    }
    changePersistentIndexList(before, after);
  }
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void GuiListModel::deleteAllRows() {
  table_.clear();
  changed(true);
}

void GuiListModel::changed(bool structure) {
  structureChanged_ = structureChanged_ || structure;
  if (flushPosted_) return;
  flushPosted_ = true;
  // Queued with this model as context, so Qt drops the call if the model is destroyed first.
  QMetaObject::invokeMethod(
      this, [this] { flush(); }, Qt::QueuedConnection);
}

void GuiListModel::flush() {
  if (!flushPosted_) return;
  flushPosted_ = false;
  // A reset makes the view drop its selection, so it is kept for changes of the rows themselves;
  // new texts or looks repaint in place through dataChanged.
  if (structureChanged_ || shownRows_ != rows()) {
    structureChanged_ = false;
    beginResetModel();
    shownRows_ = rows();
    endResetModel();
  } else if (shownRows_ > 0) {
    emit dataChanged(index(0, 0), index(shownRows_ - 1, columnCount() - 1));
  }
}
