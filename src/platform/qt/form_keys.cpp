#include "platform/qt/form_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>

#include "platform/qt/combo_box.h"

namespace {

// Raises kEventEnterPressed on a combo box (closed: an open list takes its own Enter), a
// check box or a radio button when Enter is pressed in it. Enter held down presses once:
// its repeats do nothing.
class EnterRelay : public QObject {
 public:
  EnterRelay(WindowId window, UnitId control, QObject* parent)
      : QObject(parent), window_(window), control_(control) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if (auto* combo = dynamic_cast<GuiComboBox*>(parent())) {
      if (combo->suggestionsOpen()) return false;  // Enter picks a suggestion
    }
    if (key->isAutoRepeat()) return true;
    Raise(window_, control_, kEventEnterPressed);
    return true;  // `this` may be gone by now
  }

 private:
  WindowId window_;
  UnitId control_;
};

// Raises kEventDeletePressed on a combo box when Delete or Backspace is pressed in it (an
// open list takes its own keys).
class DeleteRelay : public QObject {
 public:
  DeleteRelay(WindowId window, UnitId control, QObject* parent)
      : QObject(parent), window_(window), control_(control) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Delete && key->key() != Qt::Key_Backspace) return false;
    if (auto* combo = dynamic_cast<GuiComboBox*>(parent())) {
      if (combo->suggestionsOpen()) return false;
    }
    Raise(window_, control_, kEventDeletePressed);
    return true;  // `this` may be gone by now
  }

 private:
  WindowId window_;
  UnitId control_;
};

// The combo box that the focus is in, if any.
GuiComboBox* FocusedComboBox() {
  for (QWidget* widget = QApplication::focusWidget(); widget != nullptr;
       widget = widget->parentWidget()) {
    if (auto* combo = dynamic_cast<GuiComboBox*>(widget)) return combo;
  }
  return nullptr;
}

// Shows the page `step` pages on from the current one, wrapping round.
void StepPage(QTabWidget* tabs, int step) {
  const int count = tabs->count();
  if (count == 0) return;
  ShowTabbedPage(tabs, SteppedPage(tabs->currentIndex(), step, count));
}

}  // namespace

void ShowTabbedPage(QTabWidget* tabs, int index) {
  if (index < 0 || index >= tabs->count()) return;
  QWidget* focused = QApplication::focusWidget();
  // The focus on the page that goes would pass to the next stop outside it (the browser)
  // on its way to the strip: it goes to the strip at once.
  if (focused != nullptr && focused != tabs->tabBar() && tabs->isAncestorOf(focused)) {
    tabs->tabBar()->setFocus(Qt::TabFocusReason);
    focused = tabs->tabBar();
  }
  tabs->setCurrentIndex(index);
  if (focused == nullptr || !focused->isVisible()) tabs->tabBar()->setFocus(Qt::TabFocusReason);
}

void InstallFormKeys(const WindowLayout& layout, WindowRecord& record) {
  QWidget* window = record.window;
  if (window == nullptr) return;
  const WindowId id = record.id;
  auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), window);
  refresh->setContext(Qt::WindowShortcut);
  refresh->setAutoRepeat(false);  // F5 held down presses once
  QObject::connect(refresh, &QShortcut::activated, [id] { Raise(id, id, kEventRefreshPressed); });
  if (HasHandler(record, id, kEventEscapePressed)) {
    // An open list and a menu are windows of their own, which take their Escape; the
    // suggestions under a box leave the focus in it, so their Escape is seen here.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, [id] {
      if (GuiComboBox* combo = FocusedComboBox(); combo != nullptr && combo->suggestionsOpen()) {
        combo->hideSuggestions();
        return;
      }
      Raise(id, id, kEventEscapePressed);
    });
  }

  for (const ControlLayout& control : layout.controls) {
    ControlRecord& entry = record.controls[control.id];
    if (control.kind == ControlKind::TabbedContainer) {
      auto* tabs = qobject_cast<QTabWidget*>(entry.widget.data());
      if (tabs == nullptr) continue;
      const struct {
        QKeySequence keys;
        int step;
      } pageKeys[] = {
          {QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
          {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
          {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
          {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
          {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1},
      };
      for (const auto& [keys, step] : pageKeys) {
        auto* shortcut = new QShortcut(keys, window);
        shortcut->setContext(Qt::WindowShortcut);
        QPointer<QTabWidget> target(tabs);
        QObject::connect(shortcut, &QShortcut::activated, [target, step = step] {
          if (!target.isNull()) StepPage(target, step);
        });
      }
      continue;
    }
    if (entry.widget.isNull()) continue;
    if (HasHandler(record, control.id, kEventDeletePressed)) {
      QWidget* widget = entry.widget;
      auto* relay = new DeleteRelay(id, control.id, widget);
      widget->installEventFilter(relay);
      if (auto* combo = qobject_cast<QComboBox*>(widget); combo != nullptr && combo->lineEdit()) {
        combo->lineEdit()->installEventFilter(relay);
      }
    }
    if (!HasHandler(record, control.id, kEventEnterPressed)) continue;
    QWidget* widget = entry.widget;
    auto* relay = new EnterRelay(id, control.id, widget);
    widget->installEventFilter(relay);
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo != nullptr && combo->lineEdit()) {
      combo->lineEdit()->installEventFilter(relay);
    }
  }
}

int PeerPageCount(CoreControl& tabs) {
  auto* widget = qobject_cast<QTabWidget*>(RecordOf(tabs).widget.data());
  return widget == nullptr ? 0 : widget->count();
}

int PeerShownPage(CoreControl& tabs) {
  auto* widget = qobject_cast<QTabWidget*>(RecordOf(tabs).widget.data());
  return widget == nullptr ? -1 : widget->currentIndex();
}

void PeerShowPage(CoreControl& tabs, int index) {
  if (auto* widget = qobject_cast<QTabWidget*>(RecordOf(tabs).widget.data()))
    ShowTabbedPage(widget, index);
}
