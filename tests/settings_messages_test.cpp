// What the settings say and when: a set ticket host and the sample service in place of the
// unset hosts, the value named in place of a bad one, the watch interval's range, and each
// problem said once.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "support/settings_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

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

}  // namespace
