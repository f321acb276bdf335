// Builds a window and its controls from the window's layout: makes every control, gives
// it its parent, place and stacking, and binds the wiring table.
#include <QCloseEvent>
#include <QResizeEvent>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <map>
#include <memory>

#include "platform/common/layout_check.h"
#include "platform/gui_runtime.h"
#include "platform/qt/accessibility.h"
#include "platform/qt/browser.h"
#include "platform/qt/control_factory.h"
#include "platform/qt/event_relay.h"
#include "platform/qt/focus.h"
#include "platform/qt/form_keys.h"
#include "platform/qt/qstring_text.h"
#include "platform/qt/runtime_state.h"
#include "platform/qt/transparent_label.h"

namespace {

// Children of a tabbed container sit on one transparent layer per page, placed under the
// tab strip; their layout positions count from the container's top-left corner.
constexpr int kPageLayerTop = 30;

// The outer frame that the layout's outer size includes: borders and caption.
constexpr int kFrameWidth = 6;
constexpr int kFrameHeight = 30;

// A window's own widget. Once closed it is hidden and left to the runtime, which destroys
// it when no handler runs any more (see CloseWindow). Its controls follow its size.
class GuiWindow : public QWidget {
 public:
  explicit GuiWindow(WindowId id) : id_(id) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (!CloseGuardAllows(id_)) {
      event->ignore();
      return;
    }
    QWidget::closeEvent(event);
    if (event->isAccepted()) CloseWindow(id_);
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    ApplyResizeAnchors(id_);
  }

 private:
  WindowId id_;
};

// Lets the tabs of a tab strip through a shape lying over the strip: the shape's mask
// leaves out the tabs, so that they stay visible and clickable.
class TabStripPassThrough : public QObject {
 public:
  TabStripPassThrough(QTabBar* tabs, QWidget* shape) : QObject(shape), tabs_(tabs), shape_(shape) {
    tabs->installEventFilter(this);
    shape->installEventFilter(this);
  }
  void update() {
    if (tabs_.isNull() || shape_.isNull()) return;
    QRect tabsRect;
    for (int i = 0; i < tabs_->count(); ++i) tabsRect = tabsRect.united(tabs_->tabRect(i));
    const QRect inShape(
        shape_->mapFrom(tabs_->window(), tabs_->mapTo(tabs_->window(), tabsRect.topLeft())),
        tabsRect.size());
    QRegion region(shape_->rect());
    region -= QRegion(inShape.adjusted(0, 0, 2, 0));
    shape_->setMask(region);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::LayoutRequest:
      case QEvent::FontChange:
      case QEvent::StyleChange:
        QTimer::singleShot(0, this, [this] { update(); });
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QPointer<QTabBar> tabs_;
  QPointer<QWidget> shape_;
};

// Makes every control's widget, not yet placed, and its record.
std::map<UnitId, Built> BuildControls(const WindowLayout& layout, WindowRecord& record,
                                      QWidget* window) {
  std::map<UnitId, Built> built;
  for (const ControlLayout& control : layout.controls) {
    ControlRecord& controlRecord = record.controls[control.id];
    FillFromLayout(controlRecord, layout, control);
    Built made = CreateControl(control, BuildContext{layout.id, window, controlRecord});
    controlRecord.widget = made.widget;
    built[control.id] = std::move(made);
  }
  return built;
}

// Relays the pointer events that handlers are wired to.
void RelayMouseEvents(const WindowRecord& record, const ControlLayout& control, QWidget* widget) {
  if (HasHandler(record, control.id, kEventMouseLeave)) {
    auto* relay = new LeaveRelay(record.id, control.id, widget);
    widget->installEventFilter(relay);
    record.window->installEventFilter(relay);
  }
  const bool moves = HasHandler(record, control.id, kEventMouseMove);
  if (moves) widget->setMouseTracking(true);
  if (!moves && !HasHandler(record, control.id, kEventLeftButtonUp)) return;
  const bool passive = control.kind == ControlKind::TransparentLabel ||
                       control.kind == ControlKind::ShapeBox ||
                       control.kind == ControlKind::HyperlinkBox;
  widget->installEventFilter(new MouseRelay(record.id, control.id, passive, widget));
}

// Gives every widget its parent (the window, a container, or a tabbed container's page
// layer) and its place, shows or hides it, and relays its pointer events. The containers
// are known by now: a container may come after its children in the layout.
void PlaceControls(const WindowLayout& layout, WindowRecord& record, QWidget* window,
                   const std::map<UnitId, Built>& built) {
  for (const ControlLayout& control : layout.controls) {
    ControlRecord& controlRecord = record.controls[control.id];
    QWidget* widget = controlRecord.widget;
    if (widget == nullptr) continue;
    QWidget* parent = window;
    if (control.parent != 0 && control.parent != layout.id) {
      const Built& container = built.at(control.parent);
      if (!container.pages.empty()) {
        parent = container.pages[static_cast<std::size_t>(control.page - 1)];
        controlRecord.offsetY = kPageLayerTop;
      } else {
        parent = container.widget;
      }
    }
    widget->setParent(parent);
    controlRecord.layoutPlace =
        QRect(control.left - controlRecord.offsetX, control.top - controlRecord.offsetY,
              control.width, control.height);
    widget->setGeometry(controlRecord.layoutPlace);
    for (QWidget* page : built.at(control.id).pages) {
      page->setGeometry(0, kPageLayerTop, control.width,
                        std::max(0, control.height - kPageLayerTop));
      page->raise();
      controlRecord.pages.emplace_back(page);
    }
    widget->setVisible(control.visible);
    RelayMouseEvents(record, control, widget);
  }
}

// Earlier controls of the layout lie above later ones; transparent labels lie behind
// every box, so that the boxes fill the room their blanks leave.
void StackControls(const WindowLayout& layout, WindowRecord& record) {
  for (auto it = layout.controls.rbegin(); it != layout.controls.rend(); ++it) {
    QWidget* widget = record.controls[it->id].widget;
    if (widget != nullptr) widget->raise();
  }
  for (const ControlLayout& control : layout.controls) {
    QWidget* widget = record.controls[control.id].widget;
    if (widget != nullptr && control.kind == ControlKind::TransparentLabel &&
        !dynamic_cast<GuiTransparentLabel*>(widget->parentWidget())) {
      widget->lower();
    }
  }
}

// A shape over a tab strip lets the tabs through.
void LetTabsThroughShapes(const WindowLayout& layout, WindowRecord& record) {
  for (const ControlLayout& shape : layout.controls) {
    if (shape.kind != ControlKind::ShapeBox) continue;
    QWidget* shapeWidget = record.controls[shape.id].widget;
    for (const ControlLayout& container : layout.controls) {
      if (container.kind != ControlKind::TabbedContainer) continue;
      auto* tabs = qobject_cast<QTabWidget*>(record.controls[container.id].widget.data());
      if (tabs == nullptr || shapeWidget == nullptr ||
          shapeWidget->parentWidget() != tabs->parentWidget()) {
        continue;
      }
      new TabStripPassThrough(tabs->tabBar(), shapeWidget);
    }
  }
}

}  // namespace

