// The program's first start, as a new user meets it: with no ticket host set it runs the
// bundled sample service itself, names it in the banner and stops it when it ends (also
// when it is killed); a host that is set starts nothing; what was wrong with the settings
// is said in the window.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/program.h"
#include "app/wiring.h"
#include "settings/program_settings.h"
#include "support/main_window_fixture.h"
#include "window/layout.h"

namespace {

namespace fs = std::filesystem;

const char* const kHostVariables[] = {"QUENLOR_TICKET_HOST", "QUENLOR_WEATHER_HOST",
                                      "QUENLOR_WEATHER_MOBILE_HOST", "QUENLOR_HOME_PAGE"};

// True when something accepts connections on 127.0.0.1:`port`.
bool Answers(int port) {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected =
      ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(socket);
  return connected;
}

// Waits up to five seconds for the port to stop answering.
bool FallsSilent(int port) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (Answers(port)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

int PortOf(const std::string& host) {
  return std::atoi(host.substr(host.rfind(':') + 1).c_str());
}

// A settings folder of the test's own (the file written when the test gives one) and none
// of the host variables set, both as they were afterwards.
class SettingsPlace {
 public:
  explicit SettingsPlace(const std::string& file = "") {
    char pattern[] = "/tmp/quenlor-first-start-XXXXXX";
    root_ = mkdtemp(pattern);
    saved_ = std::getenv("XDG_CONFIG_HOME");
    setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    if (!file.empty()) {
      fs::create_directories(root_ + "/quenlor");
      std::ofstream(root_ + "/quenlor/quenlor.conf") << file;
    }
    for (const char* name : kHostVariables) unsetenv(name);
    ReadSettingsFile();
  }
  ~SettingsPlace() {
    setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
    for (const char* name : kHostVariables) unsetenv(name);
    fs::remove_all(root_);
    ReadSettingsFile();
  }
  const std::string& root() const { return root_; }

 private:
  std::string root_;
  std::string saved_;
};

// The window as the program opens it when nothing is set: the sample service started first.
class SampleServiceWindowTest : public MainWindowTest {
 protected:
  explicit SampleServiceWindowTest(const std::string& file = "") : place_(file) {}
  bool LoadWindow() override {
    started_ = StartSampleServiceWhenNoHost(QUENLOR_SAMPLE_SERVICE_PATH);
    return RuntimeLoadWindow(BuildMainWindowLayout(), MainWindowWiring());
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    StopSampleService();
  }

  SettingsPlace place_;
  bool started_ = false;
};

TEST_F(SampleServiceWindowTest, StartsWhenNoHostIsSetAnswersTheQueryAndStopsAtTheEnd) {
  ASSERT_TRUE(started_);
  const std::string host = SampleServiceHost();
  ASSERT_EQ(host.rfind("127.0.0.1:", 0), 0u) << host;
  const int port = PortOf(host);
  EXPECT_NE(port, 8306) << "a free port, not the fixed one";
  EXPECT_TRUE(Answers(port));
  EXPECT_EQ(TicketHost(), host);
  EXPECT_EQ(WeatherHost(), host);
  EXPECT_EQ(WeatherMobileHost(), host);
  EXPECT_EQ(HomePageAddress(), "http://" + host + "/");
  EXPECT_EQ(ControlCaption(kMainWindow, 跑马灯标签),
            "余票查询结果仅供参考，具体以车站提供信息为准。（示例数据，"_gbk + host + "）"_gbk);

  // A query of the form answers from the sample timetable.
  typeInto(发站组合框, QStringLiteral("北京"));
  typeInto(到站组合框, QStringLiteral("上海"));
  click(查询按钮);
  EXPECT_TRUE(waitUntil([] { return ListViewRowCount(kMainWindow, 列表框) > 0; },
                        std::chrono::seconds(10)));
  EXPECT_EQ(navigations.back().rfind("http://" + host + "/weather/get.asp?city=", 0), 0u);

  StopSampleService();
  EXPECT_TRUE(FallsSilent(port));
  EXPECT_EQ(SampleServiceHost(), "");
  EXPECT_EQ(TicketHost(), "127.0.0.1:8306");
}

TEST(SampleServiceStartTest, AHostThatIsSetStartsNothing) {
  struct Case {
    const char* name;
    const char* file;
    const char* variable;
  };
  const Case cases[] = {
      {"in the settings file", "[hosts]\nticket = 127.0.0.1:1\n", nullptr},
      {"in the environment", "", "127.0.0.1:1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsPlace place(c.file);
    if (c.variable != nullptr) setenv("QUENLOR_TICKET_HOST", c.variable, 1);
    EXPECT_FALSE(StartSampleServiceWhenNoHost(QUENLOR_SAMPLE_SERVICE_PATH));
    EXPECT_EQ(SampleServiceHost(), "");
    EXPECT_EQ(TicketHost(), "127.0.0.1:1");
  }
}

TEST(SampleServiceStartTest, AServiceThatDoesNotStartLeavesTheDefaults) {
  SettingsPlace place;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(StartSampleServiceWhenNoHost(place.root() + "/no-such-service"));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("did not start"), std::string::npos) << said;
  EXPECT_EQ(SampleServiceHost(), "");
  EXPECT_EQ(TicketHost(), "127.0.0.1:8306");
}

// The program itself, started as the menu starts it: its service answers while it runs
// and is gone once it has been killed, which gives it no chance to stop the service.
TEST(SampleServiceStartTest, TheServiceEndsWithTheKilledProgram) {
  SettingsPlace place;
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  // A runtime folder of its own: a program running elsewhere for the user is not this one.
  environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(place.root()));
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(QUENLOR_PROGRAM_PATH), {});
  ASSERT_TRUE(program.waitForStarted(10000));
  std::string said;
  const std::string mark = "the sample service answers on ";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (said.find(" with sample data") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    program.waitForReadyRead(200);
    said += program.readAllStandardError().toStdString();
  }
  const std::size_t at = said.find(mark);
  ASSERT_NE(at, std::string::npos) << said;
  const int port =
      PortOf(said.substr(at + mark.size(), said.find(' ', at + mark.size()) - at - mark.size()));
  EXPECT_TRUE(Answers(port));
  ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
  program.waitForFinished(10000);
  EXPECT_TRUE(FallsSilent(port));
}

