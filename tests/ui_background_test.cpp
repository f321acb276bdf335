// The program in the background through the real window on an X server, in a D-Bus session
// of its own (tests/accessibility_session.sh) where a fake StatusNotifierWatcher takes the
// status icons: the icon is read, activated and its menu used over the bus, as a desktop's
// panel does; a fake notification service takes the notifications.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "app/background.h"
#include "platform/background.h"
#include "platform/gui_runtime.h"
#include "platform/notification.h"
#include "platform/qt/qstring_text.h"
#include "support/main_window_fixture.h"
#include "support/recording_server.h"
#include "support/runtime_widgets.h"
#include "watch/watch_runner.h"
#include "window/controls.h"

namespace {

// Drives the main window from a test while a fake desktop on the session bus plays the status icon
// watcher and the notification service. FakeDesktop answers the program's messages in its own
// thread and records what was registered or shown; the test thread reads those records under the
// same mutex. BackgroundTest points the ticket and weather hosts at a local recording server, then
// acts as the user through window events and as the panel through D-Bus calls. Those calls go
// through call(), which keeps the program's events running until the reply is there. The fake
// desktop outlives each test, so its counters carry on from one test to the next.
const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");
const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// A panel's StatusNotifierWatcher, and a notification service, on a connection and in a
// thread of their own: the program asks the watcher while it waits.
class FakeDesktop : public QDBusVirtualObject {
 public:
  // Returning true tells QtDBus that the message is dealt with, so each such branch sends its own
  // reply first; false leaves the message unhandled.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const QString member = message.member();
    // Held until the handler returns, replies included: a test that sees a new count or item under
    // this mutex knows that the reply has already been sent.
    std::lock_guard<std::mutex> lock(mutex);
    if (message.path() == kWatcherPath) {
      if (member == QStringLiteral("RegisterStatusNotifierItem")) {
        // Nothing here takes the name out again when the icon goes, so the list is a history and
        // iconService() has to ask the bus whether the last one is alive.
        items.push_back(message.arguments().value(0).toString());
        connection.send(message.createReply());
        return true;
      }
      if (member == QStringLiteral("Get") || member == QStringLiteral("GetAll")) {
        // Get carries the interface and then the property name. GetAll carries the interface
        // alone, so the name is empty there and the value below stays unused.
        const QString name = message.arguments().value(1).toString();
        QVariant value;
        if (name == QStringLiteral("IsStatusNotifierHostRegistered")) value = true;
        if (name == QStringLiteral("ProtocolVersion")) value = 0;
        if (name == QStringLiteral("RegisteredStatusNotifierItems")) value = items;
        if (member == QStringLiteral("GetAll"))
          connection.send(message.createReply(
              QVariantMap{{QStringLiteral("IsStatusNotifierHostRegistered"), true},
                          {QStringLiteral("ProtocolVersion"), 0}}));
        else
          connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
        return true;
      }
    }
    if (message.path() == kNotificationsPath && member == QStringLiteral("Notify")) {
      // Raised before it is sent, so the first notification gets 1. The counter is a uint because
      // the reply has to match the "u" that introspect() declares.
      connection.send(message.createReply(QVariant::fromValue(++notifications)));
      return true;
    }
    return false;
  }

  // A virtual object has no slots or properties for Qt to describe, so this text has to be kept in
  // step with handleMessage(). Every path but the watcher's gets the notification interface.
  QString introspect(const QString& path) const override {
    if (path == kWatcherPath)
      return QStringLiteral(
          "<interface name=\"org.kde.StatusNotifierWatcher\">"
          "<method name=\"RegisterStatusNotifierItem\"><arg name=\"service\" type=\"s\" "
          "direction=\"in\"/></method>"
          "<property name=\"IsStatusNotifierHostRegistered\" type=\"b\" access=\"read\"/>"
          "<property name=\"ProtocolVersion\" type=\"i\" access=\"read\"/>"
          "<property name=\"RegisteredStatusNotifierItems\" type=\"as\" access=\"read\"/>"
          "</interface>");
    return QStringLiteral(
        "<interface name=\"org.freedesktop.Notifications\"><method name=\"Notify\">"
        "<arg type=\"s\" direction=\"in\"/><arg type=\"u\" direction=\"in\"/>"
        "<arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
        "<arg type=\"s\" direction=\"in\"/><arg type=\"as\" direction=\"in\"/>"
        "<arg type=\"a{sv}\" direction=\"in\"/><arg type=\"i\" direction=\"in\"/>"
        "<arg type=\"u\" direction=\"out\"/></method></interface>");
  }

