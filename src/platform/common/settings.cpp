// The settings: the environment, then the user's settings file, then the compiled
// defaults. Where the file lies is the system's (SettingsFilePath, in each backend).
#include "platform/settings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/common/ascii.h"
#include "platform/common/system_settings.h"
#include "platform/log_line.h"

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

// The longest host name the domain system allows.
constexpr std::size_t kLongestHostName = 253;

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
// A settings file holds a few lines; anything larger is not one.
constexpr std::size_t kLargestFile = 64 * 1024;

using FileValues = std::array<std::optional<Text>, kSettingCount>;

// What the readings found, under `stateMutex`: the file's values, and the value of each
// variable as it was last checked, so that a bad one is reported once and not on every use.
std::mutex stateMutex;
bool fileRead = false;
FileValues fileValues;
std::array<std::string, kSettingCount> checkedVariables;
// Every line written about the settings since the last reading, without "quenlor: ".
std::vector<std::string> messages;
// The sample service that the program started in place of the unset hosts; empty when none.
std::string sampleHost;

// Writes one message about the settings on standard error and keeps it for the window.
void Say(const std::string& message) {
  messages.push_back(message);
  const std::string line = "quenlor: " + message + "\n";
  std::fputs(line.c_str(), stderr);
}

// Collects the problems of one reading and writes each as one line on standard error.
struct Report {
  std::string path;
  int problems = 0;
};

void Complain(Report& report, int line, const std::string& message) {
  ++report.problems;
  if (report.problems > kMostReportedProblems + 1) return;
  std::string text = report.path;
  if (report.problems > kMostReportedProblems) {
    text += ": further problems are not shown";
  } else {
    if (line > 0) text += ":" + std::to_string(line);
    text += ": " + message;
  }
  Say(text);
}

bool IsDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsAsciiDigit);
}

