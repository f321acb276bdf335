// The four host settings: environment variable, then the user's settings file, then the
// compiled default; what a broken settings file says on standard error; and where the file
// lies.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/settings_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// One reading of the settings: what stands where the file belongs, the variables set, what
// the settings then give, and what was said.
struct ReadingCase {
  // Goes into the trace of each check, so a failure names its case.
  const char* name;
  std::optional<std::string> file;  // nullopt: no settings file
  std::map<std::string, std::string> environment;
  Values expected;
  // The whole expected text in order, each message with its "quenlor: " prefix and its line end;
  // an empty string means that nothing may be said.
  std::string errors;  // "FILE" stands for the file's path
  // Cases that leave this out get a text file, or none. For the other kinds Check does not look at
  // the file field at all.
  Make make = Make::kText;
};

// A file that gives every host, and what it gives.
const std::string kAllFour =
    "[hosts]\n"
    "ticket = tickets.example:8080\n"
    "weather = weather.example\n"
    "mobile_weather = m.weather.example:81\n"
    "home_page = https://home.example/quenlor/\n";
// The order is ticket, weather, mobile weather, home page, as in the braces of the cases below.
// The values repeat those of kAllFour, so the two must change together.
const Values kFromFile{"tickets.example:8080", "weather.example", "m.weather.example:81",
                       "https://home.example/quenlor/"};

// All cases of one test run in the same process on the same path, so Check has to undo what the
// case before left: the file, the variables and the kept messages.
class SettingsReadingTest : public SettingsTest {
 protected:
  // Reads the settings with each case in place: the values they give, and what they say on
  // standard error and in the window.
  void Check(const std::vector<ReadingCase>& cases) {
    for (const ReadingCase& c : cases) {
      SCOPED_TRACE(c.name);
      // Takes away whatever the last case put here, be it a file, a folder, a FIFO or a link; a
      // link itself is removed, not its target. Without this, mkfifo and create_symlink would fail
      // on an existing name, and a case without a file would read the old one.
      fs::remove_all(path_);
      switch (c.make) {
        case Make::kText:
          // No value leaves the path empty, while an empty string writes a file of zero bytes;
          // these are two different cases.
          if (c.file) WriteFile(*c.file);
          break;
        case Make::kFolder:
          fs::create_directories(path_);
          break;
#ifndef _WIN32
        case Make::kFifo:
          // Nobody ever writes to this FIFO, so a plain blocking open for reading would hang the
          // test. A failed ASSERT leaves Check at once, and the remaining cases are not run.
          ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
          break;
        case Make::kLinkToDevice:
          // The device gives zero bytes without end, so reading up to the end of the file would
          // never finish. The message expected for this case names the device, not the link: the
          // kind is judged by the link's target.
          fs::create_symlink("/dev/zero", path_);
          break;
#endif
      }
      // Finding the prefix at position 0 means that the name starts with it. Only these variables
      // are cleared, so that no host of an earlier case or of the caller's shell gets into this
      // one; the other names in kVariables keep their values.
      for (const char* name : kVariables)
        if (std::string(name).rfind("QUENLOR_", 0) == 0) unsetenv(name);
      // Must follow the clearing above, which would otherwise wipe the case's own variables.
      for (const auto& [name, value] : c.environment) setenv(name.c_str(), value.c_str(), 1);

      // The file and the variables must be in place before this reading, and the values are looked
      // at only after it. The whole text is compared, so a missing, additional or reordered
      // message fails the case.
      EXPECT_EQ(ReadCapturingErrors(), Replace(c.errors, "FILE", path_));
      const Values values = Current();
      // The settings are compared one by one, so that a failure shows which of them is wrong.
      EXPECT_EQ(values.ticket, c.expected.ticket);
      EXPECT_EQ(values.weather, c.expected.weather);
      EXPECT_EQ(values.mobileWeather, c.expected.mobileWeather);
      EXPECT_EQ(values.homePage, c.expected.homePage);
      // The window shows the same messages as standard error.
      std::string kept;
      // The kept messages carry neither the program's prefix nor a line end, so both are added
      // before comparing. As many readings happen in one process, the list may hold only those of
      // the latest one.
      for (const std::string& message : SettingsMessages()) kept += "quenlor: " + message + "\n";
      EXPECT_EQ(kept, Replace(c.errors, "FILE", path_));
    }
  }
};

