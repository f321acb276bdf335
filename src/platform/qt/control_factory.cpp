/*
 * Turns the layout of one control into a Qt widget. CreateControl picks a maker by kind, the maker
 * fills in Built, and ApplyCommonLayout then lays the shared properties over the widget, so a
 * layout colour replaces a maker's default, except for the background of a combo box. A timer has
 * no widget: its QTimer goes into the control's record, as a list's model does. Signals reach the
 * program through Raise with window and control ids captured by value, so the handlers do not need
 * the layout or the context after the build.
 */
#include "platform/qt/control_factory.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/qt/accessibility.h"
#include "platform/qt/combo_box.h"
#include "platform/qt/list_view.h"
#include "platform/qt/qstring_text.h"
#include "platform/qt/theme.h"
#include "platform/qt/transparent_label.h"

QColor ColourOf(const Rgb& rgb) {
  return QColor(rgb.red, rgb.green, rgb.blue);
}

// Works on a copy of the palette, since palette() is read-only. Without a colour group setColor
// covers active, inactive and disabled alike, so the colour does not change when the window loses
// the focus.
void SetRole(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(role, colour);
  widget->setPalette(palette);
}

namespace {

void MakeTransparentLabel(const ControlLayout& layout, const BuildContext&, Built& built) {
  auto* label = new GuiTransparentLabel;
  ClaimForReaders(label);
  const QFont font = layout.font ? QFontOf(*layout.font) : DefaultGuiFont();
  // The label takes its font, caption and text colour here through its own setters;
  // ApplyCommonLayout skips it for the font and the text colour. Without a font in the layout the
  // height is 12.
  label->setCellFont(font, layout.font ? layout.font->characterHeight : 12);
  label->setCaption(layout.caption);
  if (layout.textColour) label->setTextColour(ColourOf(*layout.textColour));
  built.widget = label;
}

void MakeHyperlinkBox(const ControlLayout& layout, const BuildContext&, Built& built) {
  const QString caption = DisplayFromGbk(layout.caption);
  auto* link = new QLabel(caption);
  // By default QLabel guesses the format, and a caption that looks like HTML would be rendered as
  // markup.
  link->setTextFormat(Qt::PlainText);
  link->setFocusPolicy(Qt::NoFocus);
  built.widget = link;
}

void MakeShapeBox(const ControlLayout&, const BuildContext&, Built& built) {
  auto* shape = new QWidget;
  shape->setFocusPolicy(Qt::NoFocus);
  ReadChildrenInReadingOrder(shape, QAccessible::Pane);
  built.widget = shape;
}

void MakeEditBox(const ControlLayout& layout, const BuildContext&, Built& built) {
  const QString caption = DisplayFromGbk(layout.caption);
  auto* edit = new QPlainTextEdit;
  edit->setPlainText(caption);
  edit->setReadOnly(layout.readOnly);
  edit->setLineWrapMode(layout.wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  edit->setVerticalScrollBarPolicy(layout.verticalScrollBar ? Qt::ScrollBarAlwaysOn
                                                            : Qt::ScrollBarAsNeeded);
  // Has to follow setReadOnly, which sets interaction flags of its own. With the keyboard flag the
  // text can also be selected without a mouse.
  if (layout.readOnly)
    edit->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  built.widget = edit;
}

// Leaves built.widget null, which makes CreateControl skip the common layout. The window widget is
// the parent of the timer and deletes it.
void MakeTimer(const ControlLayout& layout, const BuildContext& context, Built&) {
  auto* timer = new QTimer(context.windowWidget);
  // Qt's default coarse timer may be off by 5 percent, 50 ms in a second.
  timer->setTimerType(Qt::PreciseTimer);
  const UnitId id = layout.id;
  QObject::connect(timer, &QTimer::timeout,
                   [window = context.window, id] { Raise(window, id, kEventTick); });
  context.record.timer = timer;
  // An interval of 0 means stopped here; a QTimer started with 0 would fire on each pass of the
  // event loop.
  if (context.record.interval > 0) timer->start(context.record.interval);
}

void MakeWebBrowser(const ControlLayout&, const BuildContext&, Built& built) {
  // The web view itself comes into this holder after the window's first paint.
  auto* holder = new QWidget;
  auto* fill = new QVBoxLayout(holder);
  fill->setContentsMargins(0, 0, 0, 0);
  // A plain child QWidget does not paint its Window colour unless this is set; with it the holder
  // shows white until the view arrives.
  holder->setAutoFillBackground(true);
  // A stop of the Tab key; the web view takes the focus once it is there.
  holder->setFocusPolicy(Qt::StrongFocus);
  SetRole(holder, QPalette::Window, Qt::white);
  ReadChildrenInReadingOrder(holder, QAccessible::Pane);
  built.widget = holder;
}

void MakeButton(const ControlLayout& layout, const BuildContext& context, Built& built) {
  const QString caption = DisplayFromGbk(layout.caption);
  auto* button = new QPushButton(caption);
  const UnitId id = layout.id;
  QObject::connect(button, &QPushButton::clicked,
                   [window = context.window, id] { Raise(window, id, kEventClicked); });
  built.widget = button;
}

void MakeListView(const ControlLayout& layout, const BuildContext& context, Built& built) {
  auto* model = new GuiListModel(layout.columns);
  QTableView* view = CreateListView(layout, context.window, model);
  // Defaults only: ApplyCommonLayout runs later and replaces them when the layout has a background
  // or a text colour.
  SetRole(view, QPalette::Base, Qt::white);
  SetRole(view, QPalette::Text, Qt::black);
  context.record.model = model;
  built.widget = view;
}

void MakeCheckBox(const ControlLayout& layout, const BuildContext& context, Built& built) {
  const QString caption = DisplayFromGbk(layout.caption);
  auto* box = new QCheckBox(caption);
  box->setChecked(layout.checked);
  const UnitId id = layout.id;
  // clicked comes from the user's action and not from setChecked, so a change made by the program
  // raises no event.
  QObject::connect(box, &QCheckBox::clicked,
                   [window = context.window, id] { Raise(window, id, kEventClicked); });
  built.widget = box;
}

void MakeRadioButton(const ControlLayout& layout, const BuildContext& context, Built& built) {
  const QString caption = DisplayFromGbk(layout.caption);
  auto* radio = new QRadioButton(caption);
  radio->setChecked(layout.checked);
  const UnitId id = layout.id;
  // With toggled, the button that loses its check would report too; clicked comes only from the
  // one pressed.
  QObject::connect(radio, &QRadioButton::clicked,
                   [window = context.window, id] { Raise(window, id, kEventClicked); });
  built.widget = radio;
}

void MakeComboBox(const ControlLayout& layout, const BuildContext& context, Built& built) {
  auto* combo = new GuiComboBox;
  ClaimForReaders(combo);
  // A placeholder keeps Qt from selecting the first item added to an empty box: adding
  // items never changes the selection, which stays none until the program or the user
  // picks one.
  combo->setPlaceholderText(QStringLiteral(" "));
  combo->setMaxVisibleItems(20);
  const UnitId id = layout.id;
  if (layout.comboStyle == ComboStyle::Editable) {
    // Creates the line edit, so it must come before the connection to lineEdit() below.
    combo->setEditable(true);
    // Otherwise Enter in the edit field would add the typed text to the list as a new item.
    combo->setInsertPolicy(QComboBox::NoInsert);
    // An editable QComboBox brings a completer that would extend the text while the user types.
    combo->setCompleter(nullptr);
    combo->setDuplicatesEnabled(true);
    // Unlike textChanged, textEdited is not emitted when setText replaces the text.
    QObject::connect(combo->lineEdit(), &QLineEdit::textEdited,
                     [window = context.window, id] { Raise(window, id, kEventEditChanged); });
  }
  for (const Text& item : layout.items) combo->addItem(QStringFromGbk(item));
  // Checked after the items are in, because the range depends on count(): with three items 2 is
  // taken, while 3 and -1 both leave the box without a selection.
  if (layout.selection >= 0 && layout.selection < combo->count()) {
    combo->setCurrentIndex(layout.selection);
  } else {
    combo->setCurrentIndex(-1);
  }
  // activated comes when the user picks an item, even the one already current, where
  // currentIndexChanged would stay silent.
  QObject::connect(combo, &QComboBox::activated,
                   [window = context.window, id] { Raise(window, id, kEventListItemSelected); });
  combo->beforeDropDown = [window = context.window, id] { Raise(window, id, kEventListDropDown); };
  // Black on white, the open list included.
  for (QWidget* part : {static_cast<QWidget*>(combo), static_cast<QWidget*>(combo->view())}) {
    // The box and its list each get the colours. ApplyCommonLayout leaves the background of a
    // combo box alone, and sets a text colour from the layout on the box only.
    SetRole(part, QPalette::Base, Qt::white);
    SetRole(part, QPalette::Window, Qt::white);
    SetRole(part, QPalette::Button, Qt::white);
    SetRole(part, QPalette::Text, Qt::black);
    SetRole(part, QPalette::ButtonText, Qt::black);
    SetRole(part, QPalette::WindowText, Qt::black);
  }
  built.widget = combo;
}

void MakeTabbedContainer(const ControlLayout& layout, const BuildContext&, Built& built) {
  auto* tabs = new QTabWidget;
  // Must come before the strip gets its own policy: the strip is the focus proxy of the tab widget
  // and receives NoFocus from this call as well.
  tabs->setFocusPolicy(Qt::NoFocus);
  // The tab strip is a stop of the Tab key; its arrows switch pages.
  tabs->tabBar()->setFocusPolicy(Qt::StrongFocus);
  tabs->tabBar()->setExpanding(false);
  tabs->tabBar()->setDrawBase(true);
  // Set on the strip alone, as a font on the container would pass down to the controls on its
  // pages; ApplyCommonLayout skips it for the same kind.
  if (layout.font) tabs->tabBar()->setFont(QFontOf(*layout.font));
  // Screen readers meet the tab strip and then the page layers, each under its title; the
  // empty pages of the strip's own stack show nothing and are left out.
  ReadChildrenInReadingOrder(tabs, QAccessible::Pane);
  if (auto* stack = tabs->findChild<QStackedWidget*>()) HideFromReaders(stack);
  for (const Text& pageCaption : layout.pageCaptions) {
    // This empty page only gives the strip its tab. The controls' layer is the separate widget
    // made next, a direct child of the tab widget.
    tabs->addTab(new QWidget, QStringFromGbk(pageCaption));
    auto* page = new QWidget(tabs);
    page->setFocusPolicy(Qt::NoFocus);
    ReadChildrenInReadingOrder(page, QAccessible::PropertyPage);
    page->setAccessibleName(QStringFromGbk(pageCaption));
    // True only in the first round, while built.pages is empty: three captions give shown, hidden,
    // hidden. This matches the first tab, which is current from the start; the handler below is
    // connected too late to hear of it.
    page->setVisible(built.pages.empty());
    built.pages.push_back(page);
  }
  // The handler outlives Built, and a page may be deleted before the tab widget; a QPointer then
  // reads as null and the page is passed over.
  std::vector<QPointer<QWidget>> pages(built.pages.begin(), built.pages.end());
  // Shows the layer of the current tab and hides the others: for current 1 of three pages, 0 and 2
  // go. An index of -1 hides them all.
  QObject::connect(tabs, &QTabWidget::currentChanged, [pages](int current) {
    for (std::size_t i = 0; i < pages.size(); ++i) {
      if (!pages[i].isNull()) pages[i]->setVisible(static_cast<int>(i) == current);
    }
  });
  built.widget = tabs;
}

using Maker = void (*)(const ControlLayout&, const BuildContext&, Built&);

// Has no default case, so a compiler can warn when a new kind lacks its maker. For a value outside
// the enumeration the null result makes CreateControl return an empty Built.
Maker MakerOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::TransparentLabel:
      return MakeTransparentLabel;
    case ControlKind::HyperlinkBox:
      return MakeHyperlinkBox;
    case ControlKind::ShapeBox:
      return MakeShapeBox;
    case ControlKind::EditBox:
      return MakeEditBox;
    case ControlKind::Timer:
      return MakeTimer;
    case ControlKind::WebBrowser:
      return MakeWebBrowser;
    case ControlKind::Button:
      return MakeButton;
    case ControlKind::ListView:
      return MakeListView;
    case ControlKind::CheckBox:
      return MakeCheckBox;
    case ControlKind::RadioButton:
      return MakeRadioButton;
    case ControlKind::ComboBox:
      return MakeComboBox;
    case ControlKind::TabbedContainer:
      return MakeTabbedContainer;
  }
  return nullptr;
}

