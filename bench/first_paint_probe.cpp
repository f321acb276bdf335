// Linked into a program that the start-up benchmark spawns: on the first paint of the
// program's first window, prints "first-paint <steady-clock nanoseconds>" on the standard
// output and closes that window, which ends the program. Installed as soon as the
// application object exists, so the program itself carries no hook for it.
// QUENLOR_PROBE_CLOSE_AFTER_MS delays the closing by that many milliseconds, so that a run
// can go on past the first paint (the memory benchmark lets the program settle).
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

class FirstPaintProbe : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || seen_ || !watched->isWidgetType()) {
      return QObject::eventFilter(watched, event);
    }
    auto* widget = static_cast<QWidget*>(watched);
    if (!widget->isWindow()) return QObject::eventFilter(watched, event);
    seen_ = true;
    QPointer<QWidget> window = widget;
    QTimer::singleShot(0, [window] {
      const auto now = std::chrono::steady_clock::now().time_since_epoch();
      std::printf("first-paint %lld\n",
                  static_cast<long long>(
                      std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
      std::fflush(stdout);
      const char* delay = std::getenv("QUENLOR_PROBE_CLOSE_AFTER_MS");
      QTimer::singleShot(delay == nullptr ? 0 : std::atoi(delay), [window] {
        if (!window.isNull()) window->close();
      });
    });
    return QObject::eventFilter(watched, event);
  }

 private:
  bool seen_ = false;
};

void InstallFirstPaintProbe() {
  QCoreApplication::instance()->installEventFilter(new FirstPaintProbe);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallFirstPaintProbe)
