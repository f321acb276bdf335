// The weather pane with the real browser engine, against loopback pages: the engine speaks
// Chinese to the sites, a page that cannot be loaded gives way to the program's own page,
// and no page can lock the window with dialogs, windows, downloads or requests.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWindow>
#include <string>
#include <vector>

#include "platform/gui_runtime.h"
#include "platform/qt/qstring_text.h"
#include "support/main_window_fixture.h"
#include "support/recording_server.h"
#include "window/controls.h"

namespace {

constexpr char kTicketPath[] = "/TrainQuery/iframeLeftTicketByStation.jsp";

// What a hostile page does. Each ends by setting its title, which shows that its scripts
// ran on past what was refused. The question before leaving comes last: the page after it
// must still load.
struct HostilePage {
  const char* name;
  const char* body;
  std::vector<std::string> extraHeaders;
};

const HostilePage kHostilePages[] = {
    {"Alerts", "<script>for(i=0;i<1000;i++)alert(1);document.title='ran'</script>", {}},
    {"Confirms",
     "<script>var n=0;for(i=0;i<1000;i++)if(confirm('?'))n++;document.title=n?'yes':'ran'"
     "</script>",
     {}},
    {"Prompts",
     "<script>var n=0;for(i=0;i<1000;i++)if(prompt('?','x')!==null)n++;"
     "document.title=n?'answered':'ran'</script>",
     {}},
    {"NewWindows",
     "<script>var n=0;for(i=0;i<100;i++)if(window.open('/x','_blank'))n++;"
     "document.title=n?'opened':'ran'</script>",
     {}},
    {"Permissions",
     "<script>navigator.geolocation.getCurrentPosition(function(){},function(){});"
     "Notification.requestPermission();document.title='ran'</script>",
     {}},
    // The test's click lands on the field, which covers the page.
    {"FilePicker",
     "<input type=file style='position:fixed;left:0;top:0;width:100%;height:100%'>"
     "<script>document.title='ran'</script>",
     {}},
    {"LeavingQuestion",
     "<script>onbeforeunload=function(e){e.preventDefault();e.returnValue='stay';return 'stay'};"
     "document.title='ran'</script>",
     {}},
};

class WeatherPaneTest : public MainWindowTest {
 protected:
  WeatherPaneTest() : server_([this](const RecordedRequest& request) { return Answer(request); }) {}

  void SetUp() override {
    setenv("QUENLOR_TICKET_HOST", server_.hostPort().c_str(), 1);
    setenv("QUENLOR_WEATHER_HOST", server_.hostPort().c_str(), 1);
    MainWindowTest::SetUp();
    // The pane loads its pages for real.
    SetBrowserNavigationRecorder(nullptr);
    ASSERT_TRUE(waitUntil([this] { return view() != nullptr; }, std::chrono::seconds(20)))
        << "the pane has no web view";
  }

  std::string Answer(const RecordedRequest& request) {
    const std::string& line = request.requestLine;
    if (line.find(kTicketPath) != std::string::npos) {
      return RecordingServer::Response(200, "<script>parent.mygrid.addRow(1);</script>");
    }
    if (line.find("/missing") != std::string::npos) return RecordingServer::Response(404, "");
    if (line.find("/download") != std::string::npos) {
      return RecordingServer::Response(
          200, "bytes", {"Content-Disposition: attachment; filename=\"weather.bin\""});
    }
    for (const HostilePage& page : kHostilePages) {
      if (line.find(std::string("/hostile/") + page.name + " ") != std::string::npos) {
        return RecordingServer::Response(200, page.body, page.extraHeaders);
      }
    }
    return RecordingServer::Response(200, "<title>plain</title><p>plain</p>");
  }

  QWebEngineView* view() const {
    QWidget* pane = widget(浏览器);
    return pane == nullptr ? nullptr : pane->findChild<QWebEngineView*>();
  }

  void navigate(const std::string& address) { BrowserNavigate(kMainWindow, 浏览器, address); }

  // The text of the pane's page once it has settled on `expected`, else its last text.
  QString pageTextAfter(const QString& expected) {
    QString text;
    waitUntil(
        [&] {
          bool done = false;
          view()->page()->toPlainText([&](const QString& shown) {
            text = shown.trimmed();
            done = true;
          });
          waitUntil([&] { return done; }, std::chrono::seconds(2));
          return text == expected;
        },
        std::chrono::seconds(15));
    return text;
  }

  QString titleAfter(const QString& expected) {
    waitUntil([&] { return view()->title() == expected; }, std::chrono::seconds(15));
    return view()->title();
  }

  int ticketRequests() const {
    int found = 0;
    for (const RecordedRequest& request : server_.requests()) {
      if (request.requestLine.find(kTicketPath) != std::string::npos) ++found;
    }
    return found;
  }

  std::string address(const std::string& path) const {
    return "http://" + server_.hostPort() + path;
  }

  RecordingServer server_;
};

// The engine names Chinese as the sites' language, in the header the program's own
// requests send, and its pages see Chinese as the user's language.
TEST_F(WeatherPaneTest, TheEngineAsksTheSitesInChinese) {
  navigate(address("/plain"));
  ASSERT_EQ(titleAfter("plain"), "plain");
  std::vector<RecordedRequest> requests = server_.requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().Header("Accept-Language"), "zh-cn");

