// The transparent label of the Qt runtime.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <vector>

#include "platform/caption_lines.h"
#include "platform/text.h"

// A label without a background, drawn in character cells (12 pixels high unless its font
// says otherwise): every double-byte character takes a full cell, every single-byte one
// half a cell, and lines are one cell high. The cells make blanks line up with the boxes
// placed over them. A label at least two lines high wraps its caption at its width (see
// CaptionLines). Only what the label's size shows is laid out and drawn, whatever the
// caption's length.
class GuiTransparentLabel : public QWidget {
 public:
  explicit GuiTransparentLabel(QWidget* parent = nullptr);
  void setCaption(const Text& caption);
  const Text& caption() const { return caption_; }
  void setTextColour(const QColor& colour);
  QColor textColour() const { return colour_; }
  void setCellFont(const QFont& font, int cellHeight);
  // The lines as drawn at the label's present size, as screen text: each as far as it
  // shows.
  std::vector<QString> shownLines() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layOut();

  Text caption_;
  std::vector<CaptionLine> lines_;  // the lines that show, each as far as it shows
  QColor colour_ = Qt::black;
  int cellHeight_ = 12;
};
