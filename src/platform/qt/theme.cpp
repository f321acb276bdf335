/*
 * Supplies the look of the GUI: fonts that fall back through a list of CJK faces, three colour
 * palettes and a widget style based on Fusion. The blue and silver palettes are the olive green
 * one with some roles replaced, so a change to the olive green colours can show in all three. A
 * layout's font likewise starts from the default font and overrides its faces, size and weight.
 */
#include "platform/qt/theme.h"

#include <QApplication>
#include <QPalette>
#include <QProxyStyle>
#include <QStringList>
#include <QStyleFactory>

#include "platform/gui_runtime.h"
#include "platform/qt/qstring_text.h"

namespace {

// The CJK faces tried in turn: the serif face whose metrics the layouts' 12-pixel cells
// are made for, and its closest free relatives.
QStringList CjkFaces() {
  // Order is preference: Qt takes the first family that is installed. SimSun is listed under both
  // its English and its Chinese name, as a system may know it by either.
  return {QStringLiteral("SimSun"),
          QStringLiteral("宋体"),
          QStringLiteral("AR PL UMing CN"),
          QStringLiteral("AR PL UMing TW"),
          QStringLiteral("Noto Serif CJK SC"),
          QStringLiteral("WenQuanYi Zen Hei")};
}

QPalette OliveGreenPalette() {
  const QColor face(236, 236, 216);
  const QColor button(222, 226, 194);
  const QColor highlight(143, 160, 100);
  QPalette palette;
  palette.setColor(QPalette::Window, face);
  palette.setColor(QPalette::WindowText, Qt::black);
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::AlternateBase, QColor(244, 245, 232));
  palette.setColor(QPalette::Text, Qt::black);
  palette.setColor(QPalette::Button, button);
  palette.setColor(QPalette::ButtonText, Qt::black);
  palette.setColor(QPalette::Light, QColor(250, 251, 240));
  palette.setColor(QPalette::Midlight, QColor(232, 236, 210));
  palette.setColor(QPalette::Mid, QColor(176, 186, 140));
  palette.setColor(QPalette::Dark, QColor(128, 141, 92));
  palette.setColor(QPalette::Shadow, QColor(84, 94, 58));
  palette.setColor(QPalette::Highlight, highlight);
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::Link, QColor(64, 96, 32));
  palette.setColor(QPalette::ToolTipBase, QColor(250, 250, 230));
  palette.setColor(QPalette::ToolTipText, Qt::black);
  palette.setColor(QPalette::PlaceholderText, QColor(128, 128, 112));
  // These follow the general colours because setColor without a group writes the active, inactive
  // and disabled groups alike, and would overwrite the greys if it came later.
  palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(150, 150, 130));
  palette.setColor(QPalette::Disabled, QPalette::Text, QColor(150, 150, 130));
  palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(150, 150, 130));
  return palette;
}

QPalette BluePalette() {
  // Roles not set below, such as Base, Light, Shadow and the disabled text colours, stay as olive
  // green has them.
  QPalette palette = OliveGreenPalette();
  palette.setColor(QPalette::Window, QColor(236, 233, 216));
  palette.setColor(QPalette::Button, QColor(224, 228, 240));
  palette.setColor(QPalette::Mid, QColor(150, 165, 200));
  palette.setColor(QPalette::Dark, QColor(90, 110, 160));
  palette.setColor(QPalette::Highlight, QColor(49, 106, 197));
  return palette;
}

QPalette SilverPalette() {
  QPalette palette = OliveGreenPalette();
  palette.setColor(QPalette::Window, QColor(224, 223, 227));
  palette.setColor(QPalette::Button, QColor(236, 236, 240));
  palette.setColor(QPalette::Mid, QColor(170, 170, 180));
  palette.setColor(QPalette::Dark, QColor(120, 120, 130));
  palette.setColor(QPalette::Highlight, QColor(178, 180, 191));
  // The silver highlight is light, so the white selected text inherited from olive green would be
  // hard to read on it.
  palette.setColor(QPalette::HighlightedText, Qt::black);
  return palette;
}

class RuntimeStyle : public QProxyStyle {
 public:
  // The proxy takes ownership of the Fusion style and passes on to it whatever is not overridden
  // here.
  RuntimeStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    // A list placed with its current item over the box hides the box and, for a long
    // list, climbs off the window.
    if (hint == SH_ComboBox_Popup) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }
};

}  // namespace

QStyle* CreateRuntimeStyle() {
  return new RuntimeStyle;
}

QFont DefaultGuiFont() {
  QFont font;
  font.setFamilies(CjkFaces());
  // A pixel size, unlike a point size, does not change with the screen's resolution setting, so
  // the text keeps to the layouts' pixel cells.
  font.setPixelSize(12);
  font.setStyleHint(QFont::Serif);
  return font;
}

QFont QFontOf(const FontChoice& choice) {
  QFont font = DefaultGuiFont();
  QStringList faces = CjkFaces();
  // The named face goes in front of the CJK faces, so a missing one falls through to SimSun and
  // the rest. An empty name leaves the default order.
  if (!choice.face.empty()) faces.prepend(QStringFromGbk(choice.face));
  font.setFamilies(faces);
  // Qt rejects pixel sizes of zero or less, so those mean the default here: a height of 16 gives
  // 16 pixels, while 0 or -3 gives 12.
  font.setPixelSize(choice.characterHeight > 0 ? choice.characterHeight : 12);
  font.setBold(choice.bold);
  return font;
}

void ApplyVisualTheme(int scheme) {
  // Setting the application palette reaches every widget that exists now and every one
  // created later.
  switch (scheme) {
    case 1:
      QApplication::setPalette(BluePalette());
      break;
    case 3:
      QApplication::setPalette(SilverPalette());
      break;
    // Any number but 1 and 3, such as 0 or 2, selects olive green, so an unknown scheme still
    // replaces the palette set before.
    default:
      QApplication::setPalette(OliveGreenPalette());
      break;
  }
}
