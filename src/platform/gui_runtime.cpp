// The GUI runtime over Qt Widgets: the application object, the windows built from
// their layouts, event dispatch to the program's handlers, and control properties.
#include "platform/gui_runtime.h"

#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QCheckBox>
#include <QDesktopServices>
#include <QEventLoop>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>

#include "platform/gui_controls.h"
#include "platform/gui_text.h"
#include "platform/gui_theme.h"
#include "platform/gui_widgets.h"

namespace {

// Children of a tabbed container sit on one transparent layer per page, placed under the
// tab strip; their layout positions count from the container's top-left corner.
constexpr int kPageLayerTop = 30;

// The outer frame that the layout's outer size includes: borders and caption.
constexpr int kFrameWidth = 6;
// A layout of 400 by 300 outside gives a client area of 394 by 270.
constexpr int kFrameHeight = 30;

// What the runtime keeps for one control. The Qt objects are held through guarded pointers, which
// turn null when Qt deletes the object, so they are tested before use; the texts and numbers
// beside them stay readable after that.
struct ControlRecord {
  ControlKind kind = ControlKind::TransparentLabel;
  QPointer<QWidget> widget;
  QPointer<QTimer> timer;
  QPointer<GuiListModel> model;
  int offsetX = 0, offsetY = 0;                  // layout position = widget position + offset
  int left = 0, top = 0, width = 0, height = 0;  // controls without a widget
  bool visible = true;
  Text caption;
  Text linkTarget;
  // The address last asked for, kept even when a recorder takes the call.
  Text browserAddress;
  QUrl pendingLoad;  // a browser's address waiting for the window's first paint
  int interval = 0;
};

// One loaded window. Handlers are keyed by control and event together, and the window's own events
// use the window's identifier as the control, which is why LayoutIsSound refuses a control with
// that identifier.
struct WindowRecord {
  WindowId id = 0;
  QPointer<QWidget> window;
  std::unordered_map<UnitId, ControlRecord> controls;
  std::map<std::pair<UnitId, int>, EventHandler> handlers;
};

// State shared by the functions below. An entry in the window map is what makes a window exist for
// the runtime: loading adds it, ForgetWindow removes it, and the message loop is told to quit when
// none is left.
struct RuntimeState {
  QApplication* application = nullptr;
  void (*exitRoutine)() = nullptr;
  bool exitRoutineRun = false;
  std::map<WindowId, std::unique_ptr<WindowRecord>> windows;
  // Points at a local object of RuntimeRunMessageLoop, and is null when no such loop runs.
  QEventLoop* loop = nullptr;
  std::function<void(const Text&)> navigationRecorder;
  std::function<void(const Text&)> openAddressRecorder;
  int busySections = 0;
};

RuntimeState& State() {
  static RuntimeState state;
  return state;
}

// Gives null for a window that is not loaded. The pointer is good only until ForgetWindow erases
// the record, so look it up again after anything that can run a handler.
WindowRecord* FindWindow(WindowId window) {
  auto found = State().windows.find(window);
  return found == State().windows.end() ? nullptr : found->second.get();
}

ControlRecord* FindControl(WindowId window, UnitId control) {
  WindowRecord* record = FindWindow(window);
  if (record == nullptr) return nullptr;
  auto found = record->controls.find(control);
  return found == record->controls.end() ? nullptr : &found->second;
}

// Gives null when the window or control is unknown, its widget is gone, or the widget is of
// another class. The property functions turn that null into a default result or a call without
// effect.
template <class T>
T* WidgetAs(WindowId window, UnitId control) {
  ControlRecord* record = FindControl(window, control);
  return record == nullptr ? nullptr : qobject_cast<T*>(record->widget.data());
}

// Runs the handler wired to (control, event), if any. Handlers may run nested (a
// handler waiting on a request keeps dispatching events), so nothing is held across
// the call: the window may even be gone when it returns.
void Raise(WindowId window, UnitId control, int event, int x = 0, int y = 0, int keys = 0) {
  WindowRecord* record = FindWindow(window);
  if (record == nullptr) return;
  auto found = record->handlers.find({control, event});
  if (found == record->handlers.end() || found->second == nullptr) return;
  // Copied out of the map, since the handler may destroy its own window and the map entry with it.
  const EventHandler handler = found->second;
  handler(x, y, keys);
}

// Counts a wiring row even when its handler is null; Raise is what skips a null one.
bool HasHandler(const WindowRecord& record, UnitId control, int event) {
  return record.handlers.count({control, event}) > 0;
}

int KeyStateOf(Qt::KeyboardModifiers modifiers) {
  int keys = 0;
  if (modifiers & Qt::ControlModifier) keys |= kKeyCtrl;
  if (modifiers & Qt::ShiftModifier) keys |= kKeyShift;
  if (modifiers & Qt::AltModifier) keys |= kKeyAlt;
  return keys;
}

// Reports pointer moves and left-button releases over one control. Passive controls
// (labels, shapes) keep the event, so that a move over a label is not reported to the
// frame under it as well.
class MouseRelay : public QObject {
 public:
  // The parent is the watched widget, so the relay is deleted with it. It keeps identifiers and
  // not a record pointer, because Raise looks the window up afresh for each event.
  MouseRelay(WindowId window, UnitId control, bool keepEvents, QObject* parent)
      : QObject(parent), window_(window), control_(control), keepEvents_(keepEvents) {}