  std::mutex mutex;
  QStringList items;       // the services of the status icons registered, in order
  uint notifications = 0;  // the number of the last notification shown
};

// The fake desktop on the session bus for the whole binary: Qt decides once, at the first
// status icon, whether the desktop takes them over the bus.
struct DesktopOnTheBus {
  // The desktop moves to its thread before the connection can deliver anything to it, and the
  // objects are registered before the service names, so whoever sees a name finds an object behind
  // it.
  DesktopOnTheBus() {
    thread.start();
    desktop.moveToThread(&thread);
    // A named connection is separate from sessionBus(), which the test's own calls use, so the
    // fake desktop is a peer of its own on the bus.
    connection = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("desktop")));
    connection->registerVirtualObject(kWatcherPath, &desktop);
    connection->registerVirtualObject(kNotificationsPath, &desktop);
    connection->registerService(kNotifications);
    // Only the watcher's name decides whether the tests can run; SetUp() checks this flag.
    up = connection->registerService(kWatcherService);
  }
  QThread thread;
  FakeDesktop desktop;
  std::unique_ptr<QDBusConnection> connection;
  bool up = false;
};

// Built at the first call and deliberately not deleted: its thread is still running at exit, and
// destroying a running QThread aborts the process.
DesktopOnTheBus& Desktop() {
  static DesktopOnTheBus* desktop = new DesktopOnTheBus;
  return *desktop;
}

const char kTicketPath[] = "/TrainQuery/iframeLeftTicketByStation.jsp";

class BackgroundTest : public MainWindowTest {
 protected:
  // The handler calls a static function, so answering a request touches no state of the fixture.
  BackgroundTest() : server_([](const RecordedRequest& request) { return answer(request); }) {}

  // Requests for any other path, the weather's among them, get an empty page with status 200. The
  // ticket page holds two rows, T1 with id 1 and K2 with id 2, and query() waits for exactly these
  // two.
  static std::string answer(const RecordedRequest& request) {
    if (request.requestLine.find(kTicketPath) == std::string::npos)
      return RecordingServer::Response(200, "");
    std::string page = "<div title=\"本次信息更新时间为12:00\"></div><script>\n";
    int id = 0;
    for (const char* train : {"T1", "K2"})
      page += "parent.mygrid.addRow(" + std::to_string(++id) + ",1," + train +
              "^x^0,北京^bj,上海^sh,17:00,09:00,16:00,--,--,0,--,--,--,--,--,code,20100517);\n";
    return RecordingServer::Response(200, page + "</script>");
  }

  void SetUp() override {
#if defined(__SANITIZE_THREAD__)
    // QtDBus hands every message to its own thread and back through Qt's locks, which
    // ThreadSanitizer cannot see (Qt is not instrumented).
    GTEST_SKIP() << "QtDBus's thread hand-offs are invisible to ThreadSanitizer";
#endif
    ASSERT_TRUE(Desktop().up) << "the fake watcher is not on the session bus";
    // takeTheIconsAway() gives up the watcher's name on the connection that all tests share, so a
    // test that runs after it has to take the name back.
    if (!Desktop().connection->interface()->isServiceRegistered(kWatcherService)) {
      ASSERT_TRUE(Desktop().connection->registerService(kWatcherService));
    }
    // The hosts are set and the watch board emptied before the base class sets up the window, so
    // the program meets them from its start.
    setenv("QUENLOR_TICKET_HOST", server_.hostPort().c_str(), 1);
    setenv("QUENLOR_WEATHER_HOST", server_.hostPort().c_str(), 1);
    ProgramWatches() = WatchBoard{};
    SetWatchNewsRecorder([](const Text&, const Text&) {});
    MainWindowTest::SetUp();
  }
  // GoogleTest runs this even when SetUp() skipped or failed, so nothing added here may count on a
  // finished SetUp(). The board, the recorder and the answerers are program-wide and would
  // otherwise reach the next test.
  void TearDown() override {
    RemoveStatusIcon();
    MainWindowTest::TearDown();
    ProgramWatches() = WatchBoard{};
    SetWatchNewsRecorder(nullptr);
    SetQuestionAnswerer(nullptr);
    SetChoiceAnswerer(nullptr);
    unsetenv("QUENLOR_TICKET_HOST");
    unsetenv("QUENLOR_WEATHER_HOST");
  }

