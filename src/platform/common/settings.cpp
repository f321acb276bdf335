// The settings: the environment, then the user's settings file, then the compiled
// defaults. Where the file lies is the system's (SettingsFilePath, in each backend).
#include "platform/settings.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>

namespace {

enum class ValueKind { Host, Address, WatchSeconds };

struct Setting {
  const char* section;   // the section of the file that holds the key
  const char* key;       // the key in that section
  const char* variable;  // the environment variable that overrides it; none when null
  const char* fallback;  // the compiled default
  ValueKind kind;
};

enum SettingIndex { kTicket, kWeather, kMobileWeather, kHomePage, kWatchInterval, kSettingCount };

constexpr std::array<Setting, kSettingCount> kSettings = {{
    {"hosts", "ticket", "QUENLOR_TICKET_HOST", "127.0.0.1:8306", ValueKind::Host},
    {"hosts", "weather", "QUENLOR_WEATHER_HOST", "127.0.0.1:8306", ValueKind::Host},
    {"hosts", "mobile_weather", "QUENLOR_WEATHER_MOBILE_HOST", "127.0.0.1:8306", ValueKind::Host},
    {"hosts", "home_page", "QUENLOR_HOME_PAGE", "http://127.0.0.1:8306/", ValueKind::Address},
    {"watch", "interval", nullptr, "300", ValueKind::WatchSeconds},
}};

// The seconds between two requests of a watched train.
constexpr long kLeastWatchSeconds = 60;
constexpr long kMostWatchSeconds = 3600;

bool IsKnownSection(std::string_view section) {
  for (const Setting& setting : kSettings)
    if (section == setting.section) return true;
  return false;
}

// The keys of `section`, for the message about one that is not among them.
std::string KeysOf(std::string_view section) {
  std::string keys;
  for (const Setting& setting : kSettings) {
    if (section != setting.section) continue;
    if (!keys.empty()) keys += ", ";
    keys += setting.key;
  }
  return keys;
}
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

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool IsHostNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_';
}

bool IsDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// "host" or "host:port": a host name or IPv4 address, or an IPv6 address in brackets, and
// a port from 1 to 65535.
bool IsHost(std::string_view value) {
  std::string_view name = value;
  std::string_view port;
  bool hasPort = false;
  if (!value.empty() && value.front() == '[') {
    const std::size_t close = value.find(']');
    if (close == std::string_view::npos || close == 1) return false;
    for (char c : value.substr(1, close - 1))
      if (!(std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.')) return false;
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
    if (name.empty()) return false;
    for (char c : name)
      if (!IsHostNameCharacter(c)) return false;
  }
  if (hasPort) {
    if (!IsDigits(port) || port.size() > 5) return false;
    const long number = std::strtol(std::string(port).c_str(), nullptr, 10);
    if (number < 1 || number > 65535) return false;
  }
  return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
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

// A whole number of seconds that a watch may wait.
bool IsWatchSeconds(std::string_view value) {
  if (!IsDigits(value) || value.size() > 4) return false;
  const long number = std::strtol(std::string(value).c_str(), nullptr, 10);
  return number >= kLeastWatchSeconds && number <= kMostWatchSeconds;
}

bool IsValid(ValueKind kind, std::string_view value) {
  switch (kind) {
    case ValueKind::Host:
      return IsHost(value);
    case ValueKind::Address:
      return IsAddress(value);
    case ValueKind::WatchSeconds:
      return IsWatchSeconds(value);
  }
  return false;
}

const char* Expected(ValueKind kind) {
  switch (kind) {
    case ValueKind::Host:
      return "a host or host:port (port 1 to 65535)";
    case ValueKind::Address:
      return "an http:// or https:// address";
    case ValueKind::WatchSeconds:
      return "a whole number of seconds from 60 to 3600";
  }
  return "";
}

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// Reads "key = value" lines of the known sections into `values`.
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
      sectionKnown = IsKnownSection(section);
      if (!sectionKnown)
        Complain(report, lineNumber,
                 "unknown section [" + std::string(section) +
                     "] (only [hosts] and [watch] are read); its keys are ignored");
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
    while (index < kSettingCount &&
           (section != kSettings[index].section || key != kSettings[index].key))
      ++index;
    if (index == kSettingCount) {
      Complain(report, lineNumber,
               "unknown key " + std::string(key) + " in [" + std::string(section) +
                   "] (known: " + KeysOf(section) + "); the line is ignored");
      continue;
    }
    const Setting& setting = kSettings[index];
    const std::string useDefault = std::string("; the default ") + setting.fallback + " is used";
    const bool valid = IsValid(setting.kind, value);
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
  const char* variable = setting.variable != nullptr ? std::getenv(setting.variable) : nullptr;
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

int WatchIntervalSeconds() {
  return static_cast<int>(std::strtol(SettingValue(kWatchInterval).c_str(), nullptr, 10));
}

void ReadSettingsFile() {
  FileValues values = ReadFileValues();
  const std::lock_guard<std::mutex> lock(fileMutex);
  fileValues = std::move(values);
  fileRead = true;
}
