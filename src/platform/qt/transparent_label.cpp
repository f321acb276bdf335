#include "platform/qt/transparent_label.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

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
    if (c.isHighSurrogate() && i + 1 < caption_.size()) length = 2;
    const int cell = c.unicode() < 0x80 ? halfCell : fullCell;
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
