// The notification of news on Linux: the request that reaches a notification service on the
// session bus, and what its activation does. The service is a fake one on a private bus of
// the test's own (dbus-daemon --session with its own address), so the desktop's is never
// touched.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QVariantMap>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/notification.h"
#include "support/main_window_fixture.h"
#include "support/runtime_widgets.h"

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

struct Received {
  QString appName, icon, summary, body;
  QStringList actions;
};

// A notification service that keeps what it is asked to show.
class FakeNotifications : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  std::vector<Received> received;

 public slots:
  uint Notify(const QString& appName, uint /*replacesId*/, const QString& icon,
              const QString& summary, const QString& body, const QStringList& actions,
              const QVariantMap& /*hints*/, int /*expireTimeout*/) {
    received.push_back({appName, icon, summary, body, actions});
    return static_cast<uint>(40 + received.size());
  }
};

// The private bus, started once for the binary before anything uses the session bus.
class PrivateBus {
 public:
  PrivateBus() {
    daemon_.start(
        QStringLiteral("dbus-daemon"),
        {QStringLiteral("--session"), QStringLiteral("--nofork"),
         QStringLiteral("--print-address=1"), QStringLiteral("--address=unix:tmpdir=/tmp")});
    if (!daemon_.waitForStarted(5000)) return;
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead(5000)) {
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    if (!address_.isEmpty()) setenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8().constData(), 1);
  }
  ~PrivateBus() {
    daemon_.terminate();
    daemon_.waitForFinished(3000);
  }
  const QString& address() const { return address_; }

 private:
  QProcess daemon_;
  QString address_;
};

// Started with the suite, stopped after it.
std::unique_ptr<PrivateBus>& TheBus() {
  static std::unique_ptr<PrivateBus> bus;
  return bus;
}
PrivateBus& Bus() {
  if (!TheBus()) TheBus() = std::make_unique<PrivateBus>();
  return *TheBus();
}

int activations = 0;

class NotificationTest : public MainWindowTest {
 protected:
  static void SetUpTestSuite() { Bus(); }
  static void TearDownTestSuite() { TheBus().reset(); }

  void SetUp() override {
#if defined(__SANITIZE_THREAD__)
    // QtDBus hands every message to its own thread and back through Qt's locks, which
    // ThreadSanitizer cannot see (Qt is not instrumented): each message would read as a
    // race between the memory our calls allocate and the thread that frees it.
    GTEST_SKIP() << "QtDBus's thread hand-offs are invisible to ThreadSanitizer";
#endif
    ASSERT_FALSE(Bus().address().isEmpty()) << "no private bus (is dbus-daemon installed?)";
    MainWindowTest::SetUp();
    activations = 0;
    SetNotificationActivatedHandler([] { ++activations; });
  }
  void TearDown() override {
    SetNotificationActivatedHandler(nullptr);
    if (service_) {
      service_->unregisterObject(kPath);
      service_->unregisterService(kService);
      service_.reset();
      QDBusConnection::disconnectFromBus(QStringLiteral("fake-notifications"));
    }
    MainWindowTest::TearDown();
  }

  // Puts the fake service on the private bus.
  void StartService() {
    service_ = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(Bus().address(), QStringLiteral("fake-notifications")));
    ASSERT_TRUE(service_->isConnected());
    ASSERT_TRUE(service_->registerService(kService));
    ASSERT_TRUE(service_->registerObject(kPath, &fake_, QDBusConnection::ExportAllSlots));
  }

  void Activate(uint id, const QString& action) {
    QDBusMessage signal =
        QDBusMessage::createSignal(kPath, kService, QStringLiteral("ActionInvoked"));
    signal << id << action;
    service_->send(signal);
  }

  // Waits until what the service sent the program so far (answers and signals) has reached
  // it and been handled: a call on the program's own connection to the service's name came
  // back, answered by the service (or by the bus when there is none), and the bus passes on
  // what one connection sends another in order.
  static void ProgramHasHeardTheService() {
    const QDBusMessage ping = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    const QDBusMessage answer = QDBusConnection::sessionBus().call(ping, QDBus::Block, 5000);
    ASSERT_NE(answer.errorName(), QStringLiteral("org.freedesktop.DBus.Error.NoReply"));
    ASSERT_TRUE(DispatchPosted());
  }

  FakeNotifications fake_;
  std::unique_ptr<QDBusConnection> service_;
};

TEST_F(NotificationTest, TheServiceGetsTheSummaryBodyAndIcon) {
  StartService();
  NotifyUser(kMainWindow, "有票：Z13 北京→上海 2月1日"_gbk, "硬卧 5　软卧 有"_gbk, "quenlor");
  NotifyUser(kMainWindow, "有票：T109 北京→上海 2月1日"_gbk, "无座 2"_gbk, "quenlor");
  ASSERT_TRUE(QTest::qWaitFor([&] { return fake_.received.size() == 2; }, 5000));
  const struct {
    const char* summary;
    const char* body;
  } expected[] = {{"有票：Z13 北京→上海 2月1日", "硬卧 5　软卧 有"},
                  {"有票：T109 北京→上海 2月1日", "无座 2"}};
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(fake_.received[i].summary, QString::fromUtf8(expected[i].summary));
    EXPECT_EQ(fake_.received[i].body, QString::fromUtf8(expected[i].body));
    EXPECT_EQ(fake_.received[i].icon, QStringLiteral("quenlor"));
    EXPECT_EQ(fake_.received[i].appName, QStringLiteral("Quenlor"));
    EXPECT_TRUE(fake_.received[i].actions.contains(QStringLiteral("default")));
  }
}

TEST_F(NotificationTest, ActivatingTheNotificationCallsTheHandlerOnce) {
  StartService();
  NotifyUser(kMainWindow, "有票：Z13 北京→上海 2月1日"_gbk, "软卧 2"_gbk, "quenlor");
  ASSERT_TRUE(QTest::qWaitFor([&] { return fake_.received.size() == 1; }, 5000));
  ASSERT_NO_FATAL_FAILURE(ProgramHasHeardTheService());  // the notification's number came back
  // Another program's notification, or another action of ours, is not ours to answer.
  Activate(77, QStringLiteral("default"));
  Activate(41, QStringLiteral("dismissed"));
  Activate(41, QStringLiteral("default"));
  EXPECT_TRUE(QTest::qWaitFor([] { return activations > 0; }, 5000));
  ASSERT_NO_FATAL_FAILURE(ProgramHasHeardTheService());
  EXPECT_EQ(activations, 1);
}

TEST_F(NotificationTest, WithoutAServiceNothingFails) {
  // The bus is there, no notification service is: the call returns and the window stays
  // live.
  NotifyUser(kMainWindow, "有票：Z13 北京→上海 2月1日"_gbk, "软卧 2"_gbk, "quenlor");
  ASSERT_NO_FATAL_FAILURE(ProgramHasHeardTheService());
  EXPECT_EQ(activations, 0);
  EXPECT_TRUE(window()->isVisible());
  click(学生按钮);  // the window still answers the user
  EXPECT_EQ(ControlCaption(kMainWindow, 信息标签), "提示：请输入发站名称！"_gbk);
}

}  // namespace

#include "ui_notification_test.moc"
