// Start, run and stop of the Qt runtime: the application object, the message loop, the
// exit routine, the fatal-error box and the busy pointer.
#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/common/runtime_core.h"
#include "platform/gui_runtime.h"
#include "platform/qt/accessibility.h"
#include "platform/qt/qstring_text.h"
#include "platform/qt/runtime_state.h"
#include "platform/qt/theme.h"

namespace {

// The engine's messages held back: its report at start and what its pages write to their
// console (its own categories), its note that the sandbox is off (an info message of the
// default category, which nothing else of the program uses), and what its own logging
// writes below a fatal error. Rules and flags from the environment (QT_LOGGING_RULES,
// QTWEBENGINE_CHROMIUM_FLAGS) still come after these.
void HoldBackBrowserMessages() {
  QLoggingCategory::setFilterRules(
      QStringLiteral("qt.webengine*=false\njs=false\ndefault.info=false"));
  QByteArray flags = "--log-level=3";
  const QByteArray given = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  if (!given.isEmpty()) flags += " " + given;
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

// The program's icon for its windows (the window manager's _NET_WM_ICON): the icon theme's
// "quenlor", as installed under a prefix on the data path; else the PNGs beside the
// program, installed under its prefix's share/icons or drawn in the build tree's icons.
QIcon ProgramIcon() {
  QIcon icon = QIcon::fromTheme(QStringLiteral("quenlor"));
  if (!icon.isNull()) return icon;
  const QString folder = QCoreApplication::applicationDirPath();
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    const QString name = QStringLiteral("%1x%1").arg(size);
    for (const QString& file :
         {folder + QStringLiteral("/../share/icons/hicolor/") + name +
              QStringLiteral("/apps/quenlor.png"),
          folder + QStringLiteral("/icons/") + name + QStringLiteral("/quenlor.png")}) {
      if (QFileInfo::exists(file)) {
        icon.addFile(file, QSize(size, size));
        break;
      }
    }
  }
  return icon;
}

// The browser engine speaks Chinese: its own texts, and the language its pages are given.
// Flags from the environment still come after this one.
void SpeakChineseInBrowser() {
  QByteArray flags = "--lang=zh-CN";
  const QByteArray given = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  if (!given.isEmpty()) flags += " " + given;
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

// The toolkit's own words (the browser's menus, the edit boxes' menus) in Chinese, where
// the system has their translations; without them they stay English.
void InstallChineseTranslations(QApplication* application) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  for (const char* name : {"qtbase_zh_CN", "qtwebengine_zh_CN"}) {
    auto* translator = new QTranslator(application);
    if (translator->load(QString::fromLatin1(name), folder)) {
      QCoreApplication::installTranslator(translator);
    } else {
      delete translator;
    }
  }
}

}  // namespace

void RuntimeInit(int& argc, char** argv, const RuntimeOptions& options) {
  RuntimeState& state = State();
  if (state.application != nullptr) return;
  if (!options.browserSandbox) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  SpeakChineseInBrowser();
  if (!options.browserMessages) HoldBackBrowserMessages();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  state.application = new QApplication(argc, argv);
  InstallChineseTranslations(state.application);
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setStyle(CreateRuntimeStyle());
  QApplication::setFont(DefaultGuiFont());
  QApplication::setWindowIcon(ProgramIcon());
  QGuiApplication::setDesktopFileName(QStringLiteral("quenlor"));
  InstallAccessibleInterfaces();
  Core().exitRoutineRun = false;
}

void RuntimeRunMessageLoop() {
  RuntimeState& state = State();
  if (state.application == nullptr || !BeforeMessageLoop()) return;
  QEventLoop loop;
  QEventLoop* outer = state.loop;
  state.loop = &loop;
  loop.exec();
  state.loop = outer;
  AfterMessageLoop();
}

void RuntimeShutdown() {
  RuntimeState& state = State();
  RunExitRoutineOnce();
  if (state.application == nullptr) return;
  CloseEveryWindow();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  delete state.application;
  state.application = nullptr;
}

void RuntimeProcessPendingEvents() {
  if (State().application == nullptr) return;
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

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

void PeerShowBusyPointer(bool busy) {
  if (State().application == nullptr) return;
  if (busy) {
    QApplication::setOverrideCursor(Qt::BusyCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}
