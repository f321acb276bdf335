// The Qt part of the lifecycle of windows (platform/common/runtime_core.h): hiding a closed
// window, letting its widgets go, and ending the message loop.
#include "platform/qt/runtime_state.h"

RuntimeState& State() {
  static RuntimeState state;
  return state;
}

void PeerHideWindow(CoreWindow& window) {
  auto& record = static_cast<WindowRecord&>(window);
  if (!record.window.isNull()) record.window->hide();
}

void PeerLetGo(CoreWindow& window, LetGo when) {
  auto& record = static_cast<WindowRecord&>(window);
  QPointer<QWidget> widget = record.window;
  if (widget.isNull()) {
    if (when == LetGo::kNow) ForgetWindow(record.id);
    return;
  }
  if (when == LetGo::kNow) {
    delete widget.data();  // forgets the window through its destroyed signal
  } else {
    // Qt deletes it once control is back in an event loop below the event being dealt
    // with now (the window's own close event among them), whose code may still use it.
    widget->deleteLater();
  }
}

void PeerForgetting(CoreWindow&) {}

void PeerEndLoops() {
  if (State().loop != nullptr) State().loop->quit();
}