  // False means that the two rows of answer() did not appear before the wait gave up.
  bool query() {
    SetComboEditText(kMainWindow, 发站组合框, "北京"_gbk);
    SetComboEditText(kMainWindow, 到站组合框, "上海"_gbk);
    click(查询按钮);
    return waitUntil([] { return ListViewRowCount(kMainWindow, 列表框) == 2; });
  }
  void pickFromMenuOnRow(int row, int item) {
    auto* view = widgetAs<QTableView>(列表框);
    QWidget* viewport = view->viewport();
    // visualRect() is in the viewport's coordinates, while the click goes to the native window, so
    // the middle of the cell is mapped to the window first.
    const QPoint at =
        viewport->mapTo(window(), view->visualRect(view->model()->index(row, 1)).center());
    PickFromNextMenu([&] { QTest::mouseClick(window()->windowHandle(), Qt::RightButton, {}, at); },
                     item);
  }
  void watchFirstRow() {
    pickFromMenuOnRow(0, 0);
  }
  // The event goes to the QWindow, where a close request of the window system arrives too, and
  // then whatever the program posted in answer is run.
  void closeAsTheUserDoes() {
    QCloseEvent close;
    QApplication::sendEvent(window()->windowHandle(), &close);
    DispatchPosted();
  }
  bool windowShown() {
    return window() != nullptr && window()->isVisible();
  }
  // A window that is merely hidden is neither shown nor gone: windowShown() and this are both
  // false for it.
  bool windowGone() {
    return window() == nullptr;
  }

