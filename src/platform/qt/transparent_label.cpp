#include "platform/qt/transparent_label.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "platform/qt/qstring_text.h"

GuiTransparentLabel::GuiTransparentLabel(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_NoSystemBackground);
  setAutoFillBackground(false);
  setFocusPolicy(Qt::NoFocus);
}

void GuiTransparentLabel::setCaption(const Text& caption) {
  caption_ = caption;
  glyphAt_.assign(caption.size(), QString());
  for (std::size_t at = 0; at < caption.size();) {
    const std::size_t length =
        static_cast<unsigned char>(caption[at]) >= 0x80 && at + 1 < caption.size() ? 2 : 1;
    glyphAt_[at] = QStringFromGbk(caption.substr(at, length));
    at += length;
  }
  layOut();
}

void GuiTransparentLabel::setTextColour(const QColor& colour) {
  colour_ = colour;
  update();
}

void GuiTransparentLabel::setCellFont(const QFont& font, int cellHeight) {
  setFont(font);
  cellHeight_ = std::max(1, cellHeight);
  layOut();
}

void GuiTransparentLabel::resizeEvent(QResizeEvent*) {
  layOut();
}

void GuiTransparentLabel::layOut() {
  // A label one line high never wraps; a taller one wraps at its width.
  const bool wraps = height() >= 2 * cellHeight_;
  lines_ = CaptionLines(caption_, cellHeight_, wraps ? width() : 0);
  update();
}

std::vector<QString> GuiTransparentLabel::shownLines() const {
  std::vector<QString> shown;
  for (const CaptionLine& line : lines_) {
    QString text;
    for (std::size_t at = line.begin; at < line.end; ++at) text += glyphAt_[at];
    shown.push_back(text);
  }
  return shown;
}

void GuiTransparentLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(colour_);
  painter.setFont(font());
  const QFontMetrics metrics(font());
  const int fullCell = cellHeight_;
  const int halfCell = cellHeight_ / 2;
  // The glyphs sit on a baseline a sixth of the cell above its bottom (two pixels of
  // descent in a 12-pixel cell).
  const int baseline = std::min(metrics.ascent(), cellHeight_ - cellHeight_ / 6);
  int lineTop = 0;
  for (const CaptionLine& line : lines_) {
    if (lineTop >= height()) break;
    int x = 0;
    for (std::size_t at = line.begin; at < line.end; ++at) {
      const QString& glyph = glyphAt_[at];
      if (glyph.isEmpty()) continue;  // the second byte of a character
      const int cell = at + 1 < line.end && glyphAt_[at + 1].isEmpty() ? fullCell : halfCell;
      if (glyph != QStringLiteral(" ")) {
        // Centre the glyph in its cell, so that narrow Latin glyphs keep the cell grid.
        const int advance = metrics.horizontalAdvance(glyph);
        painter.drawText(x + (cell - advance) / 2, lineTop + baseline, glyph);
      }
      x += cell;
    }
    lineTop += cellHeight_;
  }
}