// A dotted IPv4 address: four decimal numbers 0 to 255.
bool IsIpv4(std::string_view text) {
  int parts = 0;
  for (;;) {
    const std::size_t dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    if (!IsDigits(part) || part.size() > 3 || std::stoi(std::string(part)) > 255) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return parts == 4;
}

// An IPv6 address as written between brackets: eight groups of one to four hex digits,
// the last two of which may be written as an IPv4 address, and one "::" at most standing
// for one or more groups of zeros.
bool IsIpv6(std::string_view text) {
  const std::size_t gap = text.find("::");
  if (gap != std::string_view::npos && text.find("::", gap + 1) != std::string_view::npos)
    return false;
  // The groups of one side of the gap (or of the whole); false when one is malformed.
  auto countGroups = [](std::string_view side, bool mayEndInIpv4, int& groups) {
    groups = 0;
    if (side.empty()) return true;
    for (;;) {
      const std::size_t colon = side.find(':');
      const std::string_view group = side.substr(0, colon);
      if (colon == std::string_view::npos && mayEndInIpv4 &&
          group.find('.') != std::string_view::npos) {
        groups += 2;
        return IsIpv4(group);
      }
      if (group.empty() || group.size() > 4) return false;
      for (char c : group)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
      ++groups;
      if (colon == std::string_view::npos) return true;
      side.remove_prefix(colon + 1);
    }
  };
  int before = 0, after = 0;
  if (gap == std::string_view::npos) return countGroups(text, true, before) && before == 8;
  return countGroups(text.substr(0, gap), false, before) &&
         countGroups(text.substr(gap + 2), true, after) && before + after <= 7;
}

// "host" or "host:port": a host name (253 characters at most, the longest a name in the
// domain system can be) or IPv4 address, or an IPv6 address in brackets, and a port from
// 1 to 65535; nothing else (no path, no blank, no control byte).
bool IsHost(std::string_view value) {
  std::string_view name = value;
  std::string_view port;
  bool hasPort = false;
  if (!value.empty() && value.front() == '[') {
    const std::size_t close = value.find(']');
    if (close == std::string_view::npos || !IsIpv6(value.substr(1, close - 1))) return false;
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
    if (name.size() > kLongestHostName || !IsHostName(name)) return false;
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

// `text` as a message shows it (see LoggedValue).
std::string Shown(std::string_view text) {
  return LoggedValue(text);
}

std::string Quoted(std::string_view text) {
  return "\"" + Shown(text) + "\"";
}

// What is wrong with a value of `setting`, and what is used in its place.
std::string BadValue(const Setting& setting, std::string_view value, const std::string& used) {
  return Quoted(value) + " is not " + Expected(setting.kind) + "; " + used + " is used";
}

std::string TheDefault(const Setting& setting) {
  return std::string("the default ") + setting.fallback;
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
                 "unknown section [" + Shown(section) +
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
      Complain(report, lineNumber,
               "key " + Shown(key) + " comes before the [hosts] heading; the line is ignored");
      continue;
    }
    if (!sectionKnown) continue;  // reported once, at the section's heading

    std::size_t index = 0;
    while (index < kSettingCount &&
           (section != kSettings[index].section || key != kSettings[index].key))
      ++index;
    if (index == kSettingCount) {
      Complain(report, lineNumber,
               "unknown key " + Shown(key) + " in [" + Shown(section) +
                   "] (known: " + KeysOf(section) + "); the line is ignored");
      continue;
    }
    const Setting& setting = kSettings[index];
    if (value.empty()) {
      Complain(report, lineNumber,
               std::string(key) + ": no value; " + TheDefault(setting) + " is used");
      values[index].reset();
    } else if (!IsValid(setting.kind, value)) {
      Complain(report, lineNumber,
               std::string(key) + ": " + BadValue(setting, value, TheDefault(setting)));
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
  const SettingsFileBytes file = ReadSettingsFileBytes(report.path, kLargestFile);
  switch (file.state) {
    case SettingsFileState::kMissing:
      return values;
    case SettingsFileState::kNotRegular:
      Complain(report, 0,
               std::string("is ") + file.kind + ", not a regular file; the defaults are used");
      return values;
    case SettingsFileState::kTooLarge:
      Complain(report, 0,
               "is larger than " + std::to_string(kLargestFile / 1024) +
                   " KiB, too large for a settings file; the defaults are used");
      return values;
    case SettingsFileState::kUnreadable:
      Complain(
          report, 0,
          std::string("cannot be read (") + std::strerror(file.error) + "); the defaults are used");
      return values;
    case SettingsFileState::kRead:
      break;
  }
  if (file.bytes.find('\0') != std::string::npos) {
    Complain(report, 0, "is not a text file (it holds a zero byte); the defaults are used");
    return values;
  }
  ParseSettings(file.bytes, report, values);
  return values;
}

// The value of the setting's variable, "" when it is unset. A value that is not valid is
// reported once, the first time it is seen, and the file's value or the default stands in.
std::string CheckedVariable(SettingIndex index) {
  const Setting& setting = kSettings[index];
  const char* variable = setting.variable != nullptr ? std::getenv(setting.variable) : nullptr;
  std::string value = variable != nullptr ? variable : "";
  if (value.empty()) return value;
  const bool valid = IsValid(setting.kind, value);
  if (valid) {
    checkedVariables[index] = value;
    return value;
  }
  if (value != checkedVariables[index]) {
    checkedVariables[index] = value;
    const std::optional<Text>& fromFile = fileValues[index];
    const std::string used = fromFile ? "the settings file's " + *fromFile : TheDefault(setting);
    Say(std::string(setting.variable) + ": " + BadValue(setting, value, used));
  }
  return "";
}

// Reads the file and checks every variable: what a reading reports comes at once.
void ReadSettingsLocked() {
  messages.clear();
  fileValues = ReadFileValues();
  fileRead = true;
  checkedVariables = {};
  for (int index = 0; index < kSettingCount; ++index)
    CheckedVariable(static_cast<SettingIndex>(index));
}

Text SettingValue(SettingIndex index) {
  const std::lock_guard<std::mutex> lock(stateMutex);
  if (!fileRead) ReadSettingsLocked();
  std::string variable = CheckedVariable(index);
  if (!variable.empty()) return Text(std::move(variable));
  if (fileValues[index]) return *fileValues[index];
  if (!sampleHost.empty()) {
    if (kSettings[index].kind == ValueKind::Host) return Text(sampleHost);
    if (kSettings[index].kind == ValueKind::Address) return Text("http://" + sampleHost + "/");
  }
  return Text(kSettings[index].fallback);
}

// True when the environment or the file gives the setting a value that is used.
bool IsGiven(SettingIndex index) {
  const std::lock_guard<std::mutex> lock(stateMutex);
  if (!fileRead) ReadSettingsLocked();
  return !CheckedVariable(index).empty() || fileValues[index].has_value();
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

bool TicketHostIsSet() {
  return IsGiven(kTicket);
}

void UseSampleServiceHost(const std::string& host) {
  const std::lock_guard<std::mutex> lock(stateMutex);
  sampleHost = host;
}

std::string SampleServiceHost() {
  const std::lock_guard<std::mutex> lock(stateMutex);
  return sampleHost;
}

std::vector<std::string> SettingsMessages() {
  const std::lock_guard<std::mutex> lock(stateMutex);
  if (!fileRead) ReadSettingsLocked();
  return messages;
}

void ReadSettingsFile() {
  const std::lock_guard<std::mutex> lock(stateMutex);
  ReadSettingsLocked();
}
