// Running on in the background with Qt: the three-answer question as a QMessageBox, the
// status icon as a QSystemTrayIcon (which speaks StatusNotifierItem on the session bus where
// a watcher answers there), and the one running instance claimed by a lock file in the
// user's runtime folder, beside a local socket on which a later start asks it to come
// forward.
#include "platform/background.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include "platform/qt/qstring_text.h"
#include "platform/qt/runtime_state.h"

namespace {

std::function<int(const Text&)>& ChoiceAnswerer() {
  static std::function<int(const Text&)> answerer;
  return answerer;
}

QWidget* WidgetOf(WindowId window) {
  WindowRecord* record = FindWindow(window);
  return record == nullptr ? nullptr : record->window.data();
}

// ---- The status icon ----

struct StatusIconState {
  QPointer<QSystemTrayIcon> icon;
  QPointer<QMenu> menu;
  WindowId window = 0;
  StatusIconMenu items;
};

StatusIconState& Status() {
  static StatusIconState state;
  return state;
}

void ActivateFromIcon() {
  BringWindowForward(Status().window);
  if (Status().items.activated != nullptr) Status().items.activated();
}

// The program's icon; where none is installed (the build tree of the tests), a plain
// square, since a status icon without a picture is not shown at all.
QIcon StatusPicture() {
  QIcon icon = QApplication::windowIcon();
  if (!icon.isNull() && !icon.availableSizes().isEmpty()) return icon;
  QPixmap square(22, 22);
  square.fill(QColor(0x1f, 0x6f, 0xb5));
  return QIcon(square);
}

// ---- The one running instance ----

struct InstanceState {
  int lock = -1;    // the lock file, held while this instance runs
  int listen = -1;  // the socket that later starts connect to
  QPointer<QSocketNotifier> notifier;
  WindowId window = 0;
  void (*handler)() = nullptr;
};

InstanceState& Instance() {
  static InstanceState state;
  return state;
}

// The user's runtime folder: XDG_RUNTIME_DIR, else a folder of the user's own under /tmp.
std::string RuntimeFolder() {
  const char* given = std::getenv("XDG_RUNTIME_DIR");
  if (given != nullptr && *given != '\0') return given;
  std::string folder = "/tmp/quenlor-" + std::to_string(getuid());
  mkdir(folder.c_str(), 0700);
  struct stat info {};
  // Someone else's folder of that name is not used.
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
    return std::string();
  return folder;
}

bool SocketAddress(const std::string& path, sockaddr_un& address) {
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Asks the running instance to come forward; false when it could not be reached.
bool AskRunningInstance(const std::string& path) {
  sockaddr_un address;
  if (!SocketAddress(path, address)) return false;
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return false;
  bool told = false;
  if (connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    static const char kShow[] = "show\n";
    told = write(socket, kShow, sizeof kShow - 1) == static_cast<ssize_t>(sizeof kShow - 1);
  }
  close(socket);
  return told;
}

int ListenOn(const std::string& path) {
  sockaddr_un address;
  if (!SocketAddress(path, address)) return -1;
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (socket < 0) return -1;
  // The lock is held: a socket left there belongs to an instance that has ended.
  unlink(path.c_str());
  if (bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(socket, 4) != 0) {
    close(socket);
    return -1;
  }
  return socket;
}

void OnLaterStart() {
  InstanceState& instance = Instance();
  // Whatever the later start wrote, its connecting is the request.
  for (;;) {
    const int client = accept4(instance.listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) break;
    close(client);
    BringWindowForward(instance.window);
    if (instance.handler != nullptr) instance.handler();
  }
}

}  // namespace

int AskUserChoice(WindowId window, const Text& question, const Text& first, const Text& second,
                  const Text& cancel) {
  if (ChoiceAnswerer()) return ChoiceAnswerer()(question);
  QWidget* parent = WidgetOf(window);
  // Made on the heap and watched: the window, its parent, may be gone when the box returns.
  QPointer<QMessageBox> box =
      new QMessageBox(QMessageBox::Question, parent == nullptr ? QString() : parent->windowTitle(),
                      QStringFromGbk(question), QMessageBox::NoButton, parent);
  box->setWindowModality(Qt::WindowModal);
  QPushButton* one = box->addButton(QStringFromGbk(first), QMessageBox::AcceptRole);
  QPushButton* two = box->addButton(QStringFromGbk(second), QMessageBox::DestructiveRole);
  QPushButton* none = box->addButton(QStringFromGbk(cancel), QMessageBox::RejectRole);
  box->setDefaultButton(none);
  box->setEscapeButton(none);
  box->exec();
  if (box.isNull()) return 0;
  const QAbstractButton* clicked = box->clickedButton();
  box->deleteLater();
  return clicked == one ? 1 : clicked == two ? 2 : 0;
}

void SetChoiceAnswerer(std::function<int(const Text& question)> answerer) {
  ChoiceAnswerer() = std::move(answerer);
}

bool StatusIconAvailable() {
  return QSystemTrayIcon::isSystemTrayAvailable();
}

void ShowStatusIcon(WindowId window, const Text& tip, const StatusIconMenu& menu) {
  StatusIconState& status = Status();
  status.window = window;
  status.items = menu;
  if (status.icon.isNull()) {
    status.icon = new QSystemTrayIcon(StatusPicture(), qApp);
    status.menu = new QMenu;
    QObject::connect(
        status.icon.data(), &QSystemTrayIcon::activated,
        [](QSystemTrayIcon::ActivationReason reason) {
          if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            ActivateFromIcon();
        });
    status.icon->setContextMenu(status.menu);
  }
  status.menu->clear();
  QObject::connect(status.menu->addAction(QStringFromGbk(menu.showCaption)), &QAction::triggered,
                   [] { ActivateFromIcon(); });
  QObject::connect(status.menu->addAction(QStringFromGbk(menu.cancelCaption)), &QAction::triggered,
                   [] {
                     if (Status().items.cancelAll != nullptr) Status().items.cancelAll();
                   });
  QObject::connect(status.menu->addAction(QStringFromGbk(menu.quitCaption)), &QAction::triggered,
                   [] {
                     if (Status().items.quit != nullptr) Status().items.quit();
                   });
  status.icon->setToolTip(QStringFromGbk(tip));
  status.icon->show();
}

void RemoveStatusIcon() {
  StatusIconState& status = Status();
  if (status.icon.isNull()) return;
  // Later: this may run inside one of the menu's own actions.
  status.icon->hide();
  status.icon->deleteLater();
  if (!status.menu.isNull()) status.menu->deleteLater();
  status.icon.clear();
  status.menu.clear();
}

bool StatusIconShown() {
  return !Status().icon.isNull() && Status().icon->isVisible();
}

void HideWindowInBackground(WindowId window) {
  if (QWidget* widget = WidgetOf(window)) widget->hide();
}

void BringWindowForward(WindowId window) {
  WindowRecord* record = FindWindow(window);
  if (record == nullptr || record->window.isNull()) return;
  QWidget* widget = record->window;
  if (widget->isMinimized())
    widget->showNormal();
  else
    widget->show();
  widget->raise();
  widget->activateWindow();
}

bool WindowShown(WindowId window) {
  WindowRecord* record = FindWindow(window);
  return record != nullptr && !record->window.isNull() && record->window->isVisible();
}

void EndWindow(WindowId window) {
  CloseWindowByProgram(window);
}

bool ClaimSingleInstance() {
  const std::string folder = RuntimeFolder();
  // Nowhere to keep the claim: this instance runs, as it would have without one.
  if (folder.empty()) return true;
  const std::string lockPath = folder + "/quenlor.lock";
  const std::string socketPath = folder + "/quenlor.socket";
  const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0) return true;
  if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
    close(lock);
    // The running one may be starting still, its socket not yet there: asked again for a
    // while. One that never answers is not doubled all the same.
    for (int attempt = 0; attempt < 50; ++attempt) {
      if (AskRunningInstance(socketPath)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  Instance().lock = lock;
  Instance().listen = ListenOn(socketPath);
  return true;
}

void ListenForLaterStarts(WindowId window, void (*handler)()) {
  InstanceState& instance = Instance();
  instance.window = window;
  instance.handler = handler;
  if (instance.listen < 0 || !instance.notifier.isNull()) return;
  instance.notifier = new QSocketNotifier(instance.listen, QSocketNotifier::Read, qApp);
  QObject::connect(instance.notifier.data(), &QSocketNotifier::activated, [] { OnLaterStart(); });
}
