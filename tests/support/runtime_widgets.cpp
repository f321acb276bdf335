#include "support/runtime_widgets.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <memory>

#include "platform/qt/runtime_state.h"

QWidget* RuntimeWindowWidget(WindowId window) {
  WindowRecord* record = FindWindow(window);
  return record == nullptr ? nullptr : record->window.data();
}

QWidget* RuntimeControlWidget(WindowId window, UnitId control) {
  ControlRecord* record = FindControl(window, control);
  return record == nullptr ? nullptr : record->widget.data();
}

QTimer* RuntimeControlTimer(WindowId window, UnitId control) {
  ControlRecord* record = FindControl(window, control);
  return record == nullptr ? nullptr : record->timer.data();
}

void RuntimeDestroyWindow(WindowId window) {
  CloseWindowByProgram(window);
}

bool DispatchPosted(int milliseconds) {
  // Shared with the markers, which may run after a wait that gave up.
  auto reached = std::make_shared<bool>(false);
  QTimer::singleShot(0, qApp,
                     [reached] { QTimer::singleShot(0, qApp, [reached] { *reached = true; }); });
  return QTest::qWaitFor([&] { return *reached; }, milliseconds);
}

std::vector<std::string> PickFromNextMenu(const std::function<void()>& open, int item) {
  std::vector<std::string> captions;
  QTimer picker;
  picker.setInterval(10);
  QObject::connect(&picker, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    picker.stop();
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) captions.push_back(action->text().toStdString());
    if (item < actions.size()) {
      const QPoint at = menu->actionGeometry(actions[item]).center();
      QTest::mouseMove(menu, at);
      QTest::mouseClick(menu, Qt::LeftButton, {}, at);
    } else {
      menu->close();  // only its captions were wanted
    }
  });
  picker.start();
  open();
  // The menu's loop runs inside the handling of the input that opens it: by now it has
  // been picked from and closed, or none opened. The wait is for no menu to be open and
  // for what the pick posted to be handled.
  const bool closed = QTest::qWaitFor(
      [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) == nullptr; }, 5000);
  if (closed) DispatchPosted();
  picker.stop();
  if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) menu->close();
  return captions;
}
