// The transparent label of the Qt runtime.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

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
