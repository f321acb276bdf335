#include "platform/qt/focus.h"

#include <QFocusFrame>
#include <QPaintEvent>
#include <QPainter>
#include <QRadioButton>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <map>
#include <utility>
#include <vector>

namespace {

// Only the checked button of a radio group (the first one when none is) is a Tab stop,
// as in every desktop form; the arrow keys reach the others.
void KeepOneStopPerGroup(const std::vector<QRadioButton*>& group) {
  QRadioButton* stop = group.front();
  for (QRadioButton* radio : group) {
    if (radio->isChecked()) stop = radio;
  }
  for (QRadioButton* radio : group) {
    radio->setFocusPolicy(radio == stop ? Qt::StrongFocus : Qt::ClickFocus);
  }
}

// The frame round the focused control: two pixels outside its edges, in the theme's
// darkest colour, drawn above the control's neighbours' backgrounds.
class ControlFocusFrame : public QFocusFrame {
 public:
  using QFocusFrame::QFocusFrame;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Shadow));
  }
};

}  // namespace

void ApplyTabOrder(const WindowLayout& layout, WindowRecord& record) {
  if (layout.tabOrder.empty()) return;
  std::vector<QWidget*> chain;
  QSet<QWidget*> listed;
  std::map<std::pair<UnitId, int>, std::vector<QRadioButton*>> groups;
  QWidget* first = nullptr;
  for (const TabStop& stop : TabStops(layout)) {
    const UnitId id = stop.control;
    auto found = record.controls.find(id);
    if (found == record.controls.end() || found->second.widget.isNull()) continue;
    QWidget* widget = found->second.widget;
    if (stop.strip) {
      if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
        chain.push_back(tabs->tabBar());
        listed.insert(tabs->tabBar());
      }
      continue;
    }
    if (first == nullptr) first = widget;
    chain.push_back(widget);
    listed.insert(widget);
    if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
      for (const ControlLayout& control : layout.controls) {
        if (control.id == id) groups[{control.parent, control.page}].push_back(radio);
      }
    }
  }
  for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
  // The window opens with the focus on its first stop, as a dialog does.
  if (first != nullptr) first->setFocus(Qt::ActiveWindowFocusReason);
  for (auto& [id, control] : record.controls) {
    QWidget* widget = control.widget;
    if (widget != nullptr && !listed.contains(widget) && (widget->focusPolicy() & Qt::TabFocus)) {
      widget->setFocusPolicy(static_cast<Qt::FocusPolicy>(widget->focusPolicy() & ~Qt::TabFocus));
    }
  }
  for (auto& [key, group] : groups) {
    KeepOneStopPerGroup(group);
    for (QRadioButton* radio : group) {
      QObject::connect(radio, &QRadioButton::toggled, radio, [group](bool checked) {
        if (checked) KeepOneStopPerGroup(group);
      });
    }
  }
}

void ShowFocusFrame(WindowRecord& record) {
  QWidget* window = record.window;
  if (window == nullptr) return;
  auto* frame = new ControlFocusFrame(window);
  frame->hide();
  const WindowId id = record.id;
  QObject::connect(qApp, &QApplication::focusChanged, frame, [frame, id](QWidget*, QWidget* now) {
    WindowRecord* owner = FindWindow(id);
    if (owner == nullptr) return;
    // The list of an open combo box takes the focus for a while: the frame stays put.
    if (now != nullptr && now->window()->windowType() == Qt::Popup) return;
    // The tab strip has a frame of its own, not its container's.
    QWidget* control = qobject_cast<QTabBar*>(now);
    for (QWidget* widget = control != nullptr ? nullptr : now;
         widget != nullptr && control == nullptr; widget = widget->parentWidget()) {
      for (auto& [unit, entry] : owner->controls) {
        if (entry.widget == widget) {
          control = widget;
          break;
        }
      }
      if (widget->isWindow()) break;
    }
    frame->setWidget(control);
  });
}
