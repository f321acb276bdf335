#include "platform/qt/combo_box.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace {

// Room above and below the glyphs of a list row, and the least height of a row.
constexpr int kRowPadding = 3;
constexpr int kLeastRowHeight = 18;

class ListRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const int height = option.fontMetrics.height() + 2 * kRowPadding;
    size.setHeight(std::max({size.height(), height, kLeastRowHeight}));
    return size;
  }
};

// Gives keyboard focus to the widget under a replayed press, as a real click does: the
// first widget from `target` up that takes focus by a click.
void GiveClickFocus(QWidget* target) {
  for (QWidget* widget = target; widget != nullptr; widget = widget->parentWidget()) {
    if (widget->isEnabled() && (widget->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) {
      widget->setFocus(Qt::MouseFocusReason);
      return;
    }
    if (widget->isWindow()) return;
  }
}

}  // namespace

GuiComboBox::GuiComboBox(QWidget* parent) : QComboBox(parent) {
  setItemDelegate(new ListRowDelegate(this));
  // The list's container is made with the view and kept for the life of the box.
  if (QWidget* container = view()->parentWidget()) container->installEventFilter(this);
}

void GuiComboBox::showPopup() {
  QPointer<GuiComboBox> self(this);
  // A click on a box of a window not yet active opens its list as the window becomes
  // active; only a window that stopped being active during the handler keeps it shut.
  const bool wasActive = window()->isActiveWindow();
  if (beforeDropDown) beforeDropDown();
  // The handler may have waited: the window may be gone, or the user elsewhere.
  if (self.isNull() || !isVisible() || (wasActive && !window()->isActiveWindow())) return;
  QComboBox::showPopup();
  if (count() == 0 || !view()->isVisible()) return;
  // The keys start from the highlighted row, so there always is one.
  const int row = std::max(currentIndex(), 0);
  const QModelIndex item = model()->index(row, modelColumn(), rootModelIndex());
  view()->selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
  view()->scrollTo(item);
}

void GuiComboBox::removeAllItems() {
  QLineEdit* edit = lineEdit();
  if (edit == nullptr) {
    clear();
    return;
  }
  if (!watchingEdits_) {
    // An edit by the user makes the text kept aside stale.
    connect(edit, &QLineEdit::textEdited, this, [this] { cleared_.reset(); });
    watchingEdits_ = true;
  }
  cleared_ = ClearedEdit{edit->text(), edit->cursorPosition(), edit->selectionStart(),
                         edit->selectionLength()};
  // Emptied first, as an edit that can be undone; with the field already empty, neither
  // the cleared selection nor the emptied list sets its text (which would drop the
  // history).
  edit->clear();
  setCurrentIndex(-1);
  clear();
}

void GuiComboBox::putEditText(const QString& text) {
  QLineEdit* edit = lineEdit();
  if (edit == nullptr) return;
  const std::optional<ClearedEdit> cleared = std::exchange(cleared_, std::nullopt);
  if (cleared && cleared->text == text && edit->text().isEmpty() && edit->isUndoAvailable()) {
    {
      // Undoing reports itself as an edit by the user; this one is the program's.
      const QSignalBlocker quiet(edit);
      edit->undo();
    }
    if (edit->text() == text) {
      if (cleared->selectionLength > 0) {
        const int start = cleared->selectionStart;
        const int length = cleared->selectionLength;
        // The caret stays at the end of the selection it was at.
        if (cleared->cursor == start) {
          edit->setSelection(start + length, -length);
        } else {
          edit->setSelection(start, length);
        }
      } else {
        edit->setCursorPosition(cleared->cursor);
      }
      return;
    }
  }
  setEditText(text);
}

bool GuiComboBox::pressOnOwnButton(const QPoint& global) const {
  const QPoint at = mapFromGlobal(global);
  if (!rect().contains(at)) return false;
  if (!isEditable()) return true;
  QStyleOptionComboBox option;
  initStyleOption(&option);
  return style()->hitTestComplexControl(QStyle::CC_ComboBox, &option, at, this) ==
         QStyle::SC_ComboBoxArrow;
}

void GuiComboBox::ReplayPress(const QMouseEvent& press) {
  const QPoint global = press.globalPosition().toPoint();
  QWidget* target = QApplication::widgetAt(global);
  if (target == nullptr || target->window()->windowType() == Qt::Popup) return;
  QWindow* handle = target->window()->windowHandle();
  if (handle == nullptr) return;
  GiveClickFocus(target);
  // Through the window, so that the later release finds the pressed widget.
  QMouseEvent replayed(QEvent::MouseButtonPress, handle->mapFromGlobal(press.globalPosition()),
                       press.globalPosition(), press.button(), press.buttons(), press.modifiers());
  QCoreApplication::sendEvent(handle, &replayed);
}