void ApplyResizeAnchors(WindowId id) {
  WindowRecord* record = FindWindow(id);
  if (record == nullptr || record->window.isNull()) return;
  const int extraWidth = std::max(0, record->window->width() - record->layoutSize.width());
  const int extraHeight = std::max(0, record->window->height() - record->layoutSize.height());
  for (auto& [unit, control] : record->controls) {
    if (control.anchors == kAnchorNone || control.widget.isNull()) continue;
    const QRect& laid = control.layoutPlace;
    const ControlPlace grown = GrownPlace({laid.x(), laid.y(), laid.width(), laid.height()},
                                          control.anchors, extraWidth, extraHeight);
    const QRect place(grown.left, grown.top, grown.width, grown.height);
    control.widget->setGeometry(place);
    for (QWidget* page : control.pages) {
      if (page != nullptr) {
        page->setGeometry(0, kPageLayerTop, place.width(),
                          std::max(0, place.height() - kPageLayerTop));
      }
    }
  }
}

bool RuntimeLoadWindow(const WindowLayout& layout, const std::vector<WiringRow>& wiring) {
  if (State().application == nullptr || !CanOpenWindow(layout.id)) return false;
  if (!LayoutIsSound(layout)) return false;

  auto record = std::make_unique<WindowRecord>();
  record->id = layout.id;
  WireHandlers(*record, wiring);

  auto* window = new GuiWindow(layout.id);
  window->setWindowTitle(QStringFromGbk(layout.title));
  window->setObjectName(QStringFromGbk(layout.title));
  ReadChildrenInReadingOrder(window, QAccessible::Window);
  window->move(layout.left, layout.top);
  // The layout's size is the least the window takes; it may grow and be maximised.
  record->layoutSize =
      QSize(std::max(1, layout.width - kFrameWidth), std::max(1, layout.height - kFrameHeight));
  window->setMinimumSize(record->layoutSize);
  window->resize(record->layoutSize);
  record->window = window;

  const std::map<UnitId, Built> built = BuildControls(layout, *record, window);
  PlaceControls(layout, *record, window, built);
  StackControls(layout, *record);
  LetTabsThroughShapes(layout, *record);
  NameControlsForReaders(layout, *record);
  ApplyTabOrder(layout, *record);
  ShowFocusFrame(*record);
  InstallFormKeys(layout, *record);

  const WindowId id = layout.id;
  QObject::connect(window, &QObject::destroyed, [id] { ForgetWindow(id); });
  StartBrowsersAfterFirstPaint(id, window);
  RegisterWindow(std::move(record));
  if (RaiseCreated(id)) window->show();
  return true;
}
