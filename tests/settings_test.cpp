// The four host settings: environment variable, then the user's settings file, then the
// compiled default; the watch interval from the file; and what a broken settings file says
// on standard error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "platform/settings.h"
#include "settings/host_grammar.h"
#include "settings/program_settings.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

#ifdef _WIN32
// The environment through the C library's own calls, which keep the process's environment
// in step.
void setenv(const char* name, const char* value, int) {
  _putenv_s(name, value);
}
void unsetenv(const char* name) {
  _putenv_s(name, "");
}
// The folder that holds the settings file's folder: %APPDATA% on Windows.
constexpr const char* kConfigurationVariable = "APPDATA";
#else
constexpr const char* kConfigurationVariable = "XDG_CONFIG_HOME";
#endif

const char* const kVariables[] = {kConfigurationVariable,        "HOME",
                                  "QUENLOR_TICKET_HOST",         "QUENLOR_WEATHER_HOST",
                                  "QUENLOR_WEATHER_MOBILE_HOST", "QUENLOR_HOME_PAGE"};

// A fresh configuration folder in XDG_CONFIG_HOME (APPDATA on Windows) and none of the
// program's variables set;
// the environment as it was comes back afterwards.
class SettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      if (value != nullptr) saved_[name] = value;
      unsetenv(name);
    }
#ifdef _WIN32
    root_ = (fs::temp_directory_path() / ("quenlor-settings-" + std::to_string(GetTickCount64())))
                .string();
    ASSERT_TRUE(fs::create_directories(root_));
    path_ = root_ + "\\quenlor\\quenlor.conf";
#else
    char pattern[] = "/tmp/quenlor-settings-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    path_ = root_ + "/quenlor/quenlor.conf";
