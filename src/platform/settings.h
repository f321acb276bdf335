// The hosts and the address that the program talks to. Each one comes, in this order, from
// its environment variable (when set and not empty), from the [hosts] section of the user's
// settings file, or from the compiled default, which points at the bundled sample service
// (at the one that the program started itself, when it did).
//
// The settings file is SettingsFilePath(), an INI file:
//   [hosts]
//   ticket = 127.0.0.1:8306
//   weather = 127.0.0.1:8306
//   mobile_weather = 127.0.0.1:8306
//   home_page = http://127.0.0.1:8306/
//   [watch]
//   interval = 300
// Any key may be left out; blank lines and lines starting with '#' or ';' are comments.
// The file is read once, when the first of the four is asked for, and only when it is a
// regular file of at most 64 KiB: anything else (a FIFO, a device, a huge file) gets one
// line on standard error and the defaults, and nothing ever waits on it. Each problem in it
// (a line that is not "key = value", an unknown key, a value that is not a host) gets one
// line on standard error naming the file, the line and the key, and the value is not used.
// A missing file is no problem.
//
// A value is checked the same way whatever its source: a host is a name, an IPv4 address
// or an IPv6 address in brackets, with an optional port 1 to 65535, and nothing else; the
// home page is an http:// or https:// address. A variable's value that fails the check gets
// one line naming the variable, the first time it is seen, and the file's value or the
// default stands in for it. A message quotes at most 80 bytes of a line or a value, with
// control bytes shown as \xNN.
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

// $XDG_CONFIG_HOME/quenlor/quenlor.conf, or ~/.config/quenlor/quenlor.conf when
// XDG_CONFIG_HOME is unset, empty or not an absolute path; empty when neither that nor
// HOME gives a folder.
std::string SettingsFilePath();

// True when the ticket host is set: the environment or the settings file gives it a value
// that passes the check.
bool TicketHostIsSet();
// Makes "host:port" of the sample service that the program started the value of every
// host that is not set (the home page: http://host:port/); empty takes that back.
void UseSampleServiceHost(const std::string& host);
// The host given to UseSampleServiceHost; empty when none.
std::string SampleServiceHost();

// Every message about the settings written on standard error since the file was last
// read (the file's problems, then the variables'), each without the "quenlor: " in front
// and without its line break; the file is read first when it was not yet.
std::vector<std::string> SettingsMessages();

// Reads the settings file now, in place of what an earlier reading found. The four above
// do this themselves on first use; a test calls it after changing the file or its folder.
void ReadSettingsFile();