  // The service of the icon registered last, while it is still on the bus.
  QString iconService() {
    QString last;
    {
      // Released before call() below, which runs the program's events: should these register an
      // icon, the handler needs this mutex to answer.
      std::lock_guard<std::mutex> lock(Desktop().desktop.mutex);
      if (!Desktop().desktop.items.empty()) last = Desktop().desktop.items.back();
    }
    if (last.isEmpty()) return last;
    const QDBusMessage asked =
        call(QDBusMessage::createMethodCall(
                 QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                 QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"))
             << last);
    return asked.arguments().value(0).toBool() ? last : QString();
  }
  bool iconOnTheDesktop() {
    DispatchPosted();
    return !iconService().isEmpty();
  }
  // Counts every registration since the process started, with icons already gone and those of
  // earlier tests, so compare it with an earlier count.
  int iconsRegistered() {
    std::lock_guard<std::mutex> lock(Desktop().desktop.mutex);
    return static_cast<int>(Desktop().desktop.items.size());
  }

  // A call on the test's own connection, answered while the program's events run.
  QDBusMessage call(const QDBusMessage& message) {
    // The icon lives in this very thread, so a blocking call would wait for an answer that only
    // this thread can give.
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(message, 5000);
    waitUntil([&] { return pending.isFinished(); });
    return pending.reply();
  }
  // The value comes back wrapped in a QDBusVariant, which callers unwrap. All four parameters are
  // strings, so a swapped pair still compiles: the interface comes before the path.
  QDBusMessage property(const QString& service, const QString& interface, const QString& path,
                        const QString& name) {
    return call(QDBusMessage::createMethodCall(service, path, kProperties, QStringLiteral("Get"))
                << interface << name);
  }

  Text iconTip() {
    const QDBusMessage got =
        property(iconService(), kItemInterface, QStringLiteral("/StatusNotifierItem"),
                 QStringLiteral("ToolTip"));
    // (icon name, icon pictures, title, text)
    const QDBusArgument tip =
        got.arguments().value(0).value<QDBusVariant>().variant().value<QDBusArgument>();
    QString iconName, title, text;
    tip.beginStructure();
    tip >> iconName;
    tip.beginArray();
    // The pictures are read only to get past them to the title.
    while (!tip.atEnd()) {
      int width = 0, height = 0;
      QByteArray bytes;
      tip.beginStructure();
      tip >> width >> height >> bytes;
      tip.endStructure();
    }
    tip.endArray();
    tip >> title >> text;
    tip.endStructure();
    return GbkFromQString(title);
  }

  // The menu's items, (id, label), as its layout on the bus gives them.
  std::vector<std::pair<int, QString>> menuItems() {
    // Finds the menu's path through the icon's Menu property and leaves it in menuPath_ for
    // pickFromIconMenu().
    const QString service = iconService();
    const QDBusMessage path = property(
        service, kItemInterface, QStringLiteral("/StatusNotifierItem"), QStringLiteral("Menu"));
    menuPath_ =
        path.arguments().value(0).value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
    // Parent 0 is the root, depth -1 asks for all levels, and the empty list asks for all
    // properties. The reply is a revision and then the layout, hence argument 1 below.
    const QDBusMessage layout = call(
        QDBusMessage::createMethodCall(service, menuPath_, QStringLiteral("com.canonical.dbusmenu"),
                                       QStringLiteral("GetLayout"))
        << 0 << -1 << QStringList());
    std::vector<std::pair<int, QString>> items;
    const QDBusArgument root = layout.arguments().value(1).value<QDBusArgument>();
    int id = 0;
    QVariantMap properties;
    root.beginStructure();
    root >> id >> properties;
    root.beginArray();
    // Each child is a variant around a structure of its own. Its id and properties are read and
    // its own children left alone, so entries of submenus are not listed.
    while (!root.atEnd()) {
      QDBusVariant child;
      root >> child;
      const QDBusArgument item = child.variant().value<QDBusArgument>();
      int itemId = 0;
      QVariantMap itemProperties;
      item.beginStructure();
      item >> itemId >> itemProperties;
      item.endStructure();
      // The menu protocol leaves out properties that have their default value, so a missing
      // "visible" means visible. An item without a label, such as a separator, stays in the list
      // with an empty caption and takes up an index.
      if (itemProperties.value(QStringLiteral("visible"), true).toBool())
        items.emplace_back(itemId, itemProperties.value(QStringLiteral("label")).toString());
    }
    root.endArray();
    root.endStructure();
    return items;
  }
  std::vector<Text> iconMenu() {
    std::vector<Text> captions;
    for (const auto& [id, label] : menuItems()) captions.push_back(GbkFromQString(label));
    return captions;
  }
  // The index counts visible items, but the event needs the item's id: with visible ids 1, 2 and
  // 4, index 2 sends 4. A negative index turns into a huge size_t and fails the assertion, which
  // leaves only this helper, not the test.
  void pickFromIconMenu(int index) {
    const auto items = menuItems();
    ASSERT_LT(static_cast<std::size_t>(index), items.size());
    const QString service = iconService();
    call(QDBusMessage::createMethodCall(
             service, menuPath_, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"))
         << items[static_cast<std::size_t>(index)].first << QStringLiteral("clicked")
         << QVariant::fromValue(QDBusVariant(0)) << uint(0));
    DispatchPosted();
  }
  void activateIcon() {
    call(QDBusMessage::createMethodCall(iconService(), QStringLiteral("/StatusNotifierItem"),
                                        kItemInterface, QStringLiteral("Activate"))
         << 0 << 0);
    DispatchPosted();
  }
  void activateNotification() {
    const auto told = [] {
      std::lock_guard<std::mutex> lock(Desktop().desktop.mutex);
      return Desktop().desktop.notifications;
    };
    // The counter runs on across tests, so only a rise above this value shows that the new
    // notification arrived.
    const uint before = told();
    NotifyUser(kMainWindow, "有票"_gbk, "T1"_gbk, "quenlor"_gbk);
    // Told: the service answered with the notification's number, and the program has it.
    ASSERT_TRUE(waitUntil([&] { return told() > before; }));
    // The reply to Notify has been sent by now but perhaps not read. This round trip to the same
    // service runs the program's events while that reply comes in.
    call(QDBusMessage::createMethodCall(kNotifications, kNotificationsPath,
                                        QStringLiteral("org.freedesktop.DBus.Peer"),
                                        QStringLiteral("Ping")));
    DispatchPosted();
    QDBusMessage signal = QDBusMessage::createSignal(kNotificationsPath, kNotifications,
                                                     QStringLiteral("ActionInvoked"));
    // The signal names the notification by its number, and "default" is the action of a click on
    // the notification itself. It leaves on the connection that owns the service name, as a real
    // service's would.
    signal << told() << QStringLiteral("default");
    Desktop().connection->send(signal);
    waitUntil([&] { return windowShown(); });
  }
  void takeTheIconsAway() {
    Desktop().connection->unregisterService(kWatcherService);
  }

  // Returns the exit code of a second start of the program, or -1 when it did not start, did not
  // end in time or crashed.
  int startAgain() {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Keeps the second process away from server_, whose address it would otherwise inherit from
    // SetUp().
    environment.insert(QStringLiteral("QUENLOR_TICKET_HOST"), QStringLiteral("127.0.0.1:9"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QUENLOR_PROGRAM_PATH), {});
    if (!program.waitForStarted(10000)) return -1;
    // The running one hears the later start on its event loop, which runs meanwhile.
    waitUntil([&] { return program.state() == QProcess::NotRunning; }, std::chrono::seconds(20));
    if (program.state() != QProcess::NotRunning) {
      // Killed and waited for, so that no process is left running when the QProcess is destroyed.
      program.kill();
      program.waitForFinished(5000);
      return -1;
    }
    return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
  }

  RecordingServer server_;
  QString menuPath_;
};

using BackgroundCases = BackgroundTest;

// The box over the window, with its title, the question and the three captions, 取消 the
// default, answered as the user does.
TEST_F(BackgroundTest, TheChoiceBoxTakesTheUsersAnswer) {
  enum class Answer { kEnter, kEscape, kClickFirst, kClickSecond };
  const struct {
    const char* name;
    Answer answer;
    // AskUserChoice() returns 1 or 2 for the first or second caption, and 0 for 取消, Escape
    // included.
    int expected;
  } cases[] = {
      {"Enter takes the default 取消", Answer::kEnter, 0},
      {"Escape cancels", Answer::kEscape, 0},
      {"a click on the first", Answer::kClickFirst, 1},
      {"a click on the second", Answer::kClickSecond, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QString title, text, byDefault;
    QStringList captions;
    bool shown = false;
    // Set up beforehand because AskUserChoice() returns only after an answer: the timer fires
    // inside the box's own event loop, notes what is shown and then answers.
    QTimer::singleShot(50, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // With no box, shown stays false and the assertion after the call reports it.
      if (box == nullptr) return;
      shown = true;
      title = box->windowTitle();
      text = box->text();
      for (QAbstractButton* button : box->buttons()) captions.push_back(button->text());
      if (box->defaultButton() != nullptr) byDefault = box->defaultButton()->text();
      const auto click = [&](const QString& caption) {
        for (QAbstractButton* button : box->buttons())
          if (button->text() == caption) QTest::mouseClick(button, Qt::LeftButton);
      };
      switch (c.answer) {
        case Answer::kEnter:
          // The key goes to the box and not to a button, so it is the box's default button that
          // has to take it.
          QTest::keyClick(box, Qt::Key_Return);
          break;
        case Answer::kEscape:
          QTest::keyClick(box, Qt::Key_Escape);
          break;
        case Answer::kClickFirst:
          click(QStringLiteral("后台继续提醒"));
          break;
        case Answer::kClickSecond:
          click(QStringLiteral("退出"));
          break;
      }
    });
    const int answer = AskUserChoice(kMainWindow, BackgroundQuestion(2), "后台继续提醒"_gbk,
                                     "退出"_gbk, "取消"_gbk);
    ASSERT_TRUE(shown) << "no box was shown";
    EXPECT_EQ(answer, c.expected);
    EXPECT_EQ(title, window()->windowTitle());
    EXPECT_EQ(text, QStringFromGbk(BackgroundQuestion(2)));
    // The order of the buttons depends on the platform's style, so both sides are compared in code
    // point order: 取 (U+53D6), 后 (U+540E), 退 (U+9000).
    captions.sort();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("取消"), QStringLiteral("后台继续提醒"),
                                     QStringLiteral("退出")}));
    EXPECT_EQ(byDefault, QStringLiteral("取消"));
  }
}

}  // namespace

#include "support/background_cases.h"
