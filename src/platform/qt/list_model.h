// The report-view model of the Qt runtime.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <vector>

#include "platform/common/cell_table.h"
#include "platform/gui_layout.h"
#include "platform/text.h"

// The rows of a report view, kept in a cell table and turned into Qt strings only when a
// cell is drawn. Changes reach the view in one notification, sent from the event loop
// after the handler that made them has returned.
class GuiListModel : public QAbstractTableModel {
 public:
  explicit GuiListModel(std::vector<ListColumn> columns, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  int insertRow(int position, Text firstCell);
  void setCell(int row, int column, Text text);
  void deleteAllRows();
  // Every row anew: `cells` holds them row after row, `width` texts each (see
  // ListViewSetRows). Taken over without a copy when `width` is the column count.
  void setRows(std::vector<Text> cells, int width);
  int rows() const { return table_.rows(); }
  Text cell(int row, int column) const { return table_.cell(row, column); }
  Text title(int column) const { return table_.columns()[static_cast<std::size_t>(column)].title; }
  // Row i becomes the row that was at order[i] (see ListViewReorderRows). The view's
  // selection and current row follow their rows.
  void reorderRows(const std::vector<int>& order);
  // Sends the pending change to the view now.
  void flush();
  // The columns anew, with no rows (see SetListViewColumns).
  void setColumns(std::vector<ListColumn> columns);
  // The cells' looks (see SetListViewCellLooks), drawn as the cells' tips and backgrounds.
  void setLooks(std::vector<ListCellLook> looks, int width);
  void setLook(int row, int column, ListCellLook look);
  const ListCellLook* look(int row, int column) const { return table_.look(row, column); }
  // The column on which the context menu last opened, -1 for none (ListViewMenuColumn).
  int menuColumn = -1;

 private:
  void changed(bool structure);
  void takeTitles();
  QVariant alignmentOf(int column) const;

  CellTable table_;
  std::vector<QString> titles_;
  std::vector<QString> tips_;  // each column's full name, empty where there is none
  int shownRows_ = 0;          // the row count the view has been told about
  bool flushPosted_ = false;
  bool structureChanged_ = false;
};
