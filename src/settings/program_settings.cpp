// The settings: the environment, then the user's settings file, then the compiled
// defaults. Where the file lies, and the reading of its bytes, are the system's
// (platform/settings.h).
#include "settings/program_settings.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/log_line.h"
#include "platform/settings.h"
#include "settings/host_grammar.h"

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

// A broken file (a binary one, say) is not allowed to flood the terminal.
constexpr int kMostReportedProblems = 20;
// A settings file holds a few lines; anything larger is not one.
constexpr std::size_t kLargestFile = 64 * 1024;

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

// A whole number of seconds that a watch may wait.
bool IsWatchSeconds(std::string_view value) {
  if (!IsDigits(value) || value.size() > 4) return false;
  const long number = std::strtol(std::string(value).c_str(), nullptr, 10);
  return number >= kLeastWatchSeconds && number <= kMostWatchSeconds;
}

bool IsValid(ValueKind kind, std::string_view value) {
  switch (kind) {
    case ValueKind::Host:
      return IsHostSetting(value);
    case ValueKind::Address:
      return IsAddressSetting(value);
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

using FileValues = std::array<std::optional<Text>, kSettingCount>;

// One thing a reading found wrong, as it is said once the reading is told: `text`, and when
// `standIn` names a setting, "; <what is used in its place> is used" after it.
struct Problem {
  std::string text;
  std::optional<SettingIndex> standIn;
  bool fileFirst = false;  // the file's value stands in before the default (for a variable)
};

// What the readings found, under `stateMutex`: the file's values, and the value of each
// variable as it was last checked, so that a bad one is reported once and not on every use.
std::mutex stateMutex;
bool fileRead = false;
FileValues fileValues;
std::array<std::string, kSettingCount> checkedVariables;
// What the last reading found and has not said yet; once `told`, a problem is said at once.
std::vector<Problem> untold;
bool told = false;
// Every line written about the settings since the last reading, without "quenlor: ".
std::vector<std::string> messages;
// The sample service that the program started in place of the unset hosts; empty when none.
std::string sampleHost;

// The sample service's value of the setting when the program runs one and the setting is
// a host or an address; empty otherwise.
std::string SampleValue(SettingIndex index) {
  if (sampleHost.empty()) return "";
  if (kSettings[index].kind == ValueKind::Host) return sampleHost;
  if (kSettings[index].kind == ValueKind::Address) return "http://" + sampleHost + "/";
  return "";
}

// The value used when neither the environment nor the file gives one.
std::string DefaultValue(SettingIndex index) {
  std::string sample = SampleValue(index);
  return sample.empty() ? kSettings[index].fallback : sample;
}

// What stands in for a bad value of the setting, as a message names it.
std::string StandIn(const Problem& problem) {
  const SettingIndex index = *problem.standIn;
  if (problem.fileFirst && fileValues[index]) return "the settings file's " + *fileValues[index];
  const std::string sample = SampleValue(index);
  if (!sample.empty()) return "the sample service's " + sample;
  return std::string("the default ") + kSettings[index].fallback;
}

// Writes one message about the settings on standard error and keeps it for the window.
void Say(const Problem& problem) {
  std::string message = problem.text;
  if (problem.standIn) message += "; " + StandIn(problem) + " is used";
  const std::string line = "quenlor: " + message + "\n";
  std::fputs(line.c_str(), stderr);
  messages.push_back(std::move(message));
}

void Note(Problem problem) {
  if (told) {
    Say(problem);
  } else {
    untold.push_back(std::move(problem));
  }
}

// Says what the last reading found, once.
void TellLocked() {
  if (told) return;
  told = true;
  for (const Problem& problem : untold) Say(problem);
  untold.clear();
}

// Collects the problems of one reading of the file.
struct Report {
  std::string path;
  int problems = 0;
};

void Complain(Report& report, int line, const std::string& message,
              std::optional<SettingIndex> standIn = std::nullopt) {
  ++report.problems;
  if (report.problems > kMostReportedProblems + 1) return;
  std::string text = report.path;
  if (report.problems > kMostReportedProblems) {
    text += ": further problems are not shown";
    standIn.reset();
  } else {
    if (line > 0) text += ":" + std::to_string(line);
    text += ": " + message;
  }
  Note({std::move(text), standIn});
}

// The line "[section]": whether it is well formed and its section known, said when not.
struct SectionState {
  std::string_view name;
  bool known = false;
  bool any = false;  // a heading has been seen
};

void ReadHeading(std::string_view line, int lineNumber, Report& report, SectionState& section) {
  if (line.back() != ']') {
    Complain(report, lineNumber, Quoted(line) + " is not a [section] heading; the line is ignored");
    return;
  }
  section.name = TrimBlanks(line.substr(1, line.size() - 2));
  section.any = true;
  section.known = IsKnownSection(section.name);
  if (!section.known)
    Complain(report, lineNumber,
             "unknown section [" + Shown(section.name) +
                 "] (only [hosts] and [watch] are read); its keys are ignored");
}

// The index of `key` in `section`; kSettingCount when there is none.
std::size_t IndexOf(std::string_view section, std::string_view key) {
  std::size_t index = 0;
  while (index < kSettingCount &&
         (section != kSettings[index].section || key != kSettings[index].key))
    ++index;
  return index;
}

// One "key = value" line of the file, which may give a setting its value.
void ReadKeyLine(std::string_view line, int lineNumber, const SectionState& section, Report& report,
                 FileValues& values, std::array<int, kSettingCount>& givenOnLine) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) {
    Complain(report, lineNumber,
             Quoted(line) + " is not \"key = value\" or a [section] heading; the line is ignored");
    return;
  }
  const std::string_view key = TrimBlanks(line.substr(0, equals));
  const std::string_view value = TrimBlanks(line.substr(equals + 1));
  if (key.empty()) {
    Complain(report, lineNumber, Quoted(line) + " has no key; the line is ignored");
    return;
  }
  if (!section.any) {
    Complain(report, lineNumber,
             "key " + Shown(key) + " comes before the [hosts] heading; the line is ignored");
    return;
  }
  if (!section.known) return;  // reported once, at the section's heading
  const std::size_t index = IndexOf(section.name, key);
  if (index == kSettingCount) {
    Complain(report, lineNumber,
             "unknown key " + Shown(key) + " in [" + Shown(section.name) +
                 "] (known: " + KeysOf(section.name) + "); the line is ignored");
    return;
  }
  const Setting& setting = kSettings[index];
  const auto standIn = static_cast<SettingIndex>(index);
  if (value.empty()) {
    Complain(report, lineNumber, std::string(key) + ": no value", standIn);
    values[index].reset();
  } else if (!IsValid(setting.kind, value)) {
    Complain(report, lineNumber,
             std::string(key) + ": " + Quoted(value) + " is not " + Expected(setting.kind),
             standIn);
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

// Reads "key = value" lines of the known sections into `values`.
void ParseSettings(std::string_view contents, Report& report, FileValues& values) {
  std::array<int, kSettingCount> givenOnLine{};
  SectionState section;
  int lineNumber = 0;
  if (contents.substr(0, 3) == "\xEF\xBB\xBF") contents.remove_prefix(3);  // a UTF-8 mark
  while (!contents.empty()) {
    ++lineNumber;
    const std::size_t end = contents.find('\n');
    std::string_view line = contents.substr(0, end);
    contents.remove_prefix(end == std::string_view::npos ? contents.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = TrimBlanks(line);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    if (line.front() == '[') {
      ReadHeading(line, lineNumber, report, section);
    } else {
      ReadKeyLine(line, lineNumber, section, report, values, givenOnLine);
    }
  }
}

// Why the file as a whole is not read, said as its one problem; empty when it is read.
std::string Refusal(const SettingsFileBytes& file) {
  switch (file.state) {
    case SettingsFileState::kMissing:
    case SettingsFileState::kRead:
      break;
    case SettingsFileState::kNotRegular:
      return std::string("is ") + file.kind + ", not a regular file; the defaults are used";
    case SettingsFileState::kTooLarge:
      return "is larger than " + std::to_string(kLargestFile / 1024) +
             " KiB, too large for a settings file; the defaults are used";
    case SettingsFileState::kUnreadable:
      return std::string("cannot be read (") + std::strerror(file.error) +
             "); the defaults are used";
  }
  if (file.bytes.find('\0') != std::string::npos)
    return "is not a text file (it holds a zero byte); the defaults are used";
  return "";
}

FileValues ReadFileValues() {
  FileValues values;
  Report report{SettingsFilePath()};
  if (report.path.empty()) return values;
  const SettingsFileBytes file = ReadSettingsFileBytes(report.path, kLargestFile);
  if (file.state == SettingsFileState::kMissing) return values;
  if (const std::string refusal = Refusal(file); !refusal.empty()) {
    Complain(report, 0, refusal);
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
  if (IsValid(setting.kind, value)) {
    checkedVariables[index] = value;
    return value;
  }
  if (value != checkedVariables[index]) {
    checkedVariables[index] = value;
    Note(
        {std::string(setting.variable) + ": " + Quoted(value) + " is not " + Expected(setting.kind),
         index, true});
  }
  return "";
}

// Reads the file and checks every variable; what they found is said at the next use.
void ReadSettingsLocked() {
  messages.clear();
  untold.clear();
  told = false;
  fileValues = ReadFileValues();
  fileRead = true;
  checkedVariables = {};
  for (int index = 0; index < kSettingCount; ++index)
    CheckedVariable(static_cast<SettingIndex>(index));
}

// Reads the file when it was not yet, and says what the reading found when `tell`.
void ReadOnFirstUseLocked(bool tell) {
  if (!fileRead) ReadSettingsLocked();
  if (tell) TellLocked();
}

Text SettingValue(SettingIndex index) {
  const std::lock_guard<std::mutex> lock(stateMutex);
  ReadOnFirstUseLocked(true);
  std::string variable = CheckedVariable(index);
  if (!variable.empty()) return Text(std::move(variable));
  if (fileValues[index]) return *fileValues[index];
  return Text(DefaultValue(index));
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
  const std::lock_guard<std::mutex> lock(stateMutex);
  ReadOnFirstUseLocked(false);
  // A bad variable seen now for the first time is said with the rest, at the next use.
  return !CheckedVariable(kTicket).empty() || fileValues[kTicket].has_value();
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
  ReadOnFirstUseLocked(true);
  return messages;
}

void ReadSettingsFile() {
  const std::lock_guard<std::mutex> lock(stateMutex);
  ReadSettingsLocked();
}
