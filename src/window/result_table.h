// The result table's own rules, free of any window: the order of its rows by each column,
// and the text its copied rows take on the clipboard.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/text.h"

// How the cells of a column compare.
enum class CellOrder {
  Bytes,        // the GBK bytes (station names)
  Number,       // a decimal number (the row's number)
  TrainNumber,  // the letters, then the number, then the rest: D31 before D311, G before K
  Clock,        // hours and minutes: a time of day, or a travel time of any length
  TicketCount,  // "有", the numbers high to low, "无", "--", "*"
};

// The order of each column of the result table, by column (0-based).
CellOrder ResultColumnOrder(int column);

// The rows in their sorted order: element i is the index (into `cells`) of the row that
// comes i-th. Rows whose cells compare the same keep their order, in either direction;
// `descending` is the exact reverse of the first order otherwise. In the first order,
// cells of no recognised form follow the recognised ones (in byte order), and empty cells
// come last.
std::vector<int> SortedRowOrder(const std::vector<Text>& cells, CellOrder order, bool descending);

// Puts the rows of `cells` (row after row, `width` texts each) in a new order, in place:
// row i becomes the row that was at order[i]. Unless `order` names every row once,
// nothing changes.
void PutRowsInOrder(std::vector<Text>& cells, std::size_t width, const std::vector<int>& order);

// Rows as tab-separated text: the titles on the first line, then each row (its cells in
// column order) on a line of its own, every line ending in LF.
Text TabSeparatedRows(const std::vector<Text>& titles, const std::vector<std::vector<Text>>& rows);
