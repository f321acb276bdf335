// The settings: the environment, then the user's settings file, then the compiled
// defaults. Where the file lies is the system's (SettingsFilePath, in each backend).
#include "platform/settings.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>

#include "platform/common/ascii.h"

namespace {

enum class ValueKind { Host, Address };

struct Setting {
  const char* key;       // the key in the [hosts] section of the file
  const char* variable;  // the environment variable that overrides it
  const char* fallback;  // the compiled default
  ValueKind kind;
};

enum SettingIndex { kTicket, kWeather, kMobileWeather, kHomePage, kSettingCount };

constexpr std::array<Setting, kSettingCount> kSettings = {{
    {"ticket", "QUENLOR_TICKET_HOST", "127.0.0.1:8306", ValueKind::Host},
    {"weather", "QUENLOR_WEATHER_HOST", "127.0.0.1:8306", ValueKind::Host},
    {"mobile_weather", "QUENLOR_WEATHER_MOBILE_HOST", "127.0.0.1:8306", ValueKind::Host},
    {"home_page", "QUENLOR_HOME_PAGE", "http://127.0.0.1:8306/", ValueKind::Address},
}};

constexpr std::string_view kSection = "hosts";
// A broken file (a binary one, say) is not allowed to flood the terminal.
constexpr int kMostReportedProblems = 20;

using FileValues = std::array<std::optional<Text>, kSettingCount>;

std::mutex fileMutex;
bool fileRead = false;
FileValues fileValues;

// Collects the problems of one reading and writes each as one line on standard error.
struct Report {
  std::string path;
  int problems = 0;
};

void Complain(Report& report, int line, const std::string& message) {
  ++report.problems;
  if (report.problems > kMostReportedProblems + 1) return;
  std::string text = "quenlor: " + report.path;
  if (report.problems > kMostReportedProblems) {
    text += ": further problems are not shown\n";
  } else {
    if (line > 0) text += ":" + std::to_string(line);
    text += ": " + message + "\n";
  }
  std::fputs(text.c_str(), stderr);
}

bool IsDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsAsciiDigit);
}

// "host" or "host:port": a host name or IPv4 address, or an IPv6 address in brackets, and
// a port from 1 to 65535.
bool IsHost(std::string_view value) {
  std::string_view name = value;
  std::string_view port;
  bool hasPort = false;
  if (!value.empty() && value.front() == '[') {
    const std::size_t close = value.find(']');
    if (close == std::string_view::npos || !IsHostName(value.substr(0, close + 1))) return false;
    const std::string_view rest = value.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return false;
      hasPort = true;
      port = rest.substr(1);
    }
    name = {};
  } else {
    const std::size_t colon = value.find(':');
    if (colon != std::string_view::npos) {
      hasPort = true;
      name = value.substr(0, colon);
      port = value.substr(colon + 1);
    }
    if (!IsHostName(name)) return false;
  }
  if (hasPort) {
    if (!IsDigits(port) || port.size() > 5) return false;
    const long number = std::strtol(std::string(port).c_str(), nullptr, 10);
    if (number < 1 || number > 65535) return false;
  }
  return true;
}

// An http:// or https:// address with a host, in printable ASCII without blanks.
bool IsAddress(std::string_view value) {
  std::size_t schemeLength = 0;
  if (StartsWithNoCase(value, "http://")) {
    schemeLength = 7;
  } else if (StartsWithNoCase(value, "https://")) {
    schemeLength = 8;
  } else {
    return false;
  }
  for (unsigned char c : value)
    if (c <= ' ' || c > '~') return false;
  const std::string_view rest = value.substr(schemeLength);
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  return IsHost(authority);
}

