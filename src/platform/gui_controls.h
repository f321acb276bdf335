// The widgets behind the runtime's control kinds that Qt has no ready form for.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/gui_layout.h"
#include "platform/text.h"

// A combo box that tells the program before its list opens: `beforeDropDown` runs
// first (it may run a nested event loop), then the list opens.
class GuiComboBox : public QComboBox {
 public:
  using QComboBox::QComboBox;
  std::function<void()> beforeDropDown;
  void showPopup() override;
};

// A label without a background, drawn in the classic 12-pixel character cells: every
// double-byte character takes a full cell, every single-byte one half a cell, and lines
// are one cell high. The cells make blanks line up with the boxes placed over them.
class GuiTransparentLabel : public QWidget {
 public:
  explicit GuiTransparentLabel(QWidget* parent = nullptr);
  void setCaption(const QString& caption);
  void setTextColour(const QColor& colour);
  void setCellFont(const QFont& font, int cellHeight);
  const QString& caption() const { return caption_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString caption_;
  QColor colour_ = Qt::black;
  int cellHeight_ = 12;
};

// The rows of a report view. Cells are kept as GBK texts and turned into Qt strings
// only when a cell is drawn. Changes reach the view in one notification, sent from the
// event loop after the handler that made them has returned.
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
  int rows() const { return static_cast<int>(rows_.size()); }
  Text cell(int row, int column) const;
  // Sends the pending change to the view now.
  void flush();

 private:
  void changed(bool structure);

  std::vector<ListColumn> columns_;
  std::vector<QString> titles_;
  std::vector<std::vector<Text>> rows_;
  int shownRows_ = 0;  // the row count the view has been told about
  bool flushPosted_ = false;
  bool structureChanged_ = false;
};
