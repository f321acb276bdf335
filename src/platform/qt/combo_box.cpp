#include "platform/qt/combo_box.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QItemSelectionModel>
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

bool GuiComboBox::eventFilter(QObject* watched, QEvent* event) {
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