// The properties that every kind of control takes from its layout the same way.
void ApplyCommonLayout(const ControlLayout& layout, QWidget* widget) {
  widget->setObjectName(QStringFromGbk(layout.name));
  // A tab widget hands its focus policy on to its strip, which keeps its own.
  if (layout.kind == ControlKind::TransparentLabel) widget->setFocusPolicy(Qt::NoFocus);
  if (layout.handPointer) widget->setCursor(Qt::PointingHandCursor);
  // Sets both roles because text and list areas fill with Base, while plain widgets fill with
  // Window.
  if (layout.background && layout.kind != ControlKind::ComboBox) {
    SetRole(widget, QPalette::Base, ColourOf(*layout.background));
    SetRole(widget, QPalette::Window, ColourOf(*layout.background));
  }
  if (layout.textColour && layout.kind != ControlKind::TransparentLabel) {
    // Three roles, since the kinds differ in which one they draw with: labels WindowText, buttons
    // ButtonText, edit boxes and lists Text.
    SetRole(widget, QPalette::WindowText, ColourOf(*layout.textColour));
    SetRole(widget, QPalette::ButtonText, ColourOf(*layout.textColour));
    SetRole(widget, QPalette::Text, ColourOf(*layout.textColour));
  }
  if (layout.font && layout.kind != ControlKind::TransparentLabel &&
      layout.kind != ControlKind::TabbedContainer) {
    widget->setFont(QFontOf(*layout.font));
  }
}

}  // namespace

// The widget comes back without a parent, so nothing deletes it until the caller gives it one. A
// null widget is a normal result for a timer.
Built CreateControl(const ControlLayout& layout, const BuildContext& context) {
  Built built;
  if (Maker make = MakerOf(layout.kind)) make(layout, context, built);
  if (built.widget != nullptr) ApplyCommonLayout(layout, built.widget);
  return built;
}
