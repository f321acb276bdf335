// What the traveller does with the result list: sorts it by a column, selects rows and
// copies them.
#pragma once

#include <vector>

#include "platform/text.h"

// Handler of a click on a column header of 列表框 (x is the column): sorts the rows by
// that column, the other way round when it is already sorted by it.
void OnResultColumnClicked(int column, int y, int keys);
// Puts the rows of 列表框 in the order its sort mark asks for; leaves them with none.
void SortResultRows();
// Fills 列表框 with `cells` (row after row, `width` texts each, as ListViewSetRows takes
// them), in the order its sort mark asks for: the rows are put in order before the list
// takes them, so that none of them is read back from it.
void ShowResultRows(std::vector<Text> cells, int width);
// The context-menu items of 列表框 ("复制" and "全选") and their keys.
void OnCopyResultRows(int x, int y, int keys);
void OnSelectAllResultRows(int x, int y, int keys);