// Only a regular file of at most 64 KiB is read; nothing else is waited on.
TEST_F(SettingsReadingTest, OnlyASmallRegularTextFileIsRead) {
  // A file of exactly the largest size read, and one byte more.
  const std::string largest = kAllFour + std::string(64 * 1024 - kAllFour.size(), '#');
  // The padding follows the last line end of kAllFour, so it forms one long comment line: the file
  // has exactly 65,536 bytes, gives every host and causes no message. One more "#" makes 65,537,
  // and the whole file is refused. In the binary case the s suffix keeps the bytes from the zero
  // on, where a plain literal would end; its ticket line is valid but is not used either.
  Check({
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
       kAllFour,
       {},
       kDefaults,
       "quenlor: FILE: is a FIFO, not a regular file; the defaults are used\n",
       Make::kFifo},
      {"a link to a device",
       kAllFour,
       {},
       kDefaults,
       "quenlor: FILE: is a character device, not a regular file; the defaults are used\n",
       Make::kLinkToDevice},
#endif
      {"a file of 64 KiB is read", largest, {}, kFromFile, ""},
      {"a file over 64 KiB is not",
       largest + "#",
       {},
       kDefaults,
       "quenlor: FILE: is larger than 64 KiB, too large for a settings file; the defaults are "
       "used\n"},
      {"an empty file", "", {}, kDefaults, ""},
      {"a binary file",
       "[hosts]\nticket = 127.0.0.5\n\0\x01\x02"s,
       {},
       kDefaults,
       "quenlor: FILE: is not a text file (it holds a zero byte); the defaults are used\n"},
  });
}

// The source is chosen for each key by itself: one variable set, or one key left out, does not
// change where the other three values come from.
TEST_F(SettingsReadingTest, EnvironmentThenFileThenDefault) {
  // In the last case a byte-order mark that was not skipped would stand before the "#", and the
  // first line would be reported instead of passing as a comment. A carriage return left at a
  // line's end would likewise become part of the ticket's value.
  Check({
      {"every key from the file", kAllFour, {}, kFromFile, ""},
      {"keys left out keep their defaults",
       "[hosts]\nweather = 10.0.0.2:9000\n",
       {},
       {kDefaults.ticket, "10.0.0.2:9000", kDefaults.mobileWeather, kDefaults.homePage},
       ""},
      {"a variable beats the file",
       kAllFour,
       {{"QUENLOR_TICKET_HOST", "127.0.0.2:1"}, {"QUENLOR_HOME_PAGE", "http://127.0.0.3/"}},
       {"127.0.0.2:1", kFromFile.weather, kFromFile.mobileWeather, "http://127.0.0.3/"},
       ""},
      {"a variable beats the default",
       std::nullopt,
       {{"QUENLOR_WEATHER_MOBILE_HOST", "127.0.0.4:5"}},
       {kDefaults.ticket, kDefaults.weather, "127.0.0.4:5", kDefaults.homePage},
       ""},
      {"an empty variable counts as unset",
       kAllFour,
       {{"QUENLOR_WEATHER_HOST", ""}},
       kFromFile,
       ""},
      {"comments, blanks, CRLF, a byte-order mark and spacing",
       "\xEF\xBB\xBF# my hosts\r\n\r\n  [ hosts ]  \r\n; the ticket host\r\n"
       "ticket=127.0.0.9:7000\r\n\tweather   =   [::1]:8306  \r\n",
       {},
       {"127.0.0.9:7000", "[::1]:8306", kDefaults.mobileWeather, kDefaults.homePage},
       ""},
  });
}

// Each problem of the file is one line that names the file, the line and the key; the value
// is not used.
TEST_F(SettingsReadingTest, EachProblemOfTheFileIsOneLine) {
  std::string manyBadLines = "[hosts]\n";
  std::string firstTwentyReported;
  for (int line = 2; line <= 26; ++line) {
    manyBadLines += "x\n";
    if (line <= 21)
      firstTwentyReported += "quenlor: FILE:" + std::to_string(line) +
                             ": \"x\" is not \"key = value\" or a [section] heading; the line is "
                             "ignored\n";
  }
  Check({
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
      {"twenty problems are reported, then one line for the rest",
       manyBadLines + "ticket = 127.0.0.5\n",
       {},
       {"127.0.0.5", kDefaults.weather, kDefaults.mobileWeather, kDefaults.homePage},
       firstTwentyReported + "quenlor: FILE: further problems are not shown\n"},
  });
}

