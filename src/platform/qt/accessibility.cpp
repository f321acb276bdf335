#include "platform/qt/accessibility.h"

#include <QAbstractItemView>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QChildEvent>
#include <QComboBox>
#include <QFocusFrame>
#include <QGuiApplication>
#include <QLineEdit>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QWindow>
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "platform/common/reading_order.h"
#include "platform/qt/combo_box.h"
#include "platform/qt/qstring_text.h"
#include "platform/qt/transparent_label.h"

namespace {

const char kReadingOrderRole[] = "quenlorReadingOrderRole";
const char kHiddenFromReaders[] = "quenlorHiddenFromReaders";
// The object through which a window tells screen readers what the program announces, and
// the property that holds its last notice.
const char kNoticeObjectName[] = "quenlorNotice";
const char kNoticeText[] = "quenlorNoticeText";
// A browser control's holder, whose web view comes into it later.
const char kBrowserPane[] = "quenlorBrowserPane";

// The objects this runtime made readable in its own way (below).
std::unordered_set<const QObject*>& ClaimedWidgets();

// Controls whose tops lie closer than one character cell stand on one line of the form.
constexpr int kLineHeight = 12;

// A transparent label: static text whose name is its present caption.
class LabelAccessible : public QAccessibleWidget {
 public:
  explicit LabelAccessible(GuiTransparentLabel* label)
      : QAccessibleWidget(label, QAccessible::StaticText) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name) {
      return DisplayFromGbk(static_cast<GuiTransparentLabel*>(widget())->caption());
    }
    return QAccessibleWidget::text(kind);
  }
};

// A combo box named by the caption before it, its value the text it shows. (Qt names a
// combo box on this system by its value and leaves the caption to a relation, which
// reaches neither the name a listener hears on entering the box nor its line of the tree.)
// Its children are the list and, in an editable box, the edit field.
class ComboAccessible : public QAccessibleWidget {
 public:
  explicit ComboAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name && !combo()->accessibleName().isEmpty()) {
      return combo()->accessibleName();
    }
    if (kind == QAccessible::Name || kind == QAccessible::Value) {
      return combo()->isEditable() ? combo()->lineEdit()->text() : combo()->currentText();
    }
    return QAccessibleWidget::text(kind);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    state.expanded = combo()->view()->isVisible();
    state.editable = combo()->isEditable();
    return state;
  }

  int childCount() const override { return combo()->isEditable() ? 2 : 1; }
  QAccessibleInterface* child(int index) const override {
    if (index == 0) return QAccessible::queryAccessibleInterface(combo()->view());
    if (index == 1 && combo()->isEditable()) {
      return QAccessible::queryAccessibleInterface(combo()->lineEdit());
    }
    return nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child == nullptr) return -1;
    if (child->object() == combo()->view()) return 0;
    if (combo()->isEditable() && child->object() == combo()->lineEdit()) return 1;
    return -1;
  }

  QStringList actionNames() const override {
    return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (action == showMenuAction() || action == pressAction()) {
      combo()->showPopup();
    } else {
      QAccessibleWidget::doAction(action);
    }
  }

 private:
  QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
};

// A container whose children a screen reader meets in reading order, whatever their
// stacking (the runtime stacks labels behind the boxes that fill their blanks).
class ReadingOrderAccessible : public QAccessibleWidget {
 public:
  ReadingOrderAccessible(QWidget* container, QAccessible::Role role)
      : QAccessibleWidget(container, role) {}

  int childCount() const override { return static_cast<int>(ordered().size()); }
  QAccessibleInterface* child(int index) const override {
    const std::vector<QObject*> children = ordered();
    if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
    return QAccessible::queryAccessibleInterface(children[static_cast<std::size_t>(index)]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child == nullptr) return -1;
    const std::vector<QObject*> children = ordered();
    for (std::size_t i = 0; i < children.size(); ++i) {
      if (children[i] == child->object()) return static_cast<int>(i);
    }
    return -1;
  }

