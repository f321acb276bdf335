// The program's first start on Windows: with no ticket host set it runs the bundled sample
// service itself (in a job that dies with the program) and stops it at its end; a host that
// is set starts nothing; --help and /? give the Windows wording.
#include <gtest/gtest.h>
#include <winsock2.h>

#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/program.h"
#include "settings/program_settings.h"
#include "support/sample_service.h"
#include "support/win32_program_window.h"
#include "window/controls.h"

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

// The sample services whose parent is the process `parent`.
int ServicesStartedBy(DWORD parent) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  int found = 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    if (entry.th32ParentProcessID == parent &&
        _wcsicmp(entry.szExeFile, L"quenlor-sample-service.exe") == 0)
      ++found;
  CloseHandle(snapshot);
  return found;
}

// Waits up to five seconds for the services started by `parent` to be gone. (Their port
// may be given to another test's service meanwhile, so the port does not say.)
bool ServicesGone(DWORD parent) {
  const ULONGLONG deadline = GetTickCount64() + 5000;
  while (ServicesStartedBy(parent) != 0) {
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
  EXPECT_EQ(ServicesStartedBy(GetCurrentProcessId()), 1);
  EXPECT_EQ(TicketHost(), host);
  EXPECT_EQ(HomePageAddress(), "http://" + host + "/");
  StopSampleService();
  EXPECT_TRUE(ServicesGone(GetCurrentProcessId()));
  EXPECT_EQ(SampleServiceHost(), "");
}

// The program killed, which gives it no chance to stop its service: the job that holds the
// service dies with the program's last handle to it. The program is this test's own binary,
// started again to run only this test as the child below.
constexpr char kChildVariable[] = "QUENLOR_TEST_SERVICE_CHILD";
constexpr char kChildSays[] = "child's sample service: ";

TEST(SampleServiceStartTest, TheServiceEndsWithTheKilledProgram) {
  if (std::getenv(kChildVariable) != nullptr && *std::getenv(kChildVariable) != '\0') {
    SettingsPlace place;
    ASSERT_TRUE(StartSampleServiceWhenNoHost(SampleService::path()));
    std::printf("%s%s\n", kChildSays, SampleServiceHost().c_str());
    std::fflush(stdout);
    Sleep(60000);  // killed long before
    return;
  }
  wchar_t self[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  std::wstring commandLine =
      std::wstring(L"\"") + self +
      L"\" --gtest_filter=SampleServiceStartTest.TheServiceEndsWithTheKilledProgram";
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherited, 0));
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child{};
  _putenv_s(kChildVariable, "1");
  const BOOL started = CreateProcessW(self, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &child);
  _putenv_s(kChildVariable, "");
  CloseHandle(writeEnd);
  ASSERT_TRUE(started);
  std::string said;
  char buffer[256];
  DWORD got = 0;
  while (said.find('\n', said.find(kChildSays)) == std::string::npos &&
         ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0)
    said.append(buffer, got);
  const std::size_t at = said.find(kChildSays);
  ASSERT_NE(at, std::string::npos) << said;
  const std::string host = said.substr(at + sizeof kChildSays - 1,
                                       said.find_first_of("\r\n", at) - at - sizeof kChildSays + 1);
  const int port = std::atoi(host.substr(host.rfind(':') + 1).c_str());
  EXPECT_TRUE(Answers(port)) << host;
  EXPECT_EQ(ServicesStartedBy(child.dwProcessId), 1);
  TerminateProcess(child.hProcess, 9);
  WaitForSingleObject(child.hProcess, 10000);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  CloseHandle(readEnd);
  EXPECT_TRUE(ServicesGone(child.dwProcessId)) << host;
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

// What was wrong with the settings shows in the information line at start, in red, with
// every message in its tool tip, until the first query writes the line: the program has no
// console where standard error would reach the user.
class SettingsProblemWindowTest : public ProgramWindowTest {
 protected:
  SettingsProblemWindowTest()
      : place_("[hosts]\r\nticket = 127.0.0.1:18540x\r\n[watch]\r\ninterval = 5\r\n") {
    _putenv_s("QUENLOR_WEATHER_HOST", "127.0.0.1:0");
    ReadSettingsFile();
  }

  SettingsPlace place_;
};

TEST_F(SettingsProblemWindowTest, AreSaidInTheInformationLineUntilTheFirstQuery) {
  const std::vector<std::string> messages = SettingsMessages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_NE(messages[0].find("ticket: \"127.0.0.1:18540x\""), std::string::npos) << messages[0];
  EXPECT_NE(messages[2].find("QUENLOR_WEATHER_HOST"), std::string::npos) << messages[2];
  const Text line = "设置有误，已用默认值："_gbk + messages[0];
  EXPECT_EQ(ControlCaption(kMainWindow, 信息标签).substr(0, 30), line.substr(0, 30));
  EXPECT_EQ(LabelTextColour(kMainWindow, 信息标签).red, 255);
  EXPECT_EQ(LabelTextColour(kMainWindow, 信息标签).green, 0);
  EXPECT_EQ(ControlToolTip(kMainWindow, 信息标签),
            messages[0] + "\n" + messages[1] + "\n" + messages[2]);

  // The first query writes the line: here the prompt for the missing stations.
  RECT button;
  GetClientRect(handle(查询按钮), &button);
  Click(handle(查询按钮), button.right / 2, button.bottom / 2);
  ASSERT_TRUE(PumpUntil(
      [] { return ControlCaption(kMainWindow, 信息标签).find("设置有误"_gbk) == Text::npos; }));
  EXPECT_NE(LabelTextColour(kMainWindow, 信息标签).red, 255);
  EXPECT_EQ(ControlToolTip(kMainWindow, 信息标签), "");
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