// Refusing a value moves on to the next source: a bad variable falls back to a good value in the
// file, and to the default when the file has none.
TEST_F(SettingsReadingTest, EveryValueIsCheckedWhateverItsSource) {
  // Values of 60,000 bytes in the file (which holds no more than 64 KiB) and of 30,000 in
  // a variable (Windows allows no longer one): a message quotes their first 80.
  const std::string longLine = "127.0.0.1:8306/" + std::string(60000, 'x');
  // The slash after the port is what makes these long values invalid as hosts; the length then
  // tests the quoting.
  const std::string longValue = "127.0.0.1:8306/" + std::string(30000, 'x');
  const std::string longShown = "127.0.0.1:8306/" + std::string(65, 'x') + "...";
  // Labels of 63 letters and a dot, and a last one of 61: 253 characters.
  const std::string longestName = std::string(63, 'a') + "." + std::string(63, 'b') + "." +
                                  std::string(63, 'c') + "." + std::string(61, 'd');
  // Follows the quoted value in a message. It fits only where the default is the fallback; the
  // case in which the file's value remains writes its messages out in full.
  const std::string notHost =
      " is not a host or host:port (port 1 to 65535); the default "
      "127.0.0.1:8306 is used\n";
  const std::string notAddress =
      " is not an http:// or https:// address; the default http://127.0.0.1:8306/ is used\n";
  Check({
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
       kAllFour,
       {{"QUENLOR_TICKET_HOST", "127.0.0.1:0"}, {"QUENLOR_HOME_PAGE", "javascript:alert(1)"}},
       kFromFile,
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
  });
}

#ifdef _WIN32
TEST_F(SettingsTest, WhereTheFileIs) {
  setenv("APPDATA", "C:\\Users\\u\\AppData\\Roaming", 1);
  EXPECT_EQ(SettingsFilePath(), "C:\\Users\\u\\AppData\\Roaming\\quenlor\\quenlor.conf");
  unsetenv("APPDATA");
  // Without APPDATA there is no other place to look, and the path is empty.
  EXPECT_EQ(SettingsFilePath(), "");
}

// A profile folder whose name the ANSI code page cannot carry: the file is found, read and
// named in UTF-8, as the window and the messages show it.
TEST_F(SettingsTest, AFolderOutsideTheAnsiCodePageIsFoundAndNamed) {
  // Built from a wide literal, so the three characters reach the file system without passing
  // through the ANSI code page.
  const std::filesystem::path folder =
      std::filesystem::path(root_) / std::filesystem::path(L"\u7528\u6237\u0444");
  // The same three characters as UTF-8 bytes: U+7528 is E7 94 A8, U+6237 is E6 88 B7 and U+0444 is
  // D1 84. This is the form expected in the path and in the messages.
  const std::string utf8Folder = root_ + "\\\xE7\x94\xA8\xE6\x88\xB7\xD1\x84";
  std::filesystem::create_directories(folder / "quenlor");
  std::ofstream(folder / "quenlor" / "quenlor.conf", std::ios::binary)
      << "[hosts]\nticket = 127.0.0.9:1234\nweather = no host\n";
  // The wide call is needed because a narrow one would take the folder's name through the ANSI
  // code page and lose characters.
  ASSERT_EQ(_wputenv_s(L"APPDATA", folder.wstring().c_str()), 0);
  EXPECT_EQ(SettingsFilePath(), utf8Folder + "\\quenlor\\quenlor.conf");
  const std::string errors = ReadCapturingErrors();
  EXPECT_EQ(TicketHost(), "127.0.0.9:1234");
  // Only the start of the message is compared, up to the line number and the key; the full text is
  // printed on failure.
  EXPECT_EQ(errors.rfind("quenlor: " + utf8Folder + "\\quenlor\\quenlor.conf:3: weather", 0), 0u)
      << errors;
}
#else
TEST_F(SettingsTest, WhereTheFileIs) {
  struct Case {
    // No value means that the variable is unset, an empty string that it is set but empty.
    std::optional<std::string> configHome, home;
    std::string expected;
  };
  // An absolute XDG_CONFIG_HOME wins and needs no HOME. If it is unset, empty or relative, .config
  // under HOME is taken; with neither variable the path is empty.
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
        // Unsetting matters as much as setting: otherwise the value of the case before, or of the
        // user's own session, would still decide the path.
        unsetenv(name);
      }
    }
    // The path has to follow the environment at each call; one remembered from the first case
    // would fail the later ones.
    EXPECT_EQ(SettingsFilePath(), c.expected);
  }
}
#endif

#ifndef _WIN32
TEST_F(SettingsTest, TheHomeFolderWhenNoConfigurationFolderIsSet) {
  // An absolute value here would win over HOME, and the file written below would not be found.
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", root_.c_str(), 1);
  // Opening a stream for writing does not create folders, so they must exist first.
  fs::create_directories(root_ + "/.config/quenlor");
  std::ofstream(root_ + "/.config/quenlor/quenlor.conf") << "[hosts]\nhome_page = http://h/\n";
  // Reads the file just written, so it must come before the look at the home page; a valid file is
  // read without a message.
  EXPECT_EQ(ReadCapturingErrors(), "");
  EXPECT_EQ(HomePageAddress(), "http://h/");
}
#endif

}  // namespace