 private:
  // The children in reading order; a window's notice, once it has said something, last. A
  // browser control's holder has one: what takes the focus in it.
  std::vector<QObject*> ordered() const {
    if (widget()->property(kBrowserPane).toBool()) {
      for (QWidget* inside : widget()->findChildren<QWidget*>()) {
        if (inside->inherits("QQuickWidget") && ClaimedWidgets().count(inside) != 0) {
          return {inside};
        }
      }
    }
    std::vector<QWidget*> children;
    std::vector<ReadingPlace> places;
    for (QObject* object : widget()->children()) {
      auto* child = qobject_cast<QWidget*>(object);
      if (child == nullptr || child->isWindow() || qobject_cast<QFocusFrame*>(child) != nullptr ||
          child->property(kHiddenFromReaders).toBool()) {
        continue;
      }
      children.push_back(child);
      places.push_back({child->x(), child->y()});
    }
    std::vector<QObject*> ordered;
    for (std::size_t index : ReadingOrder(places, kLineHeight)) ordered.push_back(children[index]);
    QObject* notice = widget()->findChild<QObject*>(kNoticeObjectName, Qt::FindDirectChildrenOnly);
    if (notice != nullptr) ordered.push_back(notice);
    return ordered;
  }
};

// What a window announces: a notification that shows each time the program tells it
// something, named by what it tells. A screen reader presents a notification that becomes
// showing wherever the focus is, which it does not for a label whose name changes.
class NoticeAccessible : public QAccessibleObject {
 public:
  explicit NoticeAccessible(QObject* notice) : QAccessibleObject(notice) {}

  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(object()->parent());
  }
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text kind) const override {
    return kind == QAccessible::Name ? object()->property(kNoticeText).toString() : QString();
  }
  QAccessible::Role role() const override { return QAccessible::Notification; }
  QAccessible::State state() const override {
    QAccessible::State state;
    state.readOnly = true;
    state.invisible = !owner()->isVisible();
    return state;
  }
  QRect rect() const override { return QRect(owner()->mapToGlobal(QPoint(0, 0)), owner()->size()); }
  QWindow* window() const override { return owner()->windowHandle(); }

 private:
  // The window the notice belongs to, its parent (it lives no longer than the window).
  const QWidget* owner() const { return static_cast<QWidget*>(object()->parent()); }
};

// What takes the focus inside a browser control (the web view's drawing widget, which the
// Tab key reaches through the holder): a pane named as the browser is, which a listener
// hears as such on entering it, not a nameless filler.
// It stands in the tree for the web view, as the holder's child, with the web view's
// children (the page) as its own, so that a reader finds the object it focuses in its place.
class BrowserFocusAccessible : public QAccessibleWidget {
 public:
  explicit BrowserFocusAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Pane) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name && holder() != nullptr) return holder()->accessibleName();
    return QAccessibleWidget::text(kind);
  }
  QAccessibleInterface* parent() const override {
    return holder() != nullptr ? QAccessible::queryAccessibleInterface(holder())
                               : QAccessibleWidget::parent();
  }
  int childCount() const override { return view() != nullptr ? view()->childCount() : 0; }
  QAccessibleInterface* child(int index) const override {
    return view() != nullptr ? view()->child(index) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return view() != nullptr ? view()->indexOfChild(child) : -1;
  }

 private:
  QWidget* holder() const {
    for (QWidget* up = widget()->parentWidget(); up != nullptr; up = up->parentWidget()) {
      if (up->property(kBrowserPane).toBool()) return up;
    }
    return nullptr;
  }
  // The web view's own interface, which reaches the page.
  QAccessibleInterface* view() const {
    QWidget* view = widget()->parentWidget();
    return view == nullptr || view == holder() ? nullptr
                                               : QAccessible::queryAccessibleInterface(view);
  }
};

