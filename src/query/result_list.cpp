/*
 * Keeps the result list in the order of its sort mark, which lives with the list control and not
 * here. A header click changes the mark and reorders the rows in place, while new rows are sorted
 * before the list takes them. Copying reads the selected rows back cell by cell.
 */
#include "query/result_list.h"

#include <utility>
#include <vector>

#include "platform/gui_runtime.h"
#include "window/controls.h"
#include "window/result_table.h"

void OnResultColumnClicked(int column, int, int) {
  ListSortMark mark = ListViewSortMark(kMainWindow, 列表框);
  // Must come before the column is overwritten: clicks on 2, 2, 2, 4 give ascending, descending,
  // ascending, ascending.
  mark.descending = mark.column == column && !mark.descending;
  mark.column = column;
  SetListViewSortMark(kMainWindow, 列表框, mark);
  SortResultRows();
}

void ShowResultRows(std::vector<Text> cells, int width) {
  const ListSortMark mark = ListViewSortMark(kMainWindow, 列表框);
  const std::size_t rows = width > 0 ? cells.size() / static_cast<std::size_t>(width) : 0;
  // A mark outside this width, fewer than two rows or an incomplete last row leaves the cells in
  // the order given.
  if (mark.column >= 0 && mark.column < width && rows > 1 &&
      cells.size() == rows * static_cast<std::size_t>(width)) {
    std::vector<Text> column;
    column.reserve(rows);
    // With width 3, row 2 and column 1 read cell 2 * 3 + 1 = 7.
    for (std::size_t row = 0; row < rows; ++row)
      column.push_back(cells[row * static_cast<std::size_t>(width) + mark.column]);
    PutRowsInOrder(cells, static_cast<std::size_t>(width),
                   SortedRowOrder(column, ResultColumnOrder(mark.column), mark.descending));
  }
  ListViewSetRows(kMainWindow, 列表框, std::move(cells), width);
}

void SortResultRows() {
  const ListSortMark mark = ListViewSortMark(kMainWindow, 列表框);
  if (mark.column < 0) return;
  const int rows = ListViewRowCount(kMainWindow, 列表框);
  std::vector<Text> cells;
  cells.reserve(static_cast<std::size_t>(rows));
  for (int row = 0; row < rows; ++row) {
    cells.push_back(ListViewCell(kMainWindow, 列表框, row, mark.column));
  }
  ListViewReorderRows(kMainWindow, 列表框,
                      SortedRowOrder(cells, ResultColumnOrder(mark.column), mark.descending));
}

void OnCopyResultRows(int, int, int) {
  const std::vector<Text> titles = ListViewColumnTitles(kMainWindow, 列表框);
  std::vector<std::vector<Text>> rows;
  for (const int row : ListViewSelectedRows(kMainWindow, 列表框)) {
    std::vector<Text>& cells = rows.emplace_back();
    for (std::size_t column = 0; column < titles.size(); ++column) {
      cells.push_back(ListViewCell(kMainWindow, 列表框, row, static_cast<int>(column)));
    }
  }
  // With nothing selected the clipboard keeps what it held, rather than receiving titles alone.
  if (rows.empty()) return;
  SetClipboardText(TabSeparatedRows(titles, rows));
}

void OnSelectAllResultRows(int, int, int) {
  ListViewSelectAllRows(kMainWindow, 列表框);
}