void GuiComboBox::showSuggestions() {
  QLineEdit* edit = lineEdit();
  if (edit == nullptr || count() == 0 || !edit->hasFocus() || !isVisible()) return;
  if (suggestions_.isNull()) {
    auto* list = new QListView(this);
    // A window of the kind that never becomes the active one, as a tool tip.
    list->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    list->setAttribute(Qt::WA_ShowWithoutActivating);
    list->setFocusPolicy(Qt::NoFocus);
    list->setModel(model());
    list->setModelColumn(modelColumn());
    list->setItemDelegate(new ListRowDelegate(list));
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setPalette(view()->palette());
    connect(list, &QListView::clicked, this, [this](const QModelIndex& item) {
      if (item.isValid()) pickSuggestion(item.row());
    });
    // Emptied by the program (a new request for what is typed now): nothing to suggest.
    connect(model(), &QAbstractItemModel::rowsRemoved, this, [this] {
      if (count() == 0) hideSuggestions();
    });
    connect(model(), &QAbstractItemModel::modelReset, this, [this] {
      if (count() == 0) hideSuggestions();
    });
    edit->installEventFilter(this);
    window()->installEventFilter(this);
    suggestions_ = list;
  }
  placeSuggestions();
  const QModelIndex first = model()->index(0, modelColumn(), rootModelIndex());
  suggestions_->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect);
  suggestions_->scrollTo(first);
  suggestions_->show();
  suggestions_->raise();
}

bool GuiComboBox::suggestionsOpen() const {
  return !suggestions_.isNull() && suggestions_->isVisible();
}

void GuiComboBox::hideSuggestions() {
  if (!suggestions_.isNull()) suggestions_->hide();
}

void GuiComboBox::placeSuggestions() {
  const int rows = std::min(count(), maxVisibleItems());
  int rowHeight = suggestions_->sizeHintForRow(0);
  if (rowHeight <= 0) rowHeight = kLeastRowHeight;
  const int frame = 2 * suggestions_->frameWidth();
  const int width = std::max(this->width(), suggestions_->sizeHintForColumn(0) + frame + 20);
  suggestions_->setGeometry(
      QRect(mapToGlobal(QPoint(0, height())), QSize(width, rows * rowHeight + frame)));
}

void GuiComboBox::pickSuggestion(int row) {
  hideSuggestions();
  if (row < 0 || row >= count()) return;
  setCurrentIndex(row);
  emit activated(row);
}

bool GuiComboBox::suggestionKeys(QKeyEvent* key) {
  const QModelIndex current = suggestions_->currentIndex();
  int row = current.isValid() ? current.row() : -1;
  switch (key->key()) {
    case Qt::Key_Escape:
      hideSuggestions();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      pickSuggestion(row);
      return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
      if (key->modifiers() & Qt::AltModifier) return false;  // Alt+Down opens the full list
      const int page = std::max(1, std::min(count(), maxVisibleItems()) - 1);
      const int steps[] = {-1, 1, -page, page};
      const int step = steps[key->key() == Qt::Key_Up       ? 0
                             : key->key() == Qt::Key_Down   ? 1
                             : key->key() == Qt::Key_PageUp ? 2
                                                            : 3];
      row = std::clamp(row + step, 0, count() - 1);
      const QModelIndex next = model()->index(row, modelColumn(), rootModelIndex());
      suggestions_->selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect);
      suggestions_->scrollTo(next);
      return true;
    }
    default:
      return false;
  }
}

void GuiComboBox::keyPressEvent(QKeyEvent* event) {
  if (suggestionsOpen() && suggestionKeys(event)) return;
  QComboBox::keyPressEvent(event);
}

void GuiComboBox::focusOutEvent(QFocusEvent* event) {
  hideSuggestions();
  QComboBox::focusOutEvent(event);
}

void GuiComboBox::hideEvent(QHideEvent* event) {
  hideSuggestions();
  QComboBox::hideEvent(event);
}

bool GuiComboBox::eventFilter(QObject* watched, QEvent* event) {
  if (!suggestions_.isNull() && (watched == lineEdit() || watched == window())) {
    const QEvent::Type type = event->type();
    if (watched == lineEdit() && type == QEvent::KeyPress && suggestionsOpen()) {
      if (suggestionKeys(static_cast<QKeyEvent*>(event))) return true;
    } else if ((watched == lineEdit() && type == QEvent::FocusOut) ||
               (watched == window() &&
                (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Hide))) {
      hideSuggestions();
    }
    return QComboBox::eventFilter(watched, event);
  }
  auto* container = qobject_cast<QWidget*>(watched);
  if (container == nullptr || event->type() != QEvent::MouseButtonPress) {
    return QComboBox::eventFilter(watched, event);
  }
  auto* press = static_cast<QMouseEvent*>(event);
  const QPoint global = press->globalPosition().toPoint();
  if (container->rect().contains(container->mapFromGlobal(global))) {
    return QComboBox::eventFilter(watched, event);
  }
  // Some platforms hand the closing press on by themselves and others drop it; the box
  // always does it itself, once.
  container->setAttribute(Qt::WA_NoMouseReplay);
  if (pressOnOwnButton(global)) return QComboBox::eventFilter(watched, event);
  hidePopup();
  ReplayPress(*press);
  return true;
}
