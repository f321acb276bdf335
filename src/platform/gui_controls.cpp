/*
 * Implements a combo box with a hook before its list opens, a label painted cell by cell, and a
 * table model that gathers its changes. The label's setters store a value and ask for a repaint,
 * and painting works out every position afresh from the caption, font and cell height. In the
 * model, edits go straight into the GBK rows and mark a change as pending, and one queued flush
 * then tells the view. Until that flush the stored row count and the count shown to the view may
 * differ.
 */
#include "platform/gui_controls.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <utility>

#include "platform/gui_text.h"

// ---- Combo box ---------------------------------------------------------------------

void GuiComboBox::showPopup() {
  if (beforeDropDown) beforeDropDown();
  QComboBox::showPopup();
}

// ---- Transparent label -------------------------------------------------------------

GuiTransparentLabel::GuiTransparentLabel(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_NoSystemBackground);
  setAutoFillBackground(false);
  setFocusPolicy(Qt::NoFocus);
}

void GuiTransparentLabel::setCaption(const QString& caption) {
  caption_ = caption;
  update();
}

void GuiTransparentLabel::setTextColour(const QColor& colour) {
  colour_ = colour;
  update();
}

void GuiTransparentLabel::setCellFont(const QFont& font, int cellHeight) {
  setFont(font);
  cellHeight_ = std::max(1, cellHeight);
  update();
}

void GuiTransparentLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(colour_);
  painter.setFont(font());
  const QFontMetrics metrics(font());
  const int fullCell = cellHeight_;
  const int halfCell = cellHeight_ / 2;
  // A label one line high never wraps; a taller one wraps at its width.
  const bool wraps = height() >= 2 * cellHeight_;
  // The glyphs sit on a baseline that leaves the classic two pixels of descent.
  const int baseline = std::min(metrics.ascent(), cellHeight_ - cellHeight_ / 6);
  int x = 0;
  int lineTop = 0;
  for (qsizetype i = 0; i < caption_.size(); ++i) {
    const QChar c = caption_.at(i);
    if (c == u'\n') {
      x = 0;
      lineTop += cellHeight_;
      continue;
    }
    qsizetype length = 1;
    // A surrogate pair is one glyph, so both halves are drawn in one cell and the end of the loop
    // body skips the second.
    if (c.isHighSurrogate() && i + 1 < caption_.size()) length = 2;
    // With 12-pixel cells a Latin letter takes 6 pixels and a Chinese character 12, so two of each
    // make 36.
    const int cell = c.unicode() < 0x80 ? halfCell : fullCell;
    // The x > 0 test keeps a character wider than the label from leaving an empty line before it.
    if (wraps && x > 0 && x + cell > width()) {
      x = 0;
      lineTop += cellHeight_;
    }
    if (lineTop >= height()) break;
    if (c != u' ') {
      const QString glyph = caption_.mid(i, length);
      // Centre the glyph in its cell, so that narrow Latin glyphs keep the cell grid.
      const int advance = metrics.horizontalAdvance(glyph);
      painter.drawText(x + (cell - advance) / 2, lineTop + baseline, glyph);
    }
    x += cell;
    i += length - 1;
  }
}

// ---- List model --------------------------------------------------------------------

GuiListModel::GuiListModel(std::vector<ListColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)) {
  for (const ListColumn& column : columns_) titles_.push_back(QStringFromGbk(column.title));
}

int GuiListModel::rowCount(const QModelIndex& parent) const {
  // Gives the count announced by flush and not the stored one, since a Qt view must be told of a
  // new row count before it meets it.
  return parent.isValid() ? 0 : shownRows_;
}

int GuiListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant GuiListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return QVariant();
  const int row = index.row();
  const int column = index.column();
  // Checked against the stored rows, because the view may still ask for rows deleted since the
  // last flush.
  if (row < 0 || row >= rows() || column < 0 || column >= columnCount()) return QVariant();
  if (role == Qt::DisplayRole) return QStringFromGbk(rows_[row][column]);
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
  // A position out of range appends: with three rows, both -1 and 9 give row 3, which is returned.
  if (position < 0 || position > count) position = count;
  std::vector<Text> cells(std::max<std::size_t>(1, columns_.size()));
  cells[0] = std::move(firstCell);
  rows_.insert(rows_.begin() + position, std::move(cells));
  changed(true);
  return position;
}

void GuiListModel::setCell(int row, int column, Text text) {
  if (row < 0 || row >= rows() || column < 0 || column >= columnCount()) return;
  rows_[row][column] = std::move(text);
  changed(false);
}

void GuiListModel::deleteAllRows() {
  rows_.clear();
  changed(true);
}

Text GuiListModel::cell(int row, int column) const {
  if (row < 0 || row >= rows() || column < 0 || column >= columnCount()) return Text();
  return rows_[row][column];
}

// The first change posts a flush and later ones join it, so filling a hundred rows sends one
// notification. A structural change stays marked when cell edits follow it.
void GuiListModel::changed(bool structure) {
  structureChanged_ = structureChanged_ || structure;
  if (flushPosted_) return;
  flushPosted_ = true;
  QMetaObject::invokeMethod(
      this, [this] { flush(); }, Qt::QueuedConnection);
}

// After a direct call the queued one still arrives, and returns at once unless something has
// changed in between.
void GuiListModel::flush() {
  if (!flushPosted_) return;
  flushPosted_ = false;
  // A reset makes the view drop its selection, so cell edits alone take the milder path below.
  if (structureChanged_ || shownRows_ != rows()) {
    structureChanged_ = false;
    beginResetModel();
    shownRows_ = rows();
    endResetModel();
  } else if (shownRows_ > 0) {
    emit dataChanged(index(0, 0), index(shownRows_ - 1, columnCount() - 1));
  }
}
