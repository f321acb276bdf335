#include "platform/qt/browser.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QLayout>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <optional>
#include <utility>

#include "platform/common/browser_failure.h"
#include "platform/qt/qstring_text.h"
#include "platform/qt/runtime_state.h"

namespace {

// The language of the engine's own requests, as the program's own requests give it.
constexpr char kAcceptLanguage[] = "zh-cn";

// A page of the weather pane that cannot lock the window: every dialog a page may open
// (alert, confirm, prompt, the question before leaving, a file picker) and every new window
// it asks for is refused at once, without a word; its scripts otherwise run.
class PaneBoundPage : public QWebEnginePage {
 public:
  PaneBoundPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, Feature feature) {
              setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::loadingChanged, this, &PaneBoundPage::OnLoadingChanged);
  }

 protected:
  void javaScriptAlert(const QUrl&, const QString&) override {}
  // The engine asks its question before leaving a page through this call too: that one is
  // answered yes, so that a page cannot keep the pane from the next weather page.
  bool javaScriptConfirm(const QUrl&, const QString& message) override {
    return message == QCoreApplication::translate(
                          "QWebEnginePage",
                          "Are you sure you want to leave this page? Changes that you made "
                          "may not be saved.");
  }
  bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override {
    return false;
  }
  QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
  QStringList chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) override {
    return {};
  }

 private:
  // A page that could not be loaded gives way to the program's own page, which names
  // why and the host; a load that a newer one ended is no failure.
  void OnLoadingChanged(const QWebEngineLoadingInfo& info) {
    if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus) return;
    const std::optional<BrowserFailure> failure = FailureOf(info);
    if (!failure) return;
    const int status =
        info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain ? info.errorCode() : 0;
    QString host = info.url().host();
    if (info.url().port() != -1) host += QLatin1Char(':') + QString::number(info.url().port());
    const QString page = QStringFromGbk(BrowserFailurePage(*failure, status, GbkFromQString(host)));
    // Not inside the engine's own report of the load.
    QPointer<PaneBoundPage> self(this);
    QTimer::singleShot(0, this, [self, page] {
      if (!self.isNull()) self->setHtml(page);
    });
  }

  // The engine's error codes are the network stack's: -3 a load ended by a newer one,
  // -7 and -118 time-outs, -102 to -109 and -137 a host not reached.
  static std::optional<BrowserFailure> FailureOf(const QWebEngineLoadingInfo& info) {
    const int code = info.errorCode();
    switch (info.errorDomain()) {
      case QWebEngineLoadingInfo::NoErrorDomain:
        return std::nullopt;
      case QWebEngineLoadingInfo::HttpStatusCodeDomain:
        return BrowserFailure::kErrorStatus;
      case QWebEngineLoadingInfo::DnsErrorDomain:
        return BrowserFailure::kUnreached;
      default:
        break;
    }
    if (code == -3) return std::nullopt;
    if (code == -7 || code == -118) return BrowserFailure::kTimedOut;
    if ((code <= -102 && code >= -109) || code == -137) return BrowserFailure::kUnreached;
    return BrowserFailure::kUnreadable;
  }
};

// The profile of every browser control, set up once: Chinese for the sites, no error pages
// of the engine's own, no windows a script opens, and no downloads.
QWebEngineProfile* PaneProfile() {
  QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
  static bool prepared = false;
  if (prepared) return profile;
  prepared = true;
  profile->setHttpAcceptLanguage(QString::fromLatin1(kAcceptLanguage));
  QWebEngineSettings* settings = profile->settings();
  settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
  settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  QObject::connect(profile, &QWebEngineProfile::downloadRequested,
                   [](QWebEngineDownloadRequest* download) { download->cancel(); });
  return profile;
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
      watched->removeEventFilter(this);
      const WindowId window = window_;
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
      view->setPage(new PaneBoundPage(PaneProfile(), view));
      control.widget->layout()->addWidget(view);
      control.widget->setFocusProxy(view);
      view->show();
      if (!control.pendingLoad.isEmpty()) view->setUrl(control.pendingLoad);
      control.pendingLoad = QUrl();
    }
  }

  WindowId window_;
};

}  // namespace

void StartBrowsersAfterFirstPaint(WindowId window, QWidget* windowWidget) {
  new WebViewStarter(window, windowWidget);
}

void PeerNavigate(CoreControl& browser, const Text& address) {
  ControlRecord& record = RecordOf(browser);
  if (record.widget.isNull()) return;
  const QByteArray encoded(address.data(), static_cast<qsizetype>(address.size()));
  const QUrl url = QUrl::fromEncoded(encoded, QUrl::TolerantMode);
  // Until the web view exists (it starts after the window's first paint) the address
  // waits; the view loads it as soon as it is made.
  auto* view = record.widget->findChild<QWebEngineView*>();
  if (view == nullptr) {
    record.pendingLoad = url;
    return;
  }
  view->setUrl(url);
}

void PeerOpenAddress(const Text& address) {
  const QByteArray encoded(address.data(), static_cast<qsizetype>(address.size()));
  QDesktopServices::openUrl(QUrl::fromEncoded(encoded, QUrl::TolerantMode));
}
