#include "platform/qt/accessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QFocusFrame>
#include <QLineEdit>
#include <QStringList>
#include <unordered_set>
#include <vector>

#include "platform/common/reading_order.h"
#include "platform/qt/combo_box.h"
#include "platform/qt/qstring_text.h"
#include "platform/qt/transparent_label.h"

namespace {

const char kReadingOrderRole[] = "quenlorReadingOrderRole";
const char kHiddenFromReaders[] = "quenlorHiddenFromReaders";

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
    const std::vector<QWidget*> children = ordered();
    if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
    return QAccessible::queryAccessibleInterface(children[static_cast<std::size_t>(index)]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child == nullptr) return -1;
    const std::vector<QWidget*> children = ordered();
    for (std::size_t i = 0; i < children.size(); ++i) {
      if (children[i] == child->object()) return static_cast<int>(i);
    }
    return -1;
  }

 private:
  std::vector<QWidget*> ordered() const {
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
    std::vector<QWidget*> ordered;
    for (std::size_t index : ReadingOrder(places, kLineHeight)) ordered.push_back(children[index]);
    return ordered;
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
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget == nullptr) return nullptr;
  if (auto* label = dynamic_cast<GuiTransparentLabel*>(widget)) return new LabelAccessible(label);
  if (auto* combo = dynamic_cast<GuiComboBox*>(widget)) return new ComboAccessible(combo);
  const QVariant role = widget->property(kReadingOrderRole);
  if (role.isValid()) {
    return new ReadingOrderAccessible(widget, static_cast<QAccessible::Role>(role.toInt()));
  }
  return nullptr;
}

}  // namespace

void ClaimForReaders(QWidget* widget) {
  if (!ClaimedWidgets().insert(widget).second) return;
  QObject::connect(widget, &QObject::destroyed, [widget] { ClaimedWidgets().erase(widget); });
}

void InstallAccessibleInterfaces() {
  static const bool installed = (QAccessible::installFactory(RuntimeInterface), true);
  (void)installed;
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

void ReadChildrenInReadingOrder(QWidget* container, QAccessible::Role role) {
  ClaimForReaders(container);
  container->setProperty(kReadingOrderRole, static_cast<int>(role));
  ForgetInterfaceMadeEarlier(container);
}

void HideFromReaders(QWidget* widget) {
  widget->setProperty(kHiddenFromReaders, true);
}

void NameControlsForReaders(const WindowLayout& layout, WindowRecord& record) {
  for (const AccessibleName& named : layout.accessibleNames) {
    auto found = record.controls.find(named.control);
    if (found == record.controls.end() || found->second.widget.isNull()) continue;
    const QString name = QStringFromGbk(named.name);
    found->second.widget->setAccessibleName(name);
    // An editable box hands the focus to its edit field, which the listener then hears.
    if (auto* combo = qobject_cast<QComboBox*>(found->second.widget.data());
        combo != nullptr && combo->lineEdit() != nullptr) {
      combo->lineEdit()->setAccessibleName(name);
    }
  }
  for (UnitId label : layout.announcedLabels) {
    auto found = record.controls.find(label);
    if (found != record.controls.end() && found->second.kind == ControlKind::TransparentLabel) {
      found->second.announced = true;
    }
  }
}

void TellCaptionWritten(const ControlRecord& label, bool changed) {
  QWidget* widget = label.widget;
  if (widget == nullptr) return;
  if (changed) {
    QAccessibleEvent event(widget, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
  }
  if (label.announced) {
    QAccessibleEvent event(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
  }
}
