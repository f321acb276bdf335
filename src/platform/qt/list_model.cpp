#include "platform/qt/list_model.h"

#include <algorithm>
#include <utility>

#include "platform/qt/qstring_text.h"

GuiListModel::GuiListModel(std::vector<ListColumn> columns, QObject* parent)
    : QAbstractTableModel(parent),
      columns_(std::move(columns)),
      width_(std::max<std::size_t>(1, columns_.size())) {
  for (const ListColumn& column : columns_) titles_.push_back(QStringFromGbk(column.title));
}

int GuiListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : shownRows_;
}

int GuiListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant GuiListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return QVariant();
  const int row = index.row();
  const int column = index.column();
  if (row < 0 || row >= rows() || column < 0 || column >= columnCount()) return QVariant();
  if (role == Qt::DisplayRole) return QStringFromGbk(at(row, column));
  if (role == Qt::TextAlignmentRole) {
    // The first column of a report view is always left-aligned.
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (column > 0 && columns_[column].alignment == Alignment::Centre) {
      horizontal = Qt::AlignHCenter;
    } else if (column > 0 && columns_[column].alignment == Alignment::Right) {
      horizontal = Qt::AlignRight;
    }
    return QVariant::fromValue(horizontal | Qt::AlignVCenter);
  }
  return QVariant();
}

QVariant GuiListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) {
    return QVariant();
  }
  if (role == Qt::DisplayRole) return titles_[section];
  if (role == Qt::TextAlignmentRole) {
    const Alignment alignment = section == 0 ? Alignment::Left : columns_[section].alignment;
    Qt::Alignment horizontal = alignment == Alignment::Centre  ? Qt::AlignHCenter
                               : alignment == Alignment::Right ? Qt::AlignRight
                                                               : Qt::AlignLeft;
    return QVariant::fromValue(horizontal | Qt::AlignVCenter);
  }
  return QVariant();
}

int GuiListModel::insertRow(int position, Text firstCell) {
  const int count = rows();
  if (position < 0 || position > count) position = count;
  const auto first = cells_.insert(
      cells_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(position) * width_),
      width_, Text());
  *first = std::move(firstCell);
  changed(true);
  return position;
}

void GuiListModel::setCell(int row, int column, Text text) {
  if (row < 0 || row >= rows() || column < 0 || column >= columnCount()) return;
  at(row, column) = std::move(text);
  changed(false);
}

void GuiListModel::setRows(std::vector<Text> cells, int width) {
  if (width < 1) {
    cells_.clear();
  } else if (static_cast<std::size_t>(width) == width_) {
    cells.resize((cells.size() + width_ - 1) / width_ * width_);
    cells_ = std::move(cells);
  } else {
    const std::size_t given = static_cast<std::size_t>(width);
    const std::size_t rowCount = (cells.size() + given - 1) / given;
    const std::size_t kept = std::min(given, width_);
    std::vector<Text> laid(rowCount * width_);
    for (std::size_t row = 0; row < rowCount; ++row) {
      for (std::size_t column = 0; column < kept && row * given + column < cells.size(); ++column)
        laid[row * width_ + column] = std::move(cells[row * given + column]);
    }
    cells_ = std::move(laid);
  }
  changed(true);
}

void GuiListModel::reorderRows(const std::vector<int>& order) {
  const std::size_t count = static_cast<std::size_t>(rows());
  if (order.size() != count) return;
  std::vector<int> newRowOf(count, -1);
  for (std::size_t i = 0; i < count; ++i) {
    const int from = order[i];
    if (from < 0 || static_cast<std::size_t>(from) >= count || newRowOf[from] >= 0) return;
    newRowOf[from] = static_cast<int>(i);
  }
  std::vector<Text> laid;
  laid.reserve(cells_.size());
  for (const int from : order) {
    auto first =
        cells_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(from) * width_);
    laid.insert(laid.end(), std::make_move_iterator(first),
                std::make_move_iterator(first + static_cast<std::ptrdiff_t>(width_)));
  }
  // Rows the view has not been told about yet come to it whole with the pending change.
  const bool shownAsTheyAre = !flushPosted_ || (!structureChanged_ && shownRows_ == rows());
  if (!shownAsTheyAre) {
    cells_ = std::move(laid);
    return;
  }
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  cells_ = std::move(laid);
  const QModelIndexList before = persistentIndexList();
  QModelIndexList after;
  after.reserve(before.size());
  for (const QModelIndex& index : before) {
    after.push_back(
        index.row() < static_cast<int>(count)
            ? this->index(newRowOf[static_cast<std::size_t>(index.row())], index.column())
            : QModelIndex());
  }
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void GuiListModel::deleteAllRows() {
  cells_.clear();
  changed(true);
}

Text GuiListModel::cell(int row, int column) const {
  if (row < 0 || row >= rows() || column < 0 || column >= columnCount()) return Text();
  return at(row, column);
}

void GuiListModel::changed(bool structure) {
  structureChanged_ = structureChanged_ || structure;
  if (flushPosted_) return;
  flushPosted_ = true;
  QMetaObject::invokeMethod(
      this, [this] { flush(); }, Qt::QueuedConnection);
}

void GuiListModel::flush() {
  if (!flushPosted_) return;
  flushPosted_ = false;
  if (structureChanged_ || shownRows_ != rows()) {
    structureChanged_ = false;
    beginResetModel();
    shownRows_ = rows();
    endResetModel();
  } else if (shownRows_ > 0) {
    emit dataChanged(index(0, 0), index(shownRows_ - 1, columnCount() - 1));
  }
}
