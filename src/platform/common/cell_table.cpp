/*
 * Keeps a table's texts in one flat vector: the text at (row, column) sits at row * width_ +
 * column, and the row count is the vector's size divided by width_. Calls on a single cell check
 * its bounds first, while setRows and reorderRows replace the whole block. The looks lie in a
 * second vector that is either empty or exactly as long as the texts, so calls that add, drop or
 * move rows must treat both alike.
 */
#include "platform/common/cell_table.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/caption_lines.h"

// columns_ is declared before width_, so it already holds the moved-in columns when its size is
// read. The minimum of 1 keeps rows() from dividing by zero.
CellTable::CellTable(std::vector<ListColumn> columns)
    : columns_(std::move(columns)), width_(std::max<std::size_t>(1, columns_.size())) {}

bool CellTable::contains(int row, int column) const {
  // Without columns this is false for every cell, even though width_ is 1 and rows() may be above
  // 0.
  return row >= 0 && row < rows() && column >= 0 && column < columnCount();
}

Alignment CellTable::shownAlignment(int column) const {
  if (column <= 0 || column >= columnCount()) return Alignment::Left;
  return columns_[static_cast<std::size_t>(column)].alignment;
}

Text CellTable::cell(int row, int column) const {
  if (!contains(row, column)) return Text();
  return cells_[static_cast<std::size_t>(row) * width_ + column];
}

Text CellTable::shownCell(int row, int column) const {
  if (!contains(row, column)) return Text();
  return ShownHead(cells_[static_cast<std::size_t>(row) * width_ + column]);
}

bool CellTable::setCell(int row, int column, Text text) {
  if (!contains(row, column)) return false;
  at(row, column) = std::move(text);
  return true;
}

int CellTable::insertRow(int position, Text firstCell) {
  const int count = rows();
  if (position < 0 || position > count) position = count;
  // Looks and texts open their gap at the same offset: with width_ 3, a row at position 2 begins
  // at index 6 in both.
  if (!looks_.empty()) {
    looks_.insert(
        looks_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(position) * width_),
        width_, ListCellLook());
  }
  const auto first = cells_.insert(
      cells_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(position) * width_),
      width_, Text());
  *first = std::move(firstCell);
  return position;
}

void CellTable::setRows(std::vector<Text> cells, int width) {
  looks_.clear();
  if (width < 1) {
    cells_.clear();
  } else if (static_cast<std::size_t>(width) == width_) {
    // Rounds up to whole rows: 5 texts with width_ 3 become 6, the last one empty.
    cells.resize((cells.size() + width_ - 1) / width_ * width_);
    cells_ = std::move(cells);
  } else {
    // Laid out anew: each row's texts to its columns, the rest empty.
    const std::size_t given = static_cast<std::size_t>(width);
    // Example: 5 texts given 2 wide to a table of 3 columns make 3 rows and 9 places; text 4 is
    // row 2, column 0, and lands at index 6.
    const std::size_t rowCount = (cells.size() + given - 1) / given;
    const std::size_t kept = std::min(given, width_);
    std::vector<Text> laid(rowCount * width_);
    for (std::size_t row = 0; row < rowCount; ++row) {
      for (std::size_t column = 0; column < kept && row * given + column < cells.size(); ++column)
        laid[row * width_ + column] = std::move(cells[row * given + column]);
    }
    cells_ = std::move(laid);
  }
}

std::vector<int> CellTable::reorderRows(const std::vector<int>& order) {
  const std::size_t count = static_cast<std::size_t>(rows());
  if (order.size() != count) return {};
  // Here -1 marks a row not named yet, so a repeated or out-of-range entry returns before any text
  // has moved. The order {2, 0, 1} gives {1, 2, 0}.
  std::vector<int> newRowOf(count, -1);
  for (std::size_t i = 0; i < count; ++i) {
    const int from = order[i];
    if (from < 0 || static_cast<std::size_t>(from) >= count || newRowOf[from] >= 0) return {};
    newRowOf[from] = static_cast<int>(i);
  }
  std::vector<Text> laid;
  laid.reserve(cells_.size());
  for (const int from : order) {
    const auto first = cells_.begin() + static_cast<std::ptrdiff_t>(from * width_);
    laid.insert(laid.end(), std::make_move_iterator(first),
                std::make_move_iterator(first + static_cast<std::ptrdiff_t>(width_)));
  }
  cells_ = std::move(laid);
  if (!looks_.empty()) {
    std::vector<ListCellLook> moved;
    moved.reserve(looks_.size());
    for (const int from : order) {
      const auto first = looks_.begin() + static_cast<std::ptrdiff_t>(from * width_);
      moved.insert(moved.end(), std::make_move_iterator(first),
                   std::make_move_iterator(first + static_cast<std::ptrdiff_t>(width_)));
    }
    looks_ = std::move(moved);
  }
  return newRowOf;
}

void CellTable::setColumns(std::vector<ListColumn> columns) {
  columns_ = std::move(columns);
  width_ = std::max<std::size_t>(1, columns_.size());
  // Rows laid out for the old width would be read at wrong offsets with the new one.
  clear();
}

void CellTable::setLooks(std::vector<ListCellLook> looks, int width) {
  looks_.assign(cells_.size(), ListCellLook());
  if (width < 1) return;
  const std::size_t given = static_cast<std::size_t>(width);
  const std::size_t kept = std::min(given, width_);
  for (std::size_t at = 0; at < looks.size(); ++at) {
    const std::size_t row = at / given, column = at % given;
    // With looks given 4 wide and 3 columns, look 3 is dropped and look 5 (row 1, column 1) goes
    // to index 4.
    if (column >= kept || row * width_ + column >= looks_.size()) continue;
    looks_[row * width_ + column] = std::move(looks[at]);
  }
}

bool CellTable::setLook(int row, int column, ListCellLook look) {
  if (!contains(row, column)) return false;
  // The first look set makes room for one per cell, which keeps the index below in range.
  if (looks_.empty()) looks_.resize(cells_.size());
  looks_[static_cast<std::size_t>(row) * width_ + column] = std::move(look);
  return true;
}

const ListCellLook* CellTable::look(int row, int column) const {
  if (looks_.empty() || !contains(row, column)) return nullptr;
  // The pointer leads into looks_ itself, so it must not be kept across a call that changes the
  // rows or looks.
  return &looks_[static_cast<std::size_t>(row) * width_ + column];
}