// The program's application: its windows, those of the browser's own making left out (the
// scene it draws its pages in off the screen is a window without a widget, which a
// listener would meet as an empty frame).
class ApplicationAccessible : public QAccessibleApplication {
 public:
  int childCount() const override { return static_cast<int>(windows().size()); }
  QAccessibleInterface* child(int index) const override {
    const std::vector<QObject*> shown = windows();
    if (index < 0 || index >= static_cast<int>(shown.size())) return nullptr;
    return QAccessible::queryAccessibleInterface(shown[static_cast<std::size_t>(index)]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child == nullptr) return -1;
    const std::vector<QObject*> shown = windows();
    const auto found = std::find(shown.begin(), shown.end(), child->object());
    return found == shown.end() ? -1 : static_cast<int>(found - shown.begin());
  }

 private:
  static std::vector<QObject*> windows() {
    std::vector<QObject*> shown;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
      if (window->type() == Qt::Popup || window->type() == Qt::Desktop) continue;
      if (!window->inherits("QWidgetWindow")) continue;
      QAccessibleInterface* root = window->accessibleRoot();
      if (root != nullptr && root->object() != nullptr) shown.push_back(root->object());
    }
    return shown;
  }
};

// The widgets this runtime made readable in its own way. Qt asks the factory about every
// object it meets, those of its own libraries included, whose types cannot be examined
// from here (the browser's are not even exported); only the runtime's own are looked at.
std::unordered_set<const QObject*>& ClaimedWidgets() {
  static std::unordered_set<const QObject*> claimed;
  return claimed;
}

QAccessibleInterface* RuntimeInterface(const QString&, QObject* object) {
  if (ClaimedWidgets().count(object) == 0) return nullptr;
  if (object == qApp) return new ApplicationAccessible;
  if (object->objectName() == QLatin1String(kNoticeObjectName) && !object->isWidgetType()) {
    return new NoticeAccessible(object);
  }
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget == nullptr) return nullptr;
  if (auto* label = dynamic_cast<GuiTransparentLabel*>(widget)) return new LabelAccessible(label);
  if (widget->inherits("QQuickWidget")) return new BrowserFocusAccessible(widget);
  if (auto* combo = dynamic_cast<GuiComboBox*>(widget)) return new ComboAccessible(combo);
  const QVariant role = widget->property(kReadingOrderRole);
  if (role.isValid()) {
    return new ReadingOrderAccessible(widget, static_cast<QAccessible::Role>(role.toInt()));
  }
  return nullptr;
}

}  // namespace

namespace {

void Claim(QObject* object) {
  if (!ClaimedWidgets().insert(object).second) return;
  QObject::connect(object, &QObject::destroyed, [object] { ClaimedWidgets().erase(object); });
}

}  // namespace

void ClaimForReaders(QWidget* widget) {
  Claim(widget);
}

void InstallAccessibleInterfaces() {
  static const bool installed = (QAccessible::installFactory(RuntimeInterface), true);
  (void)installed;
  // The application's interface, made by the toolkit's bridge as soon as it started, is
  // replaced by the one that leaves out the browser's windows.
  Claim(qApp);
  QAccessibleInterface* made = QAccessible::queryAccessibleInterface(qApp);
  if (made != nullptr && dynamic_cast<ApplicationAccessible*>(made) == nullptr) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
  }
}

namespace {

// An interface made for `widget` before it was marked (Qt makes one for the events of a
// widget's construction, screen reader or not) is not the one it should have now: drop
// it, so that the next query makes the right one.
void ForgetInterfaceMadeEarlier(QWidget* widget) {
  QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
  if (made != nullptr && dynamic_cast<ReadingOrderAccessible*>(made) == nullptr) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
  }
}

}  // namespace