// What was wrong with the settings shows in the information line at start, in red, with
// every message in its tool tip, until the first query writes the line.
class SettingsProblemWindowTest : public MainWindowTest {
 protected:
  SettingsProblemWindowTest()
      : place_("[hosts]\nweather = 127.0.0.1:18540x\n[watch]\ninterval = 5\n") {
    setenv("QUENLOR_TICKET_HOST", "127.0.0.1:0", 1);
    ReadSettingsFile();
  }

  SettingsPlace place_;
};

TEST_F(SettingsProblemWindowTest, AreSaidInTheInformationLineUntilTheFirstQuery) {
  const std::vector<std::string> messages = SettingsMessages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_NE(messages[2].find("QUENLOR_TICKET_HOST"), std::string::npos);
  const Text line = "设置有误，已用默认值："_gbk + messages[0];
  EXPECT_EQ(ControlCaption(kMainWindow, 信息标签).substr(0, 30), line.substr(0, 30));
  const Rgb colour = LabelTextColour(kMainWindow, 信息标签);
  EXPECT_EQ(colour.red, 255);
  EXPECT_EQ(colour.green, 0);
  EXPECT_EQ(ControlToolTip(kMainWindow, 信息标签),
            messages[0] + "\n" + messages[1] + "\n" + messages[2]);

  // The first query writes the line: here the prompt for the missing stations.
  click(查询按钮);
  EXPECT_EQ(ControlCaption(kMainWindow, 信息标签).find("设置有误"_gbk), Text::npos);
  EXPECT_NE(LabelTextColour(kMainWindow, 信息标签).red, 255);
  EXPECT_EQ(ControlToolTip(kMainWindow, 信息标签), "");
}

TEST_F(SampleServiceWindowTest, NoSettingsProblemLeavesTheLineEmpty) {
  EXPECT_EQ(ControlCaption(kMainWindow, 信息标签), "");
  EXPECT_EQ(ControlToolTip(kMainWindow, 信息标签), "");
}

// A bad host in the file, with no ticket host set: the sample service stands in for it, and
// the window names the service's host, not the compiled default that is not used.
class SampleServiceProblemWindowTest : public SampleServiceWindowTest {
 protected:
  SampleServiceProblemWindowTest() : SampleServiceWindowTest("[hosts]\nweather = w:0\n") {}
};

TEST_F(SampleServiceProblemWindowTest, TheLineNamesTheSampleServiceThatStandsIn) {
  ASSERT_TRUE(started_);
  const std::string host = SampleServiceHost();
  EXPECT_EQ(WeatherHost(), host);
  const Text said = ControlToolTip(kMainWindow, 信息标签);
  EXPECT_NE(said.find("weather: \"w:0\""), Text::npos) << said;
  EXPECT_NE(said.find("the sample service's " + host + " is used"), Text::npos) << said;
  EXPECT_EQ(said.find("8306"), Text::npos) << said;
}

}  // namespace
