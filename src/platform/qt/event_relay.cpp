/*
 * Event filters that turn Qt mouse and window events into runtime events for one control, sent
 * through Raise.
 */
#include "platform/qt/event_relay.h"

#include <QMouseEvent>

#include "platform/qt/runtime_state.h"

namespace {

// Ctrl with Shift gives kKeyCtrl | kKeyShift; other modifiers, such as the keypad's, are dropped.
int KeyStateOf(Qt::KeyboardModifiers modifiers) {
  int keys = 0;
  if (modifiers & Qt::ControlModifier) keys |= kKeyCtrl;
  if (modifiers & Qt::ShiftModifier) keys |= kKeyShift;
  if (modifiers & Qt::AltModifier) keys |= kKeyAlt;
  return keys;
}

}  // namespace

bool MouseRelay::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) {
    return QObject::eventFilter(watched, event);
  }
  auto* mouse = static_cast<QMouseEvent*>(event);
  // Copied before Raise, whose handler may destroy this relay. True keeps the event from the
  // watched object, even a release of another button, which raises nothing.
  const bool keep = keepEvents_;
  const QPoint at = mouse->position().toPoint();
  const int keys = KeyStateOf(mouse->modifiers());
  if (type == QEvent::MouseMove) {
    Raise(window_, control_, kEventMouseMove, at.x(), at.y(), keys);
  } else if (mouse->button() == Qt::LeftButton) {
    Raise(window_, control_, kEventLeftButtonUp, at.x(), at.y(), keys);
  }
  return keep;  // `this` may be gone by now
}

// The pointer counts as gone when it leaves the parent control, or when another watched object,
// not the control, reports its window deactivated.
bool LeaveRelay::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  const bool onControl = watched == parent();
  if ((type == QEvent::Leave && onControl) || (type == QEvent::WindowDeactivate && !onControl)) {
    Raise(window_, control_, kEventMouseLeave, 0, 0, 0);
  }
  return false;
}
