// The program's settings: the hosts and the address that it talks to, and the watch
// interval. Each one comes, in this order, from its environment variable (when set and not
// empty), from the user's settings file (platform/settings.h), or from the compiled
// default, which points at the bundled sample service (at the one that the program started
// itself, when it did).
//
// The settings file is an INI file:
//   [hosts]
//   ticket = 127.0.0.1:8306
//   weather = 127.0.0.1:8306
//   mobile_weather = 127.0.0.1:8306
//   home_page = http://127.0.0.1:8306/
//   [watch]
//   interval = 300
// Any key may be left out; blank lines and lines starting with '#' or ';' are comments.
// The file is read once, when a setting is first asked for, and only when it is a regular
// file of at most 64 KiB: anything else (a FIFO, a device, a huge file) gets one line on
// standard error and the defaults, and nothing ever waits on it. Each problem in it (a
// line that is not "key = value", an unknown key, a value that fails its check) gets one
// line on standard error naming the file, the line and the key, and the value is not used.
// A missing file is no problem.
//
// A value is checked the same way whatever its source (settings/host_grammar.h). A
// variable's value that fails the check gets one line naming the variable, the first time
// it is seen, and the file's value or the default stands in for it. A message quotes at
// most 80 bytes of a line or a value, with control bytes shown as \xNN.
//
// What a reading found is said once, at the first use of a setting's value or of the
// messages after it: by then the sample service that stands in for the unset hosts has
// started, and a message names the value that is really used in place of a bad one.
#pragma once

#include <string>
#include <vector>

#include "platform/text.h"

// QUENLOR_TICKET_HOST, key ticket: the dynamic-query host ("host", "host:port", "[::1]:port").
Text TicketHost();
// QUENLOR_WEATHER_HOST, key weather: the weather-lookup host.
Text WeatherHost();
// QUENLOR_WEATHER_MOBILE_HOST, key mobile_weather: the public weather service's mobile host.
Text WeatherMobileHost();
// QUENLOR_HOME_PAGE, key home_page: the maker's home page (a full http:// or https:// address).
Text HomePageAddress();

// Key interval of [watch]: the seconds between two requests of a watched train, 60 to 3600;
// 300 when the file gives none or one out of that range.
int WatchIntervalSeconds();

// True when the ticket host is set: the environment or the settings file gives it a value
// that passes the check. Reads the file when it was not yet, and says nothing of it.
bool TicketHostIsSet();
// Makes "host:port" of the sample service that the program started the value of every
// host that is not set (the home page: http://host:port/); empty takes that back.
void UseSampleServiceHost(const std::string& host);
// The host given to UseSampleServiceHost; empty when none.
std::string SampleServiceHost();

// Every message about the settings since the file was last read (the file's problems, then
// the variables'), each without the "quenlor: " in front and without its line break; the
// file is read first when it was not yet, and what it found is said now when it was not yet.
std::vector<std::string> SettingsMessages();

// Reads the settings file now, in place of what an earlier reading found; what it finds is
// said at the next use, as after the first reading. The settings read the file themselves
// on first use; a test calls this after changing the file, its folder or the environment.
void ReadSettingsFile();