  QString language;
  view()->page()->runJavaScript(QStringLiteral("navigator.language"),
                                [&](const QVariant& value) { language = value.toString(); });
  ASSERT_TRUE(waitUntil([&] { return !language.isEmpty(); }));
  EXPECT_EQ(language.toLower(), "zh-cn");
}

// The engine's own menu of a page (its back and reload items) is in Chinese.
TEST_F(WeatherPaneTest, TheEnginesOwnWordsAreChinese) {
  navigate(address("/plain"));
  ASSERT_EQ(titleAfter("plain"), "plain");
  EXPECT_EQ(view()->pageAction(QWebEnginePage::Back)->text(), QStringLiteral("后退"));
  EXPECT_EQ(view()->pageAction(QWebEnginePage::Reload)->text(), QStringLiteral("重新加载"));
}

// A page that cannot be loaded shows the program's own line with the reason and the host,
// never the engine's page; the next page loads as usual.
TEST_F(WeatherPaneTest, APageThatCannotBeLoadedShowsTheProgramsOwnPage) {
  const int refused = UnusedLoopbackPort();
  const std::string refusedHost = "127.0.0.1:" + std::to_string(refused);
  // Reads the request and closes without an answer.
  ScriptedServer silent([](int socket, const ScriptedServer&) {
    RecordedRequest request;
    ReadHttpRequest(socket, request);
  });
  struct Case {
    const char* name;
    std::string address;
    std::string host;
    const char* words;
  };
  const Case cases[] = {
      {"RefusedPort", "http://" + refusedHost + "/m/pn12/weather.htm", refusedHost,
       "无法连接天气服务"},
      {"MissingPage", address("/missing"), server_.hostPort(), "天气服务回答了错误404"},
      {"NoAnswer", "http://" + silent.hostPort() + "/weather/get.asp?city=x", silent.hostPort(),
       "天气服务的回答无法识别"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    navigate(c.address);
    const QString expected = QStringLiteral("天气页面无法打开：") + QString::fromUtf8(c.words) +
                             QStringLiteral("（") + QString::fromStdString(c.host) +
                             QStringLiteral("）");
    EXPECT_EQ(pageTextAfter(expected).toStdString(), expected.toStdString());
    EXPECT_EQ(view()->title().toStdString(), expected.toStdString());
    // The address the program sent the pane to is still the one it reads back.
    EXPECT_EQ(BrowserAddress(kMainWindow, 浏览器), c.address);
    navigate(address("/plain"));
    EXPECT_EQ(titleAfter("plain"), "plain");
  }
}

// A page that asks for dialogs, windows, a download or permissions, even a thousand times,
// gets none of them: no box opens over the window, the page's scripts run on, a button
// still sends its request and the window still closes.
TEST_F(WeatherPaneTest, NoPageLocksTheWindow) {
  // A box that opens all the same is noted and closed, so that the test goes on to fail
  // rather than wait behind it.
  std::vector<std::string> boxes;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      boxes.emplace_back(box->metaObject()->className());
      box->close();
    }
  });
  closer.start(10);
  typeInto(发站组合框, QStringLiteral("北京"));
  typeInto(到站组合框, QStringLiteral("上海"));
  for (const HostilePage& page : kHostilePages) {
    SCOPED_TRACE(page.name);
    navigate(address(std::string("/hostile/") + page.name));
    EXPECT_EQ(titleAfter("ran"), "ran");
    // A real click in the page gives it the user's gesture that some requests need, and
    // the page is asked again after it.
    QWidget* surface = view()->focusProxy();
    ASSERT_NE(surface, nullptr);
    QTest::mouseClick(surface, Qt::LeftButton, {}, surface->rect().center());
    view()->page()->runJavaScript(QStringLiteral("alert(2);confirm('?');window.open('/y');"));
    QTest::qWait(200);
    for (QWidget* shown : QApplication::topLevelWidgets()) {
      EXPECT_TRUE(!shown->isVisible() || shown == window())
          << "a window of the page: " << shown->metaObject()->className();
    }
    const int before = ticketRequests();
    click(查询按钮);
    EXPECT_TRUE(waitUntil([&] { return ticketRequests() == before + 1; }));
  }
  EXPECT_TRUE(boxes.empty()) << boxes.size() << " boxes, the first a "
                             << (boxes.empty() ? std::string() : boxes.front());
  // A page left with its question before leaving gives way to the next page.
  navigate(address("/plain"));
  EXPECT_EQ(titleAfter("plain"), "plain");

  window()->windowHandle()->close();
  EXPECT_TRUE(waitUntil([&] { return window() == nullptr || !window()->isVisible(); }));
}

// A download the page starts is dropped: nothing is saved and nothing asks.
TEST_F(WeatherPaneTest, ADownloadIsDroppedWithoutAWord) {
  navigate(address("/plain"));
  ASSERT_EQ(titleAfter("plain"), "plain");
  // Heard after the pane's own handler, which has had its say then.
  int downloads = 0;
  QWebEngineDownloadRequest::DownloadState state = QWebEngineDownloadRequest::DownloadRequested;
  const QMetaObject::Connection heard =
      QObject::connect(view()->page()->profile(), &QWebEngineProfile::downloadRequested,
                       [&](QWebEngineDownloadRequest* download) {
                         ++downloads;
                         state = download->state();
                       });
  navigate(address("/download"));
  const bool asked = waitUntil([&] { return downloads > 0; });
  QObject::disconnect(heard);
  ASSERT_TRUE(asked);
  EXPECT_EQ(state, QWebEngineDownloadRequest::DownloadCancelled);
  QTest::qWait(300);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