#endif
    setenv(kConfigurationVariable, root_.c_str(), 1);
    fs::create_directories(root_ + "/quenlor");
  }

  void TearDown() override {
    fs::remove_all(root_);
    for (const char* name : kVariables) {
      const auto found = saved_.find(name);
      if (found != saved_.end()) {
        setenv(name, found->second.c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
    ReadSettingsFile();  // later tests in this binary see the real environment again
  }

  void WriteFile(const std::string& contents) {
    std::ofstream file(path_, std::ios::binary | std::ios::trunc);
    file << contents;
  }

  // Reads the file afresh and gives what it wrote on standard error, which it says at the
  // first use after the reading.
  std::string ReadCapturingErrors() {
    testing::internal::CaptureStderr();
    ReadSettingsFile();
    SettingsMessages();
    return testing::internal::GetCapturedStderr();
  }

  std::string root_;
  std::string path_;
  std::map<std::string, std::string> saved_;
};

struct Values {
  std::string ticket, weather, mobileWeather, homePage;
};

const Values kDefaults{"127.0.0.1:8306", "127.0.0.1:8306", "127.0.0.1:8306",
                       "http://127.0.0.1:8306/"};

Values Current() {
  return {TicketHost(), WeatherHost(), WeatherMobileHost(), HomePageAddress()};
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// What stands where the settings file belongs.
enum class Make {
  kText,    // a file holding the case's text
  kFolder,  // a folder
#ifndef _WIN32
  kFifo,          // a FIFO that nobody writes to: reading it would wait for ever
  kLinkToDevice,  // a link to /dev/zero: reading it would never end
#endif
};

TEST_F(SettingsTest, EnvironmentThenFileThenDefault) {
  struct Case {
    const char* name;
    std::optional<std::string> file;  // nullopt: no settings file
    std::map<std::string, std::string> environment;
    Values expected;
    std::string errors;  // "FILE" stands for the file's path
    Make make = Make::kText;
  };
  const std::string allFour =
      "[hosts]\n"
      "ticket = tickets.example:8080\n"
      "weather = weather.example\n"
      "mobile_weather = m.weather.example:81\n"
      "home_page = https://home.example/quenlor/\n";
  const Values fromFile{"tickets.example:8080", "weather.example", "m.weather.example:81",
                        "https://home.example/quenlor/"};
  std::string manyBadLines = "[hosts]\n";
  std::string firstTwentyReported;
  for (int line = 2; line <= 26; ++line) {
    manyBadLines += "x\n";
    if (line <= 21)
      firstTwentyReported += "quenlor: FILE:" + std::to_string(line) +
                             ": \"x\" is not \"key = value\" or a [section] heading; the line is "
                             "ignored\n";
  }
  // A file of exactly the largest size read, and one byte more.
  const std::string largest = allFour + std::string(64 * 1024 - allFour.size(), '#');
  // Values of 60,000 bytes in the file (which holds no more than 64 KiB) and of 30,000 in
  // a variable (Windows allows no longer one): a message quotes their first 80.
  const std::string longLine = "127.0.0.1:8306/" + std::string(60000, 'x');
  const std::string longValue = "127.0.0.1:8306/" + std::string(30000, 'x');
  const std::string longShown = "127.0.0.1:8306/" + std::string(65, 'x') + "...";
  // Labels of 63 letters and a dot, and a last one of 61: 253 characters.
  const std::string longestName = std::string(63, 'a') + "." + std::string(63, 'b') + "." +
                                  std::string(63, 'c') + "." + std::string(61, 'd');
  const std::string notHost =
      " is not a host or host:port (port 1 to 65535); the default "
      "127.0.0.1:8306 is used\n";
  const std::string notAddress =
      " is not an http:// or https:// address; the default http://127.0.0.1:8306/ is used\n";
  const Case cases[] = {
      {"no file, no variables", std::nullopt, {}, kDefaults, ""},
      // Only a regular file of at most 64 KiB is read; nothing else is waited on.
      {"a folder where the file belongs",
       "",
       {},
       kDefaults,
       "quenlor: FILE: is a folder, not a regular file; the defaults are used\n",
       Make::kFolder},
#ifndef _WIN32
      {"a FIFO",
       allFour,
       {},
       kDefaults,
       "quenlor: FILE: is a FIFO, not a regular file; the defaults are used\n",
       Make::kFifo},
      {"a link to a device",
       allFour,
       {},
       kDefaults,
       "quenlor: FILE: is a character device, not a regular file; the defaults are used\n",
       Make::kLinkToDevice},
#endif
      {"a file of 64 KiB is read", largest, {}, fromFile, ""},
      {"a file over 64 KiB is not",
       largest + "#",
       {},
       kDefaults,
       "quenlor: FILE: is larger than 64 KiB, too large for a settings file; the defaults are "
       "used\n"},
      {"every key from the file", allFour, {}, fromFile, ""},
      {"an empty file", "", {}, kDefaults, ""},
      {"keys left out keep their defaults",
       "[hosts]\nweather = 10.0.0.2:9000\n",
       {},
       {kDefaults.ticket, "10.0.0.2:9000", kDefaults.mobileWeather, kDefaults.homePage},
       ""},
      {"a variable beats the file",
       allFour,
       {{"QUENLOR_TICKET_HOST", "127.0.0.2:1"}, {"QUENLOR_HOME_PAGE", "http://127.0.0.3/"}},
       {"127.0.0.2:1", fromFile.weather, fromFile.mobileWeather, "http://127.0.0.3/"},
       ""},
      {"a variable beats the default",
       std::nullopt,
       {{"QUENLOR_WEATHER_MOBILE_HOST", "127.0.0.4:5"}},
       {kDefaults.ticket, kDefaults.weather, "127.0.0.4:5", kDefaults.homePage},
       ""},
      {"an empty variable counts as unset", allFour, {{"QUENLOR_WEATHER_HOST", ""}}, fromFile, ""},
      {"comments, blanks, CRLF, a byte-order mark and spacing",
       "\xEF\xBB\xBF# my hosts\r\n\r\n  [ hosts ]  \r\n; the ticket host\r\n"
       "ticket=127.0.0.9:7000\r\n\tweather   =   [::1]:8306  \r\n",
       {},
       {"127.0.0.9:7000", "[::1]:8306", kDefaults.mobileWeather, kDefaults.homePage},
       ""},
      {"a line that is not key = value",
       "[hosts]\nticket 127.0.0.9\nweather = 127.0.0.8\n",
       {},
       {kDefaults.ticket, "127.0.0.8", kDefaults.mobileWeather, kDefaults.homePage},
       "quenlor: FILE:2: \"ticket 127.0.0.9\" is not \"key = value\" or a [section] heading; the "
       "line is ignored\n"},
      {"a port out of range, an address where a host belongs",
       "[hosts]\nticket = 127.0.0.1:99999\nweather = http://127.0.0.8/\nmobile_weather = m:82\n",
       {},
       {kDefaults.ticket, kDefaults.weather, "m:82", kDefaults.homePage},
       "quenlor: FILE:2: ticket: \"127.0.0.1:99999\" is not a host or host:port (port 1 to "
       "65535); the default 127.0.0.1:8306 is used\n"
       "quenlor: FILE:3: weather: \"http://127.0.0.8/\" is not a host or host:port (port 1 to "
       "65535); the default 127.0.0.1:8306 is used\n"},
      {"a home page that is not an http address, a host with a blank",
       "[hosts]\nhome_page = ftp://files.example/\nmobile_weather = a b\n",
       {},
       kDefaults,
       "quenlor: FILE:2: home_page: \"ftp://files.example/\" is not an http:// or https:// "
       "address; the default http://127.0.0.1:8306/ is used\n"
       "quenlor: FILE:3: mobile_weather: \"a b\" is not a host or host:port (port 1 to 65535); "
       "the default 127.0.0.1:8306 is used\n"},
      {"an empty value",
       "[hosts]\nticket =\n",
       {},
       kDefaults,
       "quenlor: FILE:2: ticket: no value; the default 127.0.0.1:8306 is used\n"},
      {"a misspelt key, a key before the heading",
       "ticket = 127.0.0.5\n[hosts]\ntickett = 127.0.0.6\n",
       {},
       kDefaults,
       "quenlor: FILE:1: key ticket comes before the [hosts] heading; the line is ignored\n"
       "quenlor: FILE:3: unknown key tickett in [hosts] (known: ticket, weather, mobile_weather, "
       "home_page); the line is ignored\n"},
      {"keys of another section are not hosts",
       "[proxy]\nticket = 127.0.0.5\n[hosts]\nweather = 127.0.0.6\n[hosts\n",
       {},
       {kDefaults.ticket, "127.0.0.6", kDefaults.mobileWeather, kDefaults.homePage},
       "quenlor: FILE:1: unknown section [proxy] (only [hosts] and [watch] are read); its keys "
       "are ignored\n"
       "quenlor: FILE:5: \"[hosts\" is not a [section] heading; the line is ignored\n"},
      {"a key given twice: the later value",
       "[hosts]\nticket = 127.0.0.5\nticket = 127.0.0.6\n",
       {},
       {"127.0.0.6", kDefaults.weather, kDefaults.mobileWeather, kDefaults.homePage},
       "quenlor: FILE:3: ticket: given again (first on line 2); this later value is used\n"},
      {"a binary file",
       "[hosts]\nticket = 127.0.0.5\n\0\x01\x02"s,
       {},
       kDefaults,
       "quenlor: FILE: is not a text file (it holds a zero byte); the defaults are used\n"},
      // Every value is checked the same way, from the file and from the environment.
      {"bad hosts and addresses in the file",
       "[hosts]\nticket = 127.0.0.1:73842\nweather = 127.0.0.1:8306/x\n"
       "mobile_weather = 127.0.0.1:8306\rX-Injected: 1\nhome_page = file:///etc/passwd\n",
       {},
       kDefaults,
       "quenlor: FILE:2: ticket: \"127.0.0.1:73842\"" + notHost +
           "quenlor: FILE:3: weather: \"127.0.0.1:8306/x\"" + notHost +
           "quenlor: FILE:4: mobile_weather: \"127.0.0.1:8306\\x0DX-Injected: 1\"" + notHost +
           "quenlor: FILE:5: home_page: \"file:///etc/passwd\"" + notAddress},
      {"bad hosts and addresses in the environment",
       std::nullopt,
       {{"QUENLOR_TICKET_HOST", "127.0.0.1:8306\r\nX-Injected: 1"},
        {"QUENLOR_WEATHER_HOST", "127.0.0.1:73842"},
        {"QUENLOR_WEATHER_MOBILE_HOST", "127.0.0.1:8306/TrainQuery/x.jsp?"},
        {"QUENLOR_HOME_PAGE", "file:///etc/passwd"}},
       kDefaults,
       "quenlor: QUENLOR_TICKET_HOST: \"127.0.0.1:8306\\x0D\\x0AX-Injected: 1\"" + notHost +
           "quenlor: QUENLOR_WEATHER_HOST: \"127.0.0.1:73842\"" + notHost +
           "quenlor: QUENLOR_WEATHER_MOBILE_HOST: \"127.0.0.1:8306/TrainQuery/x.jsp?\"" + notHost +
           "quenlor: QUENLOR_HOME_PAGE: \"file:///etc/passwd\"" + notAddress},
      {"a bad variable leaves the file's value",
       allFour,
       {{"QUENLOR_TICKET_HOST", "127.0.0.1:0"}, {"QUENLOR_HOME_PAGE", "javascript:alert(1)"}},
       fromFile,
       "quenlor: QUENLOR_TICKET_HOST: \"127.0.0.1:0\" is not a host or host:port (port 1 to "
       "65535); the settings file's tickets.example:8080 is used\n"
       "quenlor: QUENLOR_HOME_PAGE: \"javascript:alert(1)\" is not an http:// or https:// "
       "address; the settings file's https://home.example/quenlor/ is used\n"},
      {"ports at the ends of the range, IPv6 and IPv4 hosts",
       "[hosts]\nticket = [::1]:65535\nweather = h:1\nhome_page = http://[::ffff:127.0.0.1]:80/\n",
       {{"QUENLOR_WEATHER_MOBILE_HOST", "[2001:db8::8:800:200c:417a]"}},
       {"[::1]:65535", "h:1", "[2001:db8::8:800:200c:417a]", "http://[::ffff:127.0.0.1]:80/"},
       ""},
      {"malformed IPv6 hosts",
       "[hosts]\nticket = [::1\nweather = [1:2:3:4:5:6:7:8:9]\nmobile_weather = [1::2::3]\n"
       "home_page = http://[::1]x/\n",
       {{"QUENLOR_TICKET_HOST", "::1"}, {"QUENLOR_WEATHER_HOST", "[::1]:"}},
       kDefaults,
       "quenlor: FILE:2: ticket: \"[::1\"" + notHost +
           "quenlor: FILE:3: weather: \"[1:2:3:4:5:6:7:8:9]\"" + notHost +
           "quenlor: FILE:4: mobile_weather: \"[1::2::3]\"" + notHost +
           "quenlor: FILE:5: home_page: \"http://[::1]x/\"" + notAddress +
           "quenlor: QUENLOR_TICKET_HOST: \"::1\"" + notHost +
           "quenlor: QUENLOR_WEATHER_HOST: \"[::1]:\"" + notHost},
      // A message quotes at most 80 bytes, control bytes as \xNN.
      {"a huge line and a terminal escape are quoted short and safe",
       "[hosts]\nticket = " + longLine + "\n\x1B]0;owned\x07\n",
       {{"QUENLOR_WEATHER_HOST", longValue}},
       kDefaults,
       "quenlor: FILE:2: ticket: \"" + longShown + "\"" + notHost +
           "quenlor: FILE:3: \"\\x1B]0;owned\\x07\" is not \"key = value\" or a [section] "
           "heading; the line is ignored\n"
           "quenlor: QUENLOR_WEATHER_HOST: \"" +
           longShown + "\"" + notHost},
      // A host name has at most 253 characters; the port comes on top.
      {"a host name of 253 characters is one, of 254 is not",
       "[hosts]\nticket = " + longestName + ":65535\nweather = " + longestName + "x\n",
       {{"QUENLOR_WEATHER_MOBILE_HOST", std::string(1000, 'h')}},
       {longestName + ":65535", kDefaults.weather, kDefaults.mobileWeather, kDefaults.homePage},
       "quenlor: FILE:3: weather: \"" + longestName.substr(0, 80) + "...\"" + notHost +
           "quenlor: QUENLOR_WEATHER_MOBILE_HOST: \"" + std::string(80, 'h') + "...\"" + notHost},
      {"twenty problems are reported, then one line for the rest",
       manyBadLines + "ticket = 127.0.0.5\n",
       {},
       {"127.0.0.5", kDefaults.weather, kDefaults.mobileWeather, kDefaults.homePage},
       firstTwentyReported + "quenlor: FILE: further problems are not shown\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(path_);
    switch (c.make) {
      case Make::kText:
        if (c.file) WriteFile(*c.file);
        break;
      case Make::kFolder:
        fs::create_directories(path_);
        break;
#ifndef _WIN32
      case Make::kFifo:
        ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
        break;
      case Make::kLinkToDevice:
        fs::create_symlink("/dev/zero", path_);
        break;
#endif
    }
    for (const char* name : kVariables)
      if (std::string(name).rfind("QUENLOR_", 0) == 0) unsetenv(name);
    for (const auto& [name, value] : c.environment) setenv(name.c_str(), value.c_str(), 1);

    EXPECT_EQ(ReadCapturingErrors(), Replace(c.errors, "FILE", path_));
    const Values values = Current();
    EXPECT_EQ(values.ticket, c.expected.ticket);
    EXPECT_EQ(values.weather, c.expected.weather);
    EXPECT_EQ(values.mobileWeather, c.expected.mobileWeather);
    EXPECT_EQ(values.homePage, c.expected.homePage);
    // The window shows the same messages as standard error.
    std::string kept;
    for (const std::string& message : SettingsMessages()) kept += "quenlor: " + message + "\n";
    EXPECT_EQ(kept, Replace(c.errors, "FILE", path_));
  }
}

// The ticket host counts as set when a value of the environment or the file is used; the
// sample service that the program starts then stands in for every host that is not set.
TEST_F(SettingsTest, ASetTicketHostAndTheSampleServiceInPlaceOfTheUnsetHosts) {
  struct Case {
    const char* name;
    std::optional<std::string> file;
    std::map<std::string, std::string> environment;
    bool ticketSet;
    Values withSample;  // with the sample service on 127.0.0.1:4000
  };
  const Values sample{"127.0.0.1:4000", "127.0.0.1:4000", "127.0.0.1:4000",
                      "http://127.0.0.1:4000/"};
  const Case cases[] = {
      {"nothing set", std::nullopt, {}, false, sample},
      {"the file sets the ticket host",
       "[hosts]\nticket = 10.0.0.1:81\n",
       {},
       true,
       {"10.0.0.1:81", sample.weather, sample.mobileWeather, sample.homePage}},
      {"the environment sets it",
       std::nullopt,
       {{"QUENLOR_TICKET_HOST", "10.0.0.2"}},
       true,
       {"10.0.0.2", sample.weather, sample.mobileWeather, sample.homePage}},
      {"other hosts set, the ticket host not",
       "[hosts]\nweather = w.example\n",
       {{"QUENLOR_HOME_PAGE", "https://home.example/"}},
       false,
       {sample.ticket, "w.example", sample.mobileWeather, "https://home.example/"}},
      {"bad values set nothing",
       "[hosts]\nticket = 127.0.0.1:18540x\n",
       {{"QUENLOR_TICKET_HOST", "127.0.0.1:0"}},
       false,
       sample},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(path_);
    if (c.file) WriteFile(*c.file);
    for (const char* name : kVariables)
      if (std::string(name).rfind("QUENLOR_", 0) == 0) unsetenv(name);
    for (const auto& [name, value] : c.environment) setenv(name.c_str(), value.c_str(), 1);
    ReadCapturingErrors();
    EXPECT_EQ(TicketHostIsSet(), c.ticketSet);
    UseSampleServiceHost("127.0.0.1:4000");
    EXPECT_EQ(SampleServiceHost(), "127.0.0.1:4000");
    const Values values = Current();
    UseSampleServiceHost("");
    EXPECT_EQ(values.ticket, c.withSample.ticket);
    EXPECT_EQ(values.weather, c.withSample.weather);
    EXPECT_EQ(values.mobileWeather, c.withSample.mobileWeather);
    EXPECT_EQ(values.homePage, c.withSample.homePage);
    EXPECT_EQ(TicketHost(), c.ticketSet ? c.withSample.ticket : kDefaults.ticket);
  }
}

// A message about a bad value names what is used in its place: the settings file's value
// for a variable, else the sample service's host when the program runs one for the unset
// hosts, else the compiled default. The program asks whether the ticket host is set before
// it starts the service, and that says nothing: what the reading found is said afterwards.
TEST_F(SettingsTest, ABadValueNamesWhatIsReallyUsedInItsPlace) {
  struct Case {
    const char* name;
    std::string file;
    std::map<std::string, std::string> environment;
    std::string sample;  // the sample service's host; empty when none runs
    std::string errors;  // "FILE" stands for the file's path
  };
  const std::string notHost = " is not a host or host:port (port 1 to 65535); ";
  const Case cases[] = {
      {"hosts of the file with the sample service",
       "[hosts]\nweather = w:0\nmobile_weather =\n",
       {},
       "127.0.0.1:4000",
       "quenlor: FILE:2: weather: \"w:0\"" + notHost +
           "the sample service's 127.0.0.1:4000 is used\n"
           "quenlor: FILE:3: mobile_weather: no value; the sample service's 127.0.0.1:4000 is "
           "used\n"},
      {"the home page with the sample service",
       "[hosts]\nhome_page = ftp://h/\n",
       {},
       "127.0.0.1:4000",
       "quenlor: FILE:2: home_page: \"ftp://h/\" is not an http:// or https:// address; the "
       "sample service's http://127.0.0.1:4000/ is used\n"},
      {"a variable with the sample service",
       "",
       {{"QUENLOR_TICKET_HOST", "t:0"}},
       "[::1]:4001",
       "quenlor: QUENLOR_TICKET_HOST: \"t:0\"" + notHost +
           "the sample service's [::1]:4001 is used\n"},
      {"the file's value before the sample service's",
       "[hosts]\nweather = w.example\n",
       {{"QUENLOR_WEATHER_HOST", "w:0"}},
       "127.0.0.1:4000",
       "quenlor: QUENLOR_WEATHER_HOST: \"w:0\"" + notHost +
           "the settings file's w.example is used\n"},
      {"the watch interval is no host",
       "[watch]\ninterval = 5\n",
       {},
       "127.0.0.1:4000",
       "quenlor: FILE:2: interval: \"5\" is not a whole number of seconds from 60 to 3600; the "
       "default 300 is used\n"},
      {"no sample service",
       "[hosts]\nweather = w:0\n",
       {},
       "",
       "quenlor: FILE:2: weather: \"w:0\"" + notHost + "the default 127.0.0.1:8306 is used\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(c.file);
    for (const char* name : kVariables)
      if (std::string(name).rfind("QUENLOR_", 0) == 0) unsetenv(name);
    for (const auto& [name, value] : c.environment) setenv(name.c_str(), value.c_str(), 1);
    testing::internal::CaptureStderr();
    ReadSettingsFile();
    EXPECT_FALSE(TicketHostIsSet());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    UseSampleServiceHost(c.sample);
    testing::internal::CaptureStderr();
    std::string kept;
    for (const std::string& message : SettingsMessages()) kept += "quenlor: " + message + "\n";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), Replace(c.errors, "FILE", path_));
    EXPECT_EQ(kept, Replace(c.errors, "FILE", path_));
    UseSampleServiceHost("");
  }
}

// The checks of a value, whatever its source, at the edges of what passes.
TEST(HostGrammarTest, HostsAndAddresses) {
  struct Case {
    const char* value;
    bool host, address;
  };
  const Case cases[] = {
      {"h", true, false},
      {"tickets.example:8080", true, false},
      {"a-b_c.D9", true, false},
      {"h:1", true, false},
      {"h:65535", true, false},
      {"h:00080", true, false},
      {"h:0", false, false},
      {"h:65536", false, false},
      {"h:080800", false, false},
      {"h:", false, false},
      {":80", false, false},
      {"", false, false},
      {"h h", false, false},
      {"h/x", false, false},
      {"h:80:81", false, false},
      {"h\xC3\xA9", false, false},
      {"127.0.0.1", true, false},
      {"[::]", true, false},
      {"[::1]:8306", true, false},
      {"[1:2:3:4:5:6:7:8]", true, false},
      {"[1:2:3:4:5:6:7::]", true, false},
      {"[1:2:3:4:5:6:1.2.3.4]", true, false},
      {"[::ffff:127.0.0.1]", true, false},
      {"[1:2:3:4:5:6:7]", false, false},
      {"[1:2:3:4:5:6:7:8::]", false, false},
      {"[::1.2.3]", false, false},
      {"[::1.2.3.256]", false, false},
      {"[1.2.3.4::]", false, false},
      {"[12345::]", false, false},
      {"[::g]", false, false},
      {"[::1]8306", false, false},
      {"[::1]:", false, false},
      {"http://h", false, true},
      {"HTTPS://h:443/p?q#f", false, true},
      {"http://[::1]:8306/", false, true},
      {"http://h?x=1", false, true},
      {"http://", false, false},
      {"http://h:0/", false, false},
      {"http://h/a b", false, false},
      {"http://h/\x7F", false, false},
      {"https:/h", false, false},
      {"ftp://h/", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(IsHostSetting(c.value), c.host);
    EXPECT_EQ(IsAddressSetting(c.value), c.address);
  }
}

TEST_F(SettingsTest, WatchIntervalFromTheFileWithinItsRange) {
  struct Case {
    std::optional<std::string> file;
    int expected;
    std::string errors;
  };
  const std::string useDefault = "; the default 300 is used\n";
  const std::string notSeconds = " is not a whole number of seconds from 60 to 3600" + useDefault;
  const Case cases[] = {
      {std::nullopt, 300, ""},
      {"[hosts]\nticket = 127.0.0.5\n", 300, ""},
      {"[watch]\ninterval = 60\n", 60, ""},
      {"[watch]\ninterval=3600\n", 3600, ""},
      {"[hosts]\nticket = 127.0.0.5\n[watch]\n interval = 900 \n", 900, ""},
      {"[watch]\ninterval = 59\n", 300, "quenlor: FILE:2: interval: \"59\"" + notSeconds},
      {"[watch]\ninterval = 3601\n", 300, "quenlor: FILE:2: interval: \"3601\"" + notSeconds},
      {"[watch]\ninterval = 5m\n", 300, "quenlor: FILE:2: interval: \"5m\"" + notSeconds},
      {"[watch]\ninterval = -120\n", 300, "quenlor: FILE:2: interval: \"-120\"" + notSeconds},
      {"[watch]\ninterval = 0000120\n", 300, "quenlor: FILE:2: interval: \"0000120\"" + notSeconds},
      {"[watch]\ninterval =\n", 300, "quenlor: FILE:2: interval: no value" + useDefault},
      {"[hosts]\ninterval = 120\n", 300,
       "quenlor: FILE:2: unknown key interval in [hosts] (known: ticket, weather, mobile_weather, "
       "home_page); the line is ignored\n"},
      {"[watch]\nticket = 127.0.0.5\n", 300,
       "quenlor: FILE:2: unknown key ticket in [watch] (known: interval); the line is ignored\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.value_or("(no file)"));
    fs::remove(path_);
    if (c.file) WriteFile(*c.file);
    EXPECT_EQ(ReadCapturingErrors(), Replace(c.errors, "FILE", path_));
    EXPECT_EQ(WatchIntervalSeconds(), c.expected);
  }
}

TEST_F(SettingsTest, TheFileIsReadOnceAndReportedOnce) {
  WriteFile("[hosts]\nticket = 127.0.0.7\nweather = nonsense:0\n");
  EXPECT_NE(ReadCapturingErrors(), "");
  WriteFile("[hosts]\nticket = 127.0.0.8\n");
  testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(TicketHost(), "127.0.0.7");
    EXPECT_EQ(WeatherHost(), kDefaults.weather);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(SettingsTest, ABadVariableIsReportedOnceForEachValue) {
  EXPECT_EQ(ReadCapturingErrors(), "");
  const std::string bad =
      "quenlor: QUENLOR_TICKET_HOST: \"h:0\" is not a host or host:port "
      "(port 1 to 65535); the default 127.0.0.1:8306 is used\n";
  testing::internal::CaptureStderr();
  setenv("QUENLOR_TICKET_HOST", "h:0", 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(TicketHost(), kDefaults.ticket);
  setenv("QUENLOR_TICKET_HOST", "h:1", 1);
  EXPECT_EQ(TicketHost(), "h:1");
  setenv("QUENLOR_TICKET_HOST", "h:0", 1);  // bad again after a good one: said again
  EXPECT_EQ(TicketHost(), kDefaults.ticket);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), bad + bad);
}

#ifdef _WIN32
TEST_F(SettingsTest, WhereTheFileIs) {
  setenv("APPDATA", "C:\\Users\\u\\AppData\\Roaming", 1);
  EXPECT_EQ(SettingsFilePath(), "C:\\Users\\u\\AppData\\Roaming\\quenlor\\quenlor.conf");
  unsetenv("APPDATA");
  EXPECT_EQ(SettingsFilePath(), "");
}
#else
TEST_F(SettingsTest, WhereTheFileIs) {
  struct Case {
    std::optional<std::string> configHome, home;
    std::string expected;
  };
  const Case cases[] = {
      {"/cfg", "/home/u", "/cfg/quenlor/quenlor.conf"},
      {std::nullopt, "/home/u", "/home/u/.config/quenlor/quenlor.conf"},
      {"", "/home/u", "/home/u/.config/quenlor/quenlor.conf"},
      {"relative/cfg", "/home/u", "/home/u/.config/quenlor/quenlor.conf"},  // only absolute counts
      {"/cfg", std::nullopt, "/cfg/quenlor/quenlor.conf"},
      {std::nullopt, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    for (const auto& [name, value] :
         {std::pair{"XDG_CONFIG_HOME", c.configHome}, std::pair{"HOME", c.home}}) {
      if (value) {
        setenv(name, value->c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
    EXPECT_EQ(SettingsFilePath(), c.expected);
  }
}
#endif

#ifndef _WIN32
TEST_F(SettingsTest, TheHomeFolderWhenNoConfigurationFolderIsSet) {
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", root_.c_str(), 1);
  fs::create_directories(root_ + "/.config/quenlor");
  std::ofstream(root_ + "/.config/quenlor/quenlor.conf") << "[hosts]\nhome_page = http://h/\n";
  EXPECT_EQ(ReadCapturingErrors(), "");
  EXPECT_EQ(HomePageAddress(), "http://h/");
}
#endif

}  // namespace
