#include "platform/qt/browser.h"

#include <QByteArray>
#include <QDesktopServices>
#include <QLayout>
#include <QUrl>
#include <QWebEngineView>
#include <utility>

#include "platform/qt/runtime_state.h"

namespace {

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

void BrowserNavigate(WindowId window, UnitId browser, const Text& address) {
  ControlRecord* record = FindControl(window, browser);
  if (record == nullptr || record->kind != ControlKind::WebBrowser) return;
  record->browserAddress = address;
  if (State().navigationRecorder) {
    State().navigationRecorder(address);
    return;
  }
  if (record->widget.isNull()) return;
  const QByteArray encoded(address.data(), static_cast<qsizetype>(address.size()));
  const QUrl url = QUrl::fromEncoded(encoded, QUrl::TolerantMode);
  // Until the web view exists (it starts after the window's first paint) the address
  // waits; the view loads it as soon as it is made.
  auto* view = record->widget->findChild<QWebEngineView*>();
  if (view == nullptr) {
    record->pendingLoad = url;
    return;
  }
  view->setUrl(url);
}

Text BrowserAddress(WindowId window, UnitId browser) {
  const ControlRecord* record = FindControl(window, browser);
  return record == nullptr ? Text() : record->browserAddress;
}

void OpenHyperlink(WindowId window, UnitId hyperlink) {
  const ControlRecord* record = FindControl(window, hyperlink);
  if (record == nullptr) return;
  const Text address = record->linkTarget.empty() ? record->caption : record->linkTarget;
  if (address.empty()) return;
  if (State().openAddressRecorder) {
    State().openAddressRecorder(address);
    return;
  }
  const QByteArray encoded(address.data(), static_cast<qsizetype>(address.size()));
  QDesktopServices::openUrl(QUrl::fromEncoded(encoded, QUrl::TolerantMode));
}

void SetBrowserNavigationRecorder(std::function<void(const Text& address)> recorder) {
  State().navigationRecorder = std::move(recorder);
}

void SetOpenAddressRecorder(std::function<void(const Text& address)> recorder) {
  State().openAddressRecorder = std::move(recorder);
}