namespace {

// Watches a browser control's holder and what comes into it for the widget the web view
// draws in, which takes the focus, and gives it its interface once it is whole.
class BrowserWatcher : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) {
      auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child());
      if (child != nullptr && event->type() == QEvent::ChildAdded) child->installEventFilter(this);
      if (child != nullptr && event->type() == QEvent::ChildPolished &&
          child->inherits("QQuickWidget") && ClaimedWidgets().count(child) == 0) {
        Claim(child);
        // The toolkit asks the factory installed last first: the one the web view's
        // library brought with it answers for its widget unless this runtime's comes after.
        QAccessible::removeFactory(RuntimeInterface);
        QAccessible::installFactory(RuntimeInterface);
        QAccessibleInterface* made = QAccessible::queryAccessibleInterface(child);
        if (made != nullptr && dynamic_cast<BrowserFocusAccessible*>(made) == nullptr) {
          QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
        }
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void ReadChildrenInReadingOrder(QWidget* container, QAccessible::Role role) {
  ClaimForReaders(container);
  container->setProperty(kReadingOrderRole, static_cast<int>(role));
  ForgetInterfaceMadeEarlier(container);
}

void HideFromReaders(QWidget* widget) {
  widget->setProperty(kHiddenFromReaders, true);
}

void NameControlsForReaders(const WindowLayout& layout, WindowRecord& record) {
  for (auto& [id, control] : record.controls) {
    if (control.accessibleName.empty() || control.widget.isNull()) continue;
    const QString name = QStringFromGbk(control.accessibleName);
    control.widget->setAccessibleName(name);
    // An editable box hands the focus to its edit field, which the listener then hears.
    if (auto* combo = qobject_cast<QComboBox*>(control.widget.data());
        combo != nullptr && combo->lineEdit() != nullptr) {
      combo->lineEdit()->setAccessibleName(name);
    }
  }
  for (const ControlLayout& control : layout.controls) {
    auto found = record.controls.find(control.id);
    if (found == record.controls.end() || found->second.widget.isNull()) continue;
    QWidget* widget = found->second.widget;
    // A control the layout keeps hidden is nothing a listener could reach.
    if (!control.visible) HideFromReaders(widget);
    if (control.kind == ControlKind::WebBrowser) {
      widget->setProperty(kBrowserPane, true);
      widget->installEventFilter(new BrowserWatcher(widget));
    }
    // The tab strip goes by the title of the page it shows.
    if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
      QTabBar* strip = tabs->tabBar();
      const auto nameStrip = [strip](int current) {
        strip->setAccessibleName(current < 0 ? QString() : strip->tabText(current));
      };
      nameStrip(tabs->currentIndex());
      QObject::connect(tabs, &QTabWidget::currentChanged, strip, nameStrip);
    }
  }
}

void DescribeForReaders(const ControlRecord& control) {
  QWidget* widget = control.widget;
  if (widget == nullptr) return;
  // The edit field of an editable box, which has the focus while the user types in it, is
  // described as the box is.
  if (auto* combo = qobject_cast<QComboBox*>(widget); combo != nullptr && combo->lineEdit()) {
    combo->lineEdit()->setAccessibleDescription(DisplayFromGbk(control.toolTip));
  }
}

void AnnounceToReaders(QWidget* window, const QString& notice) {
  if (window == nullptr) return;
  QObject* object = window->findChild<QObject*>(kNoticeObjectName, Qt::FindDirectChildrenOnly);
  const bool first = object == nullptr;
  if (first) {
    object = new QObject(window);
    object->setObjectName(kNoticeObjectName);
    Claim(object);
  }
  object->setProperty(kNoticeText, notice);
  if (first) {
    QAccessibleEvent created(object, QAccessible::ObjectCreated);
    QAccessible::updateAccessibility(&created);
  } else {
    // The notice there goes, and the new one shows: each shows once, a repeated one too.
    QAccessibleEvent hidden(object, QAccessible::ObjectHide);
    QAccessible::updateAccessibility(&hidden);
  }
  QAccessibleEvent shown(object, QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&shown);
}

void PeerTellNameChanged(CoreControl& label) {
  QWidget* widget = RecordOf(label).widget;
  if (widget == nullptr) return;
  QAccessibleEvent event(widget, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&event);
}

void PeerAnnounceCaption(CoreControl& label) {
  QWidget* widget = RecordOf(label).widget;
  if (widget != nullptr) AnnounceToReaders(widget->window(), DisplayFromGbk(label.caption));
}
