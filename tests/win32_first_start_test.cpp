// The program's first start on Windows: with no ticket host set it runs the bundled sample
// service itself (in a job that dies with the program) and stops it at its end; a host that
// is set starts nothing; --help and /? give the Windows wording.
#include <gtest/gtest.h>
#include <winsock2.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/command_line.h"
#include "app/program.h"
#include "platform/settings.h"
#include "support/sample_service.h"

namespace {

namespace fs = std::filesystem;

const char* const kHostVariables[] = {"QUENLOR_TICKET_HOST", "QUENLOR_WEATHER_HOST",
                                      "QUENLOR_WEATHER_MOBILE_HOST", "QUENLOR_HOME_PAGE"};

// True when something accepts connections on 127.0.0.1:`port`.
bool Answers(int port) {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected =
      ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  closesocket(socket);
  WSACleanup();
  return connected;
}

bool FallsSilent(int port) {
  const ULONGLONG deadline = GetTickCount64() + 5000;
  while (Answers(port)) {
    if (GetTickCount64() > deadline) return false;
    Sleep(20);
  }
  return true;
}

// A settings folder of the test's own in %APPDATA% (holding `file` when one is given) and
// none of the host variables set; the folder goes afterwards.
class SettingsPlace {
 public:
  explicit SettingsPlace(const std::string& file = "") {
    const char* saved = std::getenv("APPDATA");
    saved_ = saved != nullptr ? saved : "";
    root_ =
        (fs::temp_directory_path() / ("quenlor-first-start-" + std::to_string(GetTickCount64())))
            .string();
    fs::create_directories(root_ + "\\quenlor");
    if (!file.empty()) {
      std::FILE* out = std::fopen((root_ + "\\quenlor\\quenlor.conf").c_str(), "wb");
      std::fputs(file.c_str(), out);
      std::fclose(out);
    }
    _putenv_s("APPDATA", root_.c_str());
    for (const char* name : kHostVariables) _putenv_s(name, "");
    ReadSettingsFile();
  }
  ~SettingsPlace() {
    _putenv_s("APPDATA", saved_.c_str());
    for (const char* name : kHostVariables) _putenv_s(name, "");
    fs::remove_all(root_);
    ReadSettingsFile();
  }

 private:
  std::string root_;
  std::string saved_;
};

TEST(SampleServiceStartTest, StartsWithNoHostSetAndStopsAtTheEnd) {
  SettingsPlace place;
  ASSERT_TRUE(StartSampleServiceWhenNoHost(SampleService::path()));
  const std::string host = SampleServiceHost();
  ASSERT_EQ(host.rfind("127.0.0.1:", 0), 0u) << host;
  const int port = std::atoi(host.substr(10).c_str());
  EXPECT_TRUE(Answers(port));
  EXPECT_EQ(TicketHost(), host);
  EXPECT_EQ(HomePageAddress(), "http://" + host + "/");
  StopSampleService();
  EXPECT_TRUE(FallsSilent(port));
  EXPECT_EQ(SampleServiceHost(), "");
}

TEST(SampleServiceStartTest, AHostThatIsSetStartsNothing) {
  for (const bool inFile : {true, false}) {
    SCOPED_TRACE(inFile ? "in the settings file" : "in the environment");
    SettingsPlace place(inFile ? "[hosts]\r\nticket = 127.0.0.1:1\r\n" : "");
    if (!inFile) _putenv_s("QUENLOR_TICKET_HOST", "127.0.0.1:1");
    EXPECT_FALSE(StartSampleServiceWhenNoHost(SampleService::path()));
    EXPECT_EQ(SampleServiceHost(), "");
    EXPECT_EQ(TicketHost(), "127.0.0.1:1");
  }
}

TEST(CommandLineTest, HelpAndSlashQuestionMarkGiveTheWindowsWording) {
  const char* help[] = {"quenlor", "--help"};
  const char* question[] = {"quenlor", "/?"};
  EXPECT_EQ(CommandLineAnswer(2, help), HelpText());
  EXPECT_EQ(CommandLineAnswer(2, question), HelpText());
  const Text text = HelpText();
  EXPECT_NE(text.find("%APPDATA%\\quenlor\\quenlor.conf"), Text::npos) << text;
  EXPECT_NE(text.find("/?"), Text::npos) << text;
  EXPECT_EQ(text.find("quenlor(1)"), Text::npos) << text;
  EXPECT_EQ(text.find("toolkit"), Text::npos) << text;
}

}  // namespace
