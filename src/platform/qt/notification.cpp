// Notifications over the desktop's notification service on the session bus
// (org.freedesktop.Notifications), the window's urgency hint and the bell.
#include "platform/notification.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include "platform/qt/accessibility.h"
#include "platform/qt/qstring_text.h"
#include "platform/qt/runtime_state.h"

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// The action that the service invokes when the notification itself is clicked.
const QString kDefaultAction = QStringLiteral("default");

// The notifications sent and the window each belongs to; it hears the service's
// ActionInvoked signal and brings that window forward.
class NotificationListener : public QObject {
  Q_OBJECT

 public:
  void (*handler)() = nullptr;

  // Listens for activations on the session bus once it is there.
  void Listen(QDBusConnection& bus) {
    if (listening_) return;
    listening_ = bus.connect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                             SLOT(OnActionInvoked(uint, QString)));
  }

  void Sent(WindowId window, QDBusPendingCall call) {
    auto* watcher = new QDBusPendingCallWatcher(call, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, window](QDBusPendingCallWatcher* finished) {
              const QDBusPendingReply<uint> reply = *finished;
              // No service, or one that failed: the window has asked for attention already.
              if (reply.isValid()) windows_.insert(reply.value(), window);
              finished->deleteLater();
            });
  }

 private slots:
  void OnActionInvoked(uint id, const QString& action) {
    const auto found = windows_.constFind(id);
    if (found == windows_.constEnd() || action != kDefaultAction) return;
    const WindowId window = found.value();
    if (WindowRecord* record = FindWindow(window); record != nullptr && record->window) {
      QWidget* widget = record->window;
      if (widget->isMinimized()) widget->showNormal();
      widget->raise();
      widget->activateWindow();
    }
    if (handler != nullptr) handler();
  }

 private:
  bool listening_ = false;
  QHash<uint, WindowId> windows_;
};

NotificationListener& Listener() {
  static NotificationListener* listener = new NotificationListener;
  return *listener;
}

}  // namespace

void NotifyUser(WindowId window, const Text& summary, const Text& body, const Text& icon) {
  if (WindowRecord* record = FindWindow(window); record != nullptr && record->window) {
    QApplication::alert(record->window);
    AnnounceToReaders(record->window, QStringFromGbk(summary + " "_gbk + body));
  }
  QApplication::beep();

  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  Listener().Listen(bus);
  QDBusMessage call =
      QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
  const QStringList actions = {kDefaultAction, QStringFromGbk("打开"_gbk)};
  QVariantMap hints;
  hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("quenlor"));
  call << QStringLiteral("Quenlor") << uint(0) << QStringFromGbk(icon) << QStringFromGbk(summary)
       << QStringFromGbk(body) << actions << hints << int(-1);
  // Asked without waiting: the window stays live whatever the service does.
  Listener().Sent(window, bus.asyncCall(call));
}

void SetNotificationActivatedHandler(void (*handler)()) {
  Listener().handler = handler;
}

// The desktop's notification service shows the notifications with their own actions; the
// program puts no icon of its own anywhere, so there is no menu and nothing to take away.
void SetNotificationMenu(const Text&, const Text&, void (*)()) {}

void EndNotifications() {}

#include "notification.moc"
