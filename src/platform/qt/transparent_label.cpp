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

namespace {

// The length in bytes of the character at `at` of `text`.
std::size_t CharLengthAt(const Text& text, std::size_t at) {
  return static_cast<unsigned char>(text[at]) >= 0x80 && at + 1 < text.size() ? 2 : 1;
}

}  // namespace

void GuiTransparentLabel::setCaption(const Text& caption) {
  caption_ = caption;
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
  lines_ = ShownCaptionLines(caption_, cellHeight_, wraps, width(), height());
  update();
}

std::vector<QString> GuiTransparentLabel::shownLines() const {
  std::vector<QString> shown;
  for (const CaptionLine& line : lines_) {
    shown.push_back(QStringFromGbk(caption_.substr(line.begin, line.end - line.begin)));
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
    for (std::size_t at = line.begin; at < line.end && x < width();) {
      const std::size_t length = CharLengthAt(caption_, at);
      const int cell = length == 2 ? fullCell : halfCell;
      if (caption_[at] != ' ') {
        // Centre the glyph in its cell, so that narrow Latin glyphs keep the cell grid.
        const QString glyph = QStringFromGbk(caption_.substr(at, length));
        const int advance = metrics.horizontalAdvance(glyph);
        painter.drawText(x + (cell - advance) / 2, lineTop + baseline, glyph);
      }
      x += cell;
      at += length;
    }
    lineTop += cellHeight_;
  }
}