 protected:
  // Returning true stops the event at this widget; returning false lets the widget handle it as
  // usual. Presses, keys and the rest go to the base class untouched.
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) {
      return QObject::eventFilter(watched, event);
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    const bool keep = keepEvents_;
    // Qt gives the position relative to the watched widget, so the control's top-left corner is 0,
    // 0.
    const QPoint at = mouse->position().toPoint();
    const int keys = KeyStateOf(mouse->modifiers());
    if (type == QEvent::MouseMove) {
      Raise(window_, control_, kEventMouseMove, at.x(), at.y(), keys);
    } else if (mouse->button() == Qt::LeftButton) {
      // Releases of other buttons raise nothing, though a passive control still keeps them.
      Raise(window_, control_, kEventLeftButtonUp, at.x(), at.y(), keys);
    }
    return keep;  // `this` may be gone by now
  }

 private:
  WindowId window_;
  UnitId control_;
  bool keepEvents_;
};

// Lets the tabs of a tab strip through a shape lying over the strip: the shape's mask
// leaves out the tabs, so that they stay visible and clickable.
class TabStripPassThrough : public QObject {
 public:
  // The shape is the parent, so this object ends with it, while the strip may go first; hence the
  // guarded pointers. No mask is set here: the strip's Show event brings the first update.
  TabStripPassThrough(QTabBar* tabs, QWidget* shape) : QObject(shape), tabs_(tabs), shape_(shape) {
    tabs->installEventFilter(this);
  }
  // Joins the rectangles of the tabs, carries the result through window coordinates into the
  // shape's own, and cuts it out of the mask. With the tabs at 10, 10 in the window, 150 by 20 in
  // size, and the shape at 5, 5, the hole starts at 5, 5 and is 152 by 20, as it is widened by two
  // pixels on the right.
  void update() {
    if (tabs_.isNull() || shape_.isNull()) return;
    QRect tabsRect;
    for (int i = 0; i < tabs_->count(); ++i) tabsRect = tabsRect.united(tabs_->tabRect(i));
    const QRect inShape(
        shape_->mapFrom(tabs_->window(), tabs_->mapTo(tabs_->window(), tabsRect.topLeft())),
        tabsRect.size());
    QRegion region(shape_->rect());
    region -= QRegion(inShape.adjusted(0, 0, 2, 0));
    // A mask limits mouse input as well as painting, so clicks in the hole go to what lies
    // underneath.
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
        // The filter sees the event before the strip has handled it, when the tab rectangles may
        // still be the old ones, so the update waits for the event loop. Deleting this object
        // cancels the waiting call.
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

QColor ColourOf(const Rgb& rgb) {
  return QColor(rgb.red, rgb.green, rgb.blue);
}

// Changes one role in a copy of the palette and sets it back, so that roles set by earlier calls
// stay.
void SetRole(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(role, colour);
  widget->setPalette(palette);
}

// ---- Building a window from its layout -------------------------------------------------

struct Built {
  // Null for a timer. Nothing owns the widget until RuntimeLoadWindow gives it a parent.
  QWidget* widget = nullptr;
  std::vector<QWidget*> pages;  // tabbed container: one layer per page
};

// Makes the Qt object for one control and connects its signals, without placing it: parent,
// geometry and visibility come in the second pass of RuntimeLoadWindow, when every container
// exists. The connections carry identifiers by value and go through Raise, so a signal that comes
// after the record is gone does nothing. The record receives only a timer with its interval or a
// list model here; the caller stores the widget.
Built CreateControl(WindowId windowId, QWidget* window, const ControlLayout& layout,
                    ControlRecord& record) {
  Built built;
  const QString caption = DisplayFromGbk(layout.caption);
  switch (layout.kind) {
    case ControlKind::TransparentLabel: {
      auto* label = new GuiTransparentLabel;
      const QFont font = layout.font ? FontFromSpec(*layout.font) : DefaultGuiFont();
      label->setCellFont(font, layout.font ? layout.font->characterHeight : 12);
      label->setCaption(caption);
      if (layout.textColour) label->setTextColour(ColourOf(*layout.textColour));
      built.widget = label;
      break;
    }
    case ControlKind::HyperlinkBox: {
      auto* link = new QLabel(caption);
      // Plain text shows a caption with angle brackets as written, where Qt might otherwise read
      // it as markup.
      link->setTextFormat(Qt::PlainText);
      link->setFocusPolicy(Qt::NoFocus);
      built.widget = link;
      break;
    }
    case ControlKind::ShapeBox: {
      auto* shape = new QWidget;
      shape->setFocusPolicy(Qt::NoFocus);
      built.widget = shape;
      break;
    }
    case ControlKind::EditBox: {
      auto* edit = new QPlainTextEdit;
      edit->setPlainText(caption);
      edit->setReadOnly(layout.readOnly);
      edit->setLineWrapMode(layout.wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
      edit->setVerticalScrollBarPolicy(layout.verticalScrollBar ? Qt::ScrollBarAlwaysOn
                                                                : Qt::ScrollBarAsNeeded);
      // This has to follow setReadOnly, which chooses interaction flags of its own. The keyboard
      // flag lets the text be selected without a mouse.
      if (layout.readOnly)
        edit->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
      built.widget = edit;
      break;
    }
    case ControlKind::Timer: {
      // The window owns the timer, as there is no widget to do so.
      auto* timer = new QTimer(window);
      timer->setTimerType(Qt::PreciseTimer);
      const UnitId id = layout.id;
      QObject::connect(timer, &QTimer::timeout,
                       [windowId, id] { Raise(windowId, id, kEventTick); });
      record.timer = timer;
      // Zero means stopped, and a negative interval counts as zero. A positive one starts the
      // timer at once, but its ticks arrive only when events are dispatched.
      record.interval = layout.timerInterval > 0 ? layout.timerInterval : 0;
      if (record.interval > 0) timer->start(record.interval);
      break;
    }
    case ControlKind::WebBrowser: {
      // The web view itself comes into this holder after the window's first paint.
      auto* holder = new QWidget;
      // This layout stretches the web view over the whole holder once StartWaitingLoads adds it;
      // until then the white fill shows.
      auto* fill = new QVBoxLayout(holder);
      fill->setContentsMargins(0, 0, 0, 0);
      holder->setAutoFillBackground(true);
      SetRole(holder, QPalette::Window, Qt::white);
      built.widget = holder;
      break;
    }
    case ControlKind::Button: {
      auto* button = new QPushButton(caption);
      const UnitId id = layout.id;
      QObject::connect(button, &QPushButton::clicked,
                       [windowId, id] { Raise(windowId, id, kEventClicked); });
      built.widget = button;
      break;
    }
    case ControlKind::ListView: {
      auto* view = new QTableView;
      // The view owns the model, so the record's guarded pointer turns null when the view is
      // deleted.
      auto* model = new GuiListModel(layout.columns, view);
      view->setModel(model);
      view->setSelectionBehavior(QAbstractItemView::SelectRows);
      view->setSelectionMode(QAbstractItemView::SingleSelection);
      view->setEditTriggers(QAbstractItemView::NoEditTriggers);
      view->setShowGrid(true);
      view->setWordWrap(false);
      view->setSortingEnabled(false);
      view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
      view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
      view->verticalHeader()->hide();
      // Fixed rows keep the height set below whatever their cells hold, and the user cannot drag
      // them.
      view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
      view->verticalHeader()->setDefaultSectionSize(17);
      QHeaderView* header = view->horizontalHeader();
      header->setSectionsClickable(false);
      header->setHighlightSections(false);
      header->setSortIndicatorShown(false);
      header->setStretchLastSection(false);
      header->setSectionResizeMode(QHeaderView::Interactive);
      header->setFixedHeight(19);
      // The header has sections only once the model is set, so the widths come after setModel.
      // They are starting widths: interactive mode lets the user drag them.
      for (std::size_t i = 0; i < layout.columns.size(); ++i) {
        header->resizeSection(static_cast<int>(i), layout.columns[i].width);
      }
      SetRole(view, QPalette::Base, Qt::white);
      SetRole(view, QPalette::Text, Qt::black);
      record.model = model;
      built.widget = view;
      break;
    }
    case ControlKind::CheckBox: {
      auto* box = new QCheckBox(caption);
      box->setChecked(layout.checked);
      const UnitId id = layout.id;
      // The clicked signal follows a click and not setChecked, so SetChecked raises no event.
      QObject::connect(box, &QCheckBox::clicked,
                       [windowId, id] { Raise(windowId, id, kEventClicked); });
      built.widget = box;
      break;
    }
    case ControlKind::RadioButton: {
      // Qt makes radio buttons under the same parent widget exclude one another, so the
      // reparenting in RuntimeLoadWindow is what forms the groups: one for each page, frame or
      // window.
      auto* radio = new QRadioButton(caption);
      radio->setChecked(layout.checked);
      const UnitId id = layout.id;
      QObject::connect(radio, &QRadioButton::clicked,
                       [windowId, id] { Raise(windowId, id, kEventClicked); });
      built.widget = radio;
      break;
    }
    case ControlKind::ComboBox: {
      auto* combo = new GuiComboBox;
      // A placeholder keeps Qt from selecting the first item added to an empty box:
      // adding items never changes the selection, as with the classic control.
      combo->setPlaceholderText(QStringLiteral(" "));
      combo->setMaxVisibleItems(20);
      const UnitId id = layout.id;
      if (layout.comboStyle == ComboStyle::Editable) {
        // The entry field exists only once the box is editable, so the connection to it comes
        // after this.
        combo->setEditable(true);
        // Under Qt's default policy, pressing Enter would add the typed text to the list.
        combo->setInsertPolicy(QComboBox::NoInsert);
        // Without a completer the entry stays as typed and is not filled out from the items.
        combo->setCompleter(nullptr);
        combo->setDuplicatesEnabled(true);
        // Reports typing only; a text put in by SetComboEditText raises nothing.
        QObject::connect(combo->lineEdit(), &QLineEdit::textEdited,
                         [windowId, id] { Raise(windowId, id, kEventEditChanged); });
      }
      for (const Text& item : layout.items) combo->addItem(QStringFromGbk(item));
      // With three items, 0 to 2 select one, while -1 or 3 leave nothing selected.
      if (layout.selection >= 0 && layout.selection < combo->count()) {
        combo->setCurrentIndex(layout.selection);
      } else {
        combo->setCurrentIndex(-1);
      }
      // Comes when the user picks an item, even the current one, and not when SetComboSelection
      // changes the index.
      QObject::connect(combo, &QComboBox::activated,
                       [windowId, id] { Raise(windowId, id, kEventListItemSelected); });
      combo->beforeDropDown = [windowId, id] { Raise(windowId, id, kEventListDropDown); };
      // Black on white, the open list included.
      for (QWidget* part : {static_cast<QWidget*>(combo), static_cast<QWidget*>(combo->view())}) {
        SetRole(part, QPalette::Base, Qt::white);
        SetRole(part, QPalette::Window, Qt::white);
        SetRole(part, QPalette::Button, Qt::white);
        SetRole(part, QPalette::Text, Qt::black);
        SetRole(part, QPalette::ButtonText, Qt::black);
        SetRole(part, QPalette::WindowText, Qt::black);
      }
      built.widget = combo;
      break;
    }
    case ControlKind::TabbedContainer: {
      auto* tabs = new QTabWidget;
      tabs->setFocusPolicy(Qt::NoFocus);
      tabs->tabBar()->setFocusPolicy(Qt::NoFocus);
      tabs->tabBar()->setExpanding(false);
      tabs->tabBar()->setDrawBase(true);
      if (layout.font) tabs->tabBar()->setFont(FontFromSpec(*layout.font));
      for (const Text& pageCaption : layout.pageCaptions) {
        // Qt needs a page widget for each tab, but this one stays empty. The controls go on a
        // separate layer of the container, whose position does not depend on where the style puts
        // a tab's content.
        tabs->addTab(new QWidget, QStringFromGbk(pageCaption));
        auto* page = new QWidget(tabs);
        page->setFocusPolicy(Qt::NoFocus);
        // The list is empty only for the first page, so that layer alone starts visible, matching
        // the tab Qt selects first.
        page->setVisible(built.pages.empty());
        built.pages.push_back(page);
      }
      // Guarded copies, so that the connection can outlast a deleted layer.
      std::vector<QPointer<QWidget>> pages(built.pages.begin(), built.pages.end());
      QObject::connect(tabs, &QTabWidget::currentChanged, [pages](int current) {
        for (std::size_t i = 0; i < pages.size(); ++i) {
          if (!pages[i].isNull()) pages[i]->setVisible(static_cast<int>(i) == current);
        }
      });
      built.widget = tabs;
      break;
    }
  }
  if (built.widget != nullptr) {
    built.widget->setObjectName(QStringFromGbk(layout.name));
    if (layout.kind == ControlKind::TransparentLabel ||
        layout.kind == ControlKind::TabbedContainer) {
      built.widget->setFocusPolicy(Qt::NoFocus);
    }
    if (layout.handPointer) built.widget->setCursor(Qt::PointingHandCursor);
    // A combo box keeps the white set above, whatever background its layout names.
    if (layout.background && layout.kind != ControlKind::ComboBox) {
      SetRole(built.widget, QPalette::Base, ColourOf(*layout.background));
      SetRole(built.widget, QPalette::Window, ColourOf(*layout.background));
    }
    // Different widgets paint their text with different palette roles, so three are set. A
    // transparent label paints with a colour of its own, which it has already been given.
    if (layout.textColour && layout.kind != ControlKind::TransparentLabel) {
      SetRole(built.widget, QPalette::WindowText, ColourOf(*layout.textColour));
      SetRole(built.widget, QPalette::ButtonText, ColourOf(*layout.textColour));
      SetRole(built.widget, QPalette::Text, ColourOf(*layout.textColour));
    }
    // The tabbed container gave its font to the tab strip alone, because a font set on the
    // container itself would pass down to the controls on its pages.
    if (layout.font && layout.kind != ControlKind::TransparentLabel &&
        layout.kind != ControlKind::TabbedContainer) {
      built.widget->setFont(FontFromSpec(*layout.font));
    }
  }
  return built;
}

bool IsContainer(ControlKind kind) {
  return kind == ControlKind::TabbedContainer || kind == ControlKind::ShapeBox;
}

// The layout is well formed: identifiers unique, every parent a container listed in the
// layout (or the window), and every page of a tabbed container one it has.
bool LayoutIsSound(const WindowLayout& layout) {
  // The identifiers are gathered in a first pass, so that a control may name a parent listed after
  // it.
  std::map<UnitId, const ControlLayout*> byId;
  for (const ControlLayout& control : layout.controls) {
    // As a parent, zero and the window's identifier both mean the window, so no control may use
    // either.
    if (control.id == 0 || control.id == layout.id) return false;
    if (!byId.emplace(control.id, &control).second) return false;
  }
  for (const ControlLayout& control : layout.controls) {
    if (control.parent == 0 || control.parent == layout.id) continue;
    auto parent = byId.find(control.parent);
    if (parent == byId.end() || !IsContainer(parent->second->kind)) return false;
    if (parent->second->kind == ControlKind::TabbedContainer) {
      const int pages = static_cast<int>(parent->second->pageCaptions.size());
      // With three page captions, 1 to 3 pass and 0 or 4 fail, which keeps the index page - 1 in
      // RuntimeLoadWindow within range.
      if (control.page < 1 || control.page > pages) return false;
    }
    // A container naming itself would get through the checks above, being both listed and a
    // container.
    if (control.parent == control.id) return false;
  }
  return true;
}

// Starting the web engine takes longer than building and painting the rest of the window,
// so each browser control gets its web view right after the window's first paint: the
// window shows at once, and the view then loads the address it was given meanwhile.
class WebViewStarter : public QObject {
 public:
  WebViewStarter(WindowId window, QWidget* widget) : QObject(widget), window_(window) {
    widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      // Removed at the first paint, so that the views are made once.
      watched->removeEventFilter(this);
      const WindowId window = window_;
      // Runs after this paint has been handled. It takes the identifier and not a pointer, since
      // the window may be gone by then.
      QTimer::singleShot(0, [window] { StartWaitingLoads(window); });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  static void StartWaitingLoads(WindowId window) {
    WindowRecord* record = FindWindow(window);
    if (record == nullptr) return;
    for (auto& [id, control] : record->controls) {
      if (control.kind != ControlKind::WebBrowser || control.widget.isNull()) continue;
      auto* view = new QWebEngineView(control.widget);
      control.widget->layout()->addWidget(view);
      view->show();
      // Only the latest address waits here, as each call of BrowserNavigate overwrites the one
      // before. A browser that was given none gets its view without a load.
      if (!control.pendingLoad.isEmpty()) view->setUrl(control.pendingLoad);
      control.pendingLoad = QUrl();
    }
  }

  WindowId window_;
};

// When the environment asks for it, the first paint of the window is announced on the
// standard output with the monotonic clock's reading, and the window is closed. Used
// by the start-up benchmark; inert otherwise.
class FirstPaintProbe : public QObject {
 public:
  explicit FirstPaintProbe(QWidget* window) : QObject(window) { window->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      QPointer<QWidget> window = static_cast<QWidget*>(watched);
      // The clock is read when the event loop runs again, after the paint has been handled.
      // Closing the window deletes it, which also ends the message loop if it was the last one.
      QTimer::singleShot(0, [window] {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::printf("first-paint %lld\n",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
        std::fflush(stdout);
        if (!window.isNull()) window->close();
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool seen_ = false;
};

// Called from the window's destroyed signal, or directly when the widget is already gone. Erasing
// the record drops its handlers and ends the life of pointers that FindWindow and FindControl gave
// out.
void ForgetWindow(WindowId window) {
  State().windows.erase(window);
  if (State().windows.empty() && State().loop != nullptr) State().loop->quit();
}

}  // namespace

// ---- Start, run, stop ----------------------------------------------------------------

void RuntimeInit(int& argc, char** argv) {
  RuntimeState& state = State();
  if (state.application != nullptr) return;
  // Qt WebEngine's sandbox cannot run as root; it stays on for everyone else.
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  state.application = new QApplication(argc, argv);
  // Ending the message loop is left to ForgetWindow, which goes by the loaded windows, shown or
  // not.
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QApplication::setFont(DefaultGuiFont());
  // Lets the exit routine run again when the runtime is started anew after a shutdown.
  state.exitRoutineRun = false;
}

void RuntimeSetExitRoutine(void (*routine)()) {
  State().exitRoutine = routine;
}

// Gives false, with nothing created, when the runtime is not started, the window is already loaded
// or the layout is not sound. True means that the window was built, even if its created handler
// has destroyed it since.
bool RuntimeLoadWindow(const WindowLayout& layout, const std::vector<WiringRow>& wiring) {
  RuntimeState& state = State();
  if (state.application == nullptr || FindWindow(layout.id) != nullptr) return false;
  if (!LayoutIsSound(layout)) return false;

  auto record = std::make_unique<WindowRecord>();
  record->id = layout.id;
  // A later row for the same control and event replaces an earlier one.
  for (const WiringRow& row : wiring) record->handlers[{row.control, row.event}] = row.handler;

  auto* window = new QWidget;
  // Closing therefore deletes the window, and its destroyed signal clears the record.
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle(QStringFromGbk(layout.title));
  window->setObjectName(QStringFromGbk(layout.title));
  window->move(layout.left, layout.top);
  window->setFixedSize(std::max(1, layout.width - kFrameWidth),
                       std::max(1, layout.height - kFrameHeight));
  record->window = window;

  // First every control, then their parents: a container may come after its children.
  std::map<UnitId, Built> built;
  for (const ControlLayout& control : layout.controls) {
    ControlRecord& controlRecord = record->controls[control.id];
    controlRecord.kind = control.kind;
    controlRecord.left = control.left;
    controlRecord.top = control.top;
    controlRecord.width = control.width;
    controlRecord.height = control.height;
    // A timer counts as not visible, whatever its layout says.
    controlRecord.visible = control.visible && control.kind != ControlKind::Timer;
    controlRecord.caption = control.caption;
    controlRecord.linkTarget = control.linkTarget;
    Built made = CreateControl(layout.id, window, control, controlRecord);
    controlRecord.widget = made.widget;
    built[control.id] = std::move(made);
  }
  for (const ControlLayout& control : layout.controls) {
    ControlRecord& controlRecord = record->controls[control.id];
    QWidget* widget = controlRecord.widget;
    if (widget == nullptr) continue;
    QWidget* parent = window;
    if (control.parent != 0 && control.parent != layout.id) {
      const Built& container = built[control.parent];
      if (!container.pages.empty()) {
        parent = container.pages[static_cast<std::size_t>(control.page - 1)];
        // Layout positions count from the container's corner, while the layer starts 30 pixels
        // lower. A control at top 50 gets y 20 on the layer, and ControlTop adds the 30 back.
        controlRecord.offsetY = kPageLayerTop;
      } else {
        parent = container.widget;
      }
    }
    // Changing the parent hides a widget, so setVisible has to come after this.
    widget->setParent(parent);
    widget->setGeometry(control.left - controlRecord.offsetX, control.top - controlRecord.offsetY,
                        control.width, control.height);
    if (control.kind == ControlKind::TabbedContainer) {
      for (QWidget* page : built[control.id].pages) {
        // The layer fills the container below the strip: a container 200 high gives a layer 170
        // high.
        page->setGeometry(0, kPageLayerTop, control.width,
                          std::max(0, control.height - kPageLayerTop));
        page->raise();
      }
    }
    widget->setVisible(control.visible);
    // Without tracking, Qt reports moves only while a button is held down.
    if (HasHandler(*record, control.id, kEventMouseMove)) widget->setMouseTracking(true);
    if (HasHandler(*record, control.id, kEventMouseMove) ||
        HasHandler(*record, control.id, kEventLeftButtonUp)) {
      // Only these kinds keep the events from going further; a button or a list needs them for its
      // own work.
      const bool passive = control.kind == ControlKind::TransparentLabel ||
                           control.kind == ControlKind::ShapeBox ||
                           control.kind == ControlKind::HyperlinkBox;
      widget->installEventFilter(new MouseRelay(layout.id, control.id, passive, widget));
    }
  }
  // Earlier controls of the layout lie above later ones; transparent labels lie behind
  // every box, so that the boxes fill the room their blanks leave.
  for (auto it = layout.controls.rbegin(); it != layout.controls.rend(); ++it) {
    // Each raise puts a widget on top, so for A, B and C the order is C, B, A, and A ends
    // uppermost.
    QWidget* widget = record->controls[it->id].widget;
    if (widget != nullptr) widget->raise();
  }
  for (const ControlLayout& control : layout.controls) {
    // Has to follow the raising, which would lift the labels again. Each label goes beneath those
    // lowered before it, so earlier labels stay above later ones.
    QWidget* widget = record->controls[control.id].widget;
    if (widget != nullptr && control.kind == ControlKind::TransparentLabel &&
        !dynamic_cast<GuiTransparentLabel*>(widget->parentWidget())) {
      widget->lower();
    }
  }
  // A shape over a tab strip lets the tabs through.
  for (const ControlLayout& shape : layout.controls) {
    if (shape.kind != ControlKind::ShapeBox) continue;
    QWidget* shapeWidget = record->controls[shape.id].widget;
    for (const ControlLayout& container : layout.controls) {
      if (container.kind != ControlKind::TabbedContainer) continue;
      auto* tabs = qobject_cast<QTabWidget*>(record->controls[container.id].widget.data());
      // Only a shape and a container with the same parent are paired.
      if (tabs == nullptr || shapeWidget == nullptr ||
          shapeWidget->parentWidget() != tabs->parentWidget()) {
        continue;
      }
      new TabStripPassThrough(tabs->tabBar(), shapeWidget);
    }
  }

  const WindowId id = layout.id;
  QObject::connect(window, &QObject::destroyed, [id] { ForgetWindow(id); });
  // Installed before the window is shown, as it would otherwise miss the first paint.
  new WebViewStarter(id, window);
  if (std::getenv("QUENLOR_EXIT_AFTER_FIRST_PAINT") != nullptr) new FirstPaintProbe(window);
  // The record has to be in the map before the created event, because Raise and the property
  // functions find the window there.
  state.windows[id] = std::move(record);

  // Runs before the window is shown, so what the handler fills in is there at first sight. It may
  // also destroy the window, hence the new lookup before the pointer is used.
  Raise(id, id, kEventCreated);
  if (FindWindow(id) == nullptr) return true;  // the created handler closed it
  window->show();
  return true;
}

void RuntimeRunMessageLoop() {
  RuntimeState& state = State();
  // With no window loaded, no ForgetWindow call would come to end the loop.
  if (state.application == nullptr || state.windows.empty()) return;
  QEventLoop loop;
  // Put back afterwards, so that the state does not keep pointing at the local loop and a nested
  // call restores its caller's.
  QEventLoop* outer = state.loop;
  state.loop = &loop;
  loop.exec();
  state.loop = outer;
}

// The exit routine comes first, while the windows and their controls can still be read; then the
// windows go, and the application object last. A repeated call does nothing until RuntimeInit has
// run again.
void RuntimeShutdown() {
  RuntimeState& state = State();
  if (!state.exitRoutineRun && state.exitRoutine != nullptr) {
    // Set before the call, so that a routine which itself calls RuntimeShutdown is not run twice.
    state.exitRoutineRun = true;
    state.exitRoutine();
  }
  state.exitRoutineRun = true;
  if (state.application == nullptr) return;
  while (!state.windows.empty()) RuntimeDestroyWindow(state.windows.begin()->first);
  // Carries out deletions still waiting from deleteLater, since widgets have to be gone before the
  // application object.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  delete state.application;
  state.application = nullptr;
}

// Dispatches what is waiting and returns without waiting for more. Handlers and timers can run
// inside this call, so record pointers must not be held across it. A list model's queued flush is
// delivered here too.
void RuntimeProcessPendingEvents() {
  if (State().application == nullptr) return;
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Does not return. The message goes to standard error first, so it is out even if no dialog can be
// shown; the dialog then blocks until it is closed.
void RuntimeFatalError(const Text& message) {
  const QString shown = QStringFromGbk(message);
  std::fprintf(stderr, "Quenlor: %s\n", shown.toUtf8().constData());
  std::fflush(stderr);
  if (State().application != nullptr) {
    QMessageBox::critical(nullptr, QStringLiteral("Quenlor"), shown);
  }
  std::exit(EXIT_FAILURE);
}

// ---- The pointer ------------------------------------------------------------------------

void BeginBusyPointer() {
  if (State().application == nullptr) return;
  // Only the outermost section changes the pointer: of two nested begins the first sets it, and of
  // the two ends the last restores it.
  if (State().busySections++ == 0) QApplication::setOverrideCursor(Qt::BusyCursor);
}

void EndBusyPointer() {
  // An end without a begin is ignored, which keeps the count from falling below zero.
  if (State().application == nullptr || State().busySections == 0) return;
  if (--State().busySections == 0) QApplication::restoreOverrideCursor();
}

// ---- Common properties ------------------------------------------------------------------

int ControlLeft(WindowId window, UnitId control) {
  const ControlRecord* record = FindControl(window, control);
  if (record == nullptr) return 0;
  // The live position counts while there is a widget; the stored layout value answers for a timer
  // or a deleted widget.
  return record->widget ? record->widget->x() + record->offsetX : record->left;
}

int ControlTop(WindowId window, UnitId control) {
  const ControlRecord* record = FindControl(window, control);
  if (record == nullptr) return 0;
  return record->widget ? record->widget->y() + record->offsetY : record->top;
}

int ControlWidth(WindowId window, UnitId control) {
  const ControlRecord* record = FindControl(window, control);
  if (record == nullptr) return 0;
  return record->widget ? record->widget->width() : record->width;
}

int ControlHeight(WindowId window, UnitId control) {
  const ControlRecord* record = FindControl(window, control);
  if (record == nullptr) return 0;
  return record->widget ? record->widget->height() : record->height;
}

void SetControlLeft(WindowId window, UnitId control, int left) {
  ControlRecord* record = FindControl(window, control);
  if (record == nullptr) return;
  if (record->widget) {
    // This y is the widget's own, relative to its parent, so it takes no offset. The stored left
    // stays as it was, since ControlLeft reads the widget.
    record->widget->move(left - record->offsetX, record->widget->y());
  } else {
    record->left = left;
  }
}

bool ControlVisible(WindowId window, UnitId control) {
  const ControlRecord* record = FindControl(window, control);
  if (record == nullptr) return false;
  // Tells whether the control itself is hidden, not its parents: a control on a page that is not
  // in front still counts as visible.
  return record->widget ? !record->widget->isHidden() : record->visible;
}

// Gives back the GBK text last set by the layout or by SetControlCaption. What a user types into
// an edit box is not read here.
Text ControlCaption(WindowId window, UnitId control) {
  const ControlRecord* record = FindControl(window, control);
  return record == nullptr ? Text() : record->caption;
}

void SetControlCaption(WindowId window, UnitId control, const Text& caption) {
  ControlRecord* record = FindControl(window, control);
  if (record == nullptr) return;
  // Stored for every kind, so that one which shows no caption, such as a combo box, still gives it
  // back.
  record->caption = caption;
  QWidget* widget = record->widget;
  if (widget == nullptr) return;
  const QString shown = DisplayFromGbk(caption);
  // GuiTransparentLabel is declared without Q_OBJECT, so qobject_cast cannot tell it from a plain
  // widget; dynamic_cast can.
  if (auto* label = dynamic_cast<GuiTransparentLabel*>(widget)) {
    label->setCaption(shown);
  } else if (auto* link = qobject_cast<QLabel*>(widget)) {
    link->setText(shown);
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(shown);
  } else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
    edit->setPlainText(shown);
  }
}

// ---- Check boxes and radio buttons ----------------------------------------------------

bool IsChecked(WindowId window, UnitId control) {
  auto* button = WidgetAs<QAbstractButton>(window, control);
  return button != nullptr && button->isChecked();
}

void SetChecked(WindowId window, UnitId control, bool checked) {
  auto* button = WidgetAs<QAbstractButton>(window, control);
  if (button == nullptr) return;
  // A radio button of a group can be cleared from the program, as with the classic
  // control; Qt would keep the group's last checked button.
  const bool exclusive = button->autoExclusive();
  // A check box is not exclusive and goes straight to setChecked. For a radio button the rule is
  // lifted only while it is cleared.
  if (!checked && exclusive) button->setAutoExclusive(false);
  button->setChecked(checked);
  if (!checked && exclusive) button->setAutoExclusive(true);
}

// ---- Combo boxes ------------------------------------------------------------------------

Text ComboEditText(WindowId window, UnitId combo) {
  auto* box = WidgetAs<QComboBox>(window, combo);
  if (box == nullptr) return Text();
  // An editable box gives what stands in its entry field, which need not be one of the items.
  if (box->isEditable()) return GbkFromQString(box->lineEdit()->text());
  return box->currentIndex() < 0 ? Text() : GbkFromQString(box->currentText());
}

void SetComboEditText(WindowId window, UnitId combo, const Text& text) {
  auto* box = WidgetAs<QComboBox>(window, combo);
  if (box == nullptr || !box->isEditable()) return;
  box->setEditText(QStringFromGbk(text));
}

int ComboSelection(WindowId window, UnitId combo) {
  auto* box = WidgetAs<QComboBox>(window, combo);
  return box == nullptr ? -1 : box->currentIndex();
}

void SetComboSelection(WindowId window, UnitId combo, int index) {
  auto* box = WidgetAs<QComboBox>(window, combo);
  if (box == nullptr) return;
  // With three items, 7 becomes 2 and -5 becomes -1, which clears the selection. In an empty box
  // this line already gives -1 for index 0.
  if (index >= box->count()) index = box->count() - 1;
  if (index < 0) index = -1;
  box->setCurrentIndex(index);
}

int ComboItemCount(WindowId window, UnitId combo) {
  auto* box = WidgetAs<QComboBox>(window, combo);
  return box == nullptr ? 0 : box->count();
}

Text ComboItemText(WindowId window, UnitId combo, int index) {
  auto* box = WidgetAs<QComboBox>(window, combo);
  if (box == nullptr || index < 0 || index >= box->count()) return Text();
  return GbkFromQString(box->itemText(index));
}

void ComboAddItem(WindowId window, UnitId combo, const Text& text, std::int64_t data) {
  auto* box = WidgetAs<QComboBox>(window, combo);
  if (box == nullptr) return;
  // The number is kept with the item as Qt user data and is not shown.
  box->addItem(QStringFromGbk(text), QVariant::fromValue<qlonglong>(data));
}

void ComboRemoveAllItems(WindowId window, UnitId combo) {
  auto* box = WidgetAs<QComboBox>(window, combo);
  if (box == nullptr) return;
  box->clear();
  // The typed text belongs to the entry field and not to the items, so it is cleared separately.
  if (box->isEditable()) box->clearEditText();
}

// ---- Timer --------------------------------------------------------------------------------

int TimerInterval(WindowId window, UnitId timer) {
  const ControlRecord* record = FindControl(window, timer);
  return record == nullptr ? 0 : record->interval;
}

void SetTimerInterval(WindowId window, UnitId timer, int milliseconds) {
  ControlRecord* record = FindControl(window, timer);
  if (record == nullptr || record->timer.isNull()) return;
  if (milliseconds < 0) milliseconds = 0;
  // Starting a QTimer again begins a new period. With 400 of 1000 milliseconds left, setting 1000
  // leaves the tick 400 away, while setting 500 puts it 500 away.
  if (milliseconds == record->interval) return;  // a running timer keeps its phase
  record->interval = milliseconds;
  if (milliseconds == 0) {
    record->timer->stop();
  } else {
    record->timer->start(milliseconds);
  }
}

// ---- List view ----------------------------------------------------------------------------

void ListViewDeleteAllRows(WindowId window, UnitId list) {
  ControlRecord* record = FindControl(window, list);
  if (record != nullptr && record->model) record->model->deleteAllRows();
}

int ListViewInsertRow(WindowId window, UnitId list, int position, Text firstCell) {
  ControlRecord* record = FindControl(window, list);
  // Here -1 means that there is no such list. Otherwise the result is the row really used, which
  // differs from the position when that was out of range.
  if (record == nullptr || !record->model) return -1;
  return record->model->insertRow(position, std::move(firstCell));
}

void ListViewSetCell(WindowId window, UnitId list, int row, int column, Text text) {
  ControlRecord* record = FindControl(window, list);
  if (record != nullptr && record->model) record->model->setCell(row, column, std::move(text));
}

int ListViewRowCount(WindowId window, UnitId list) {
  ControlRecord* record = FindControl(window, list);
  // Reads the model's own rows, so a row just inserted counts before the view has been told of it.
  return (record != nullptr && record->model) ? record->model->rows() : 0;
}

Text ListViewCell(WindowId window, UnitId list, int row, int column) {
  ControlRecord* record = FindControl(window, list);
  return (record != nullptr && record->model) ? record->model->cell(row, column) : Text();
}

// ---- Web browser and hyperlink ------------------------------------------------------------

void BrowserNavigate(WindowId window, UnitId browser, const Text& address) {
  ControlRecord* record = FindControl(window, browser);
  if (record == nullptr || record->kind != ControlKind::WebBrowser) return;
  // Stored before any of the exits below, so BrowserAddress answers alike with a recorder, before
  // the first paint and after it.
  record->browserAddress = address;
  if (State().navigationRecorder) {
    State().navigationRecorder(address);
    return;
  }
  if (record->widget.isNull()) return;
  const QByteArray encoded(address.data(), static_cast<qsizetype>(address.size()));
  const QUrl url = QUrl::fromEncoded(encoded, QUrl::TolerantMode);
  // Until the web view exists (it starts after the window's first paint) the address
  // waits; the view loads it as soon as it is made.
  auto* view = record->widget->findChild<QWebEngineView*>();
  if (view == nullptr) {
    record->pendingLoad = url;
    return;
  }
  view->setUrl(url);
}

// The address last passed to BrowserNavigate, not the page the user may have reached through
// links.
Text BrowserAddress(WindowId window, UnitId browser) {
  const ControlRecord* record = FindControl(window, browser);
  return record == nullptr ? Text() : record->browserAddress;
}

void OpenHyperlink(WindowId window, UnitId hyperlink) {
  const ControlRecord* record = FindControl(window, hyperlink);
  if (record == nullptr) return;
  // A link without a target opens its caption in its present wording, as SetControlCaption updates
  // the record.
  const Text address = record->linkTarget.empty() ? record->caption : record->linkTarget;
  if (address.empty()) return;
  // The recorder takes the place of the desktop's browser, so nothing is opened.
  if (State().openAddressRecorder) {
    State().openAddressRecorder(address);
    return;
  }
  const QByteArray encoded(address.data(), static_cast<qsizetype>(address.size()));
  QDesktopServices::openUrl(QUrl::fromEncoded(encoded, QUrl::TolerantMode));
}

// ---- Seams for tests ----------------------------------------------------------------------

void SetBrowserNavigationRecorder(std::function<void(const Text& address)> recorder) {
  // While one is set, pages are not loaded; an empty function switches back to real loading.
  State().navigationRecorder = std::move(recorder);
}

void SetOpenAddressRecorder(std::function<void(const Text& address)> recorder) {
  State().openAddressRecorder = std::move(recorder);
}

// ---- Qt objects for tests ------------------------------------------------------------------

QWidget* RuntimeWindowWidget(WindowId window) {
  WindowRecord* record = FindWindow(window);
  return record == nullptr ? nullptr : record->window.data();
}

// Null for a timer, which RuntimeControlTimer gives instead. The pointer is borrowed and ends with
// the window.
QWidget* RuntimeControlWidget(WindowId window, UnitId control) {
  ControlRecord* record = FindControl(window, control);
  return record == nullptr ? nullptr : record->widget.data();
}

QTimer* RuntimeControlTimer(WindowId window, UnitId control) {
  ControlRecord* record = FindControl(window, control);
  return record == nullptr ? nullptr : record->timer.data();
}

// The window is gone when this returns, whereas a plain close leaves the deletion to the event
// loop. A record whose widget no longer exists is just erased.
void RuntimeDestroyWindow(WindowId window) {
  WindowRecord* record = FindWindow(window);
  if (record == nullptr) return;
  QPointer<QWidget> widget = record->window;
  if (widget.isNull()) {
    ForgetWindow(window);
    return;
  }
  // Closing can run other code, so the guarded pointer is read again below; deleting null does
  // nothing.
  widget->close();
  delete widget.data();  // forgets the window through its destroyed signal
}