const char* Expected(ValueKind kind) {
  return kind == ValueKind::Host ? "a host or host:port (port 1 to 65535)"
                                 : "an http:// or https:// address";
}

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// Reads "key = value" lines of the [hosts] section into `values`.
void ParseSettings(std::string_view contents, Report& report, FileValues& values) {
  std::array<int, kSettingCount> givenOnLine{};
  std::string_view section;
  bool sectionKnown = false;
  bool inAnySection = false;
  int lineNumber = 0;
  if (contents.substr(0, 3) == "\xEF\xBB\xBF") contents.remove_prefix(3);  // a UTF-8 mark
  while (!contents.empty()) {
    ++lineNumber;
    const std::size_t end = contents.find('\n');
    std::string_view line = contents.substr(0, end);
    contents.remove_prefix(end == std::string_view::npos ? contents.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = Trim(line);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;

    if (line.front() == '[') {
      if (line.back() != ']') {
        Complain(report, lineNumber,
                 Quoted(line) + " is not a [section] heading; the line is ignored");
        continue;
      }
      section = Trim(line.substr(1, line.size() - 2));
      inAnySection = true;
      sectionKnown = section == kSection;
      if (!sectionKnown)
        Complain(report, lineNumber,
                 "unknown section [" + std::string(section) +
                     "] (only [hosts] is read); its keys are ignored");
      continue;
    }

    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      Complain(
          report, lineNumber,
          Quoted(line) + " is not \"key = value\" or a [section] heading; the line is ignored");
      continue;
    }
    const std::string_view key = Trim(line.substr(0, equals));
    const std::string_view value = Trim(line.substr(equals + 1));
    if (key.empty()) {
      Complain(report, lineNumber, Quoted(line) + " has no key; the line is ignored");
      continue;
    }
    if (!inAnySection) {
      Complain(
          report, lineNumber,
          "key " + std::string(key) + " comes before the [hosts] heading; the line is ignored");
      continue;
    }
    if (!sectionKnown) continue;  // reported once, at the section's heading

    std::size_t index = 0;
    while (index < kSettingCount && key != kSettings[index].key) ++index;
    if (index == kSettingCount) {
      Complain(report, lineNumber,
               "unknown key " + std::string(key) +
                   " in [hosts] (known: ticket, weather, mobile_weather, home_page); the line is "
                   "ignored");
      continue;
    }
    const Setting& setting = kSettings[index];
    const std::string useDefault = std::string("; the default ") + setting.fallback + " is used";
    const bool valid = setting.kind == ValueKind::Host ? IsHost(value) : IsAddress(value);
    if (value.empty()) {
      Complain(report, lineNumber, std::string(key) + ": no value" + useDefault);
      values[index].reset();
    } else if (!valid) {
      Complain(report, lineNumber,
               std::string(key) + ": " + Quoted(value) + " is not " + Expected(setting.kind) +
                   useDefault);
      values[index].reset();
    } else {
      if (givenOnLine[index] != 0)
        Complain(report, lineNumber,
                 std::string(key) + ": given again (first on line " +
                     std::to_string(givenOnLine[index]) + "); this later value is used");
      values[index] = Text(value);
    }
    givenOnLine[index] = lineNumber;
  }
}

FileValues ReadFileValues() {
  FileValues values;
  Report report{SettingsFilePath()};
  if (report.path.empty()) return values;
  std::FILE* file = std::fopen(report.path.c_str(), "rb");
  if (file == nullptr) {
    if (errno != ENOENT)
      Complain(report, 0,
               std::string("cannot be read (") + std::strerror(errno) + "); the defaults are used");
    return values;
  }
  std::string text;
  char buffer[4096];
  std::size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, count);
  const int readError = std::ferror(file) ? errno : 0;
  std::fclose(file);
  if (readError != 0) {
    Complain(
        report, 0,
        std::string("cannot be read (") + std::strerror(readError) + "); the defaults are used");
    return values;
  }
  if (text.find('\0') != std::string::npos) {
    Complain(report, 0, "is not a text file (it holds a zero byte); the defaults are used");
    return values;
  }
  ParseSettings(text, report, values);
  return values;
}

std::optional<Text> FileValue(SettingIndex index) {
  const std::lock_guard<std::mutex> lock(fileMutex);
  if (!fileRead) {
    fileValues = ReadFileValues();
    fileRead = true;
  }
  return fileValues[index];
}

Text SettingValue(SettingIndex index) {
  const Setting& setting = kSettings[index];
  const char* variable = std::getenv(setting.variable);
  if (variable != nullptr && *variable != '\0') return Text(variable);
  if (std::optional<Text> value = FileValue(index)) return *value;
  return Text(setting.fallback);
}

}  // namespace

Text TicketHost() {
  return SettingValue(kTicket);
}
Text WeatherHost() {
  return SettingValue(kWeather);
}
Text WeatherMobileHost() {
  return SettingValue(kMobileWeather);
}
Text HomePageAddress() {
  return SettingValue(kHomePage);
}

void ReadSettingsFile() {
  FileValues values = ReadFileValues();
  const std::lock_guard<std::mutex> lock(fileMutex);
  fileValues = std::move(values);
  fileRead = true;
}
