// The rows of a report view as every GUI runtime keeps them: GBK cells, row after row in
// one block, as many a row as the view has columns (at least one), turned into the
// toolkit's text only when a cell is drawn. The backends add only the calls that tell
// their view what changed.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/gui_layout.h"
#include "platform/text.h"

class CellTable {
 public:
  explicit CellTable(std::vector<ListColumn> columns = {});

  const std::vector<ListColumn>& columns() const { return columns_; }
  int columnCount() const { return static_cast<int>(columns_.size()); }
  int rows() const { return static_cast<int>(cells_.size() / width_); }
  // Whether (row, column) is a cell of the table.
  bool contains(int row, int column) const;
  // How the column's cells and title are aligned: the first column always on the left.
  Alignment shownAlignment(int column) const;

  // The text of a cell; empty outside the table.
  Text cell(int row, int column) const;
  // The cell as it is drawn, whatever its length: no more of it than a column can show
  // (see ShownHead), taken without a copy of the rest.
  Text shownCell(int row, int column) const;
  // Puts the text into the cell; false (and nothing changes) outside the table.
  bool setCell(int row, int column, Text text);
  // Inserts an empty row at `position` (at the end when out of range) with `firstCell` in
  // its first column; returns the row's position.
  int insertRow(int position, Text firstCell);
  void clear() {
    cells_.clear();
    looks_.clear();
  }
  // Every row anew: `cells` holds them row after row, `width` texts each; a short last
  // row is a row, texts past the last column are dropped and missing ones left empty, no
  // width leaves no row. Taken over without a copy when `width` is the column count.
  void setRows(std::vector<Text> cells, int width);
  // Row i becomes the row that was at order[i]; gives where each row went (indexed by its
  // old place). Unless `order` names every row once, nothing changes and nothing is given.
  std::vector<int> reorderRows(const std::vector<int>& order);
  // The columns anew: every row and every cell's look goes.
  void setColumns(std::vector<ListColumn> columns);

  // The looks of single cells, laid out as setRows lays out texts; a cell without one
  // (past them, or none given) has the empty look. Replacing or deleting rows drops them;
  // an inserted row has none; reordering moves them with their rows.
  void setLooks(std::vector<ListCellLook> looks, int width);
  // The look of one cell; false (and nothing changes) outside the table.
  bool setLook(int row, int column, ListCellLook look);
  // The cell's look; null where it has none.
  const ListCellLook* look(int row, int column) const;

 private:
  Text& at(int row, int column) { return cells_[static_cast<std::size_t>(row) * width_ + column]; }

  std::vector<ListColumn> columns_;
  std::size_t width_ = 1;            // texts per row: the column count, at least one
  std::vector<Text> cells_;          // row-major, width_ texts per row
  std::vector<ListCellLook> looks_;  // laid out as cells_, or empty when no cell has a look
};
