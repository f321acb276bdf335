// Fuzzes the reading of the user's settings file. An input whose first byte is even is the
// whole file; one whose first byte is odd gives one value, put after the key that its second
// byte picks in an otherwise well-formed file. The laws: a host setting is its default or a
// text from the file without blanks, an address starts with http:// or https://, the watch
// interval is 300 or a number of the file from 60 to 3600, every
// rejected value is reported once on its line and under its key, every report line names the
// file, at most 21 lines are written, and reading the same file again gives the same.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "check.h"
#include "platform/settings.h"
#include "settings/program_settings.h"

namespace {

struct Key {
  const char* name;
  Text (*value)();
  const char* fallback;
};

const std::array<Key, 4> kKeys = {{
    {"ticket", TicketHost, "127.0.0.1:8306"},
    {"weather", WeatherHost, "127.0.0.1:8306"},
    {"mobile_weather", WeatherMobileHost, "127.0.0.1:8306"},
    {"home_page", HomePageAddress, "http://127.0.0.1:8306/"},
}};

std::string folder;

// A configuration folder of our own, and none of the variables that would win over the file.
void SetUpOnce() {
  if (!folder.empty()) return;
  char pattern[] = "/tmp/quenlor-settings-fuzz-XXXXXX";
  FUZZ_CHECK(mkdtemp(pattern) != nullptr);
  folder = pattern;
  std::atexit([] { std::filesystem::remove_all(folder); });
  FUZZ_CHECK(mkdir((folder + "/quenlor").c_str(), 0700) == 0 || errno == EEXIST);
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  for (const char* name : {"QUENLOR_TICKET_HOST", "QUENLOR_WEATHER_HOST",
                           "QUENLOR_WEATHER_MOBILE_HOST", "QUENLOR_HOME_PAGE"})
    unsetenv(name);
}

void WriteFile(const std::string& path, const std::string& contents) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(file != nullptr);
  FUZZ_CHECK(std::fwrite(contents.data(), 1, contents.size(), file) == contents.size());
  FUZZ_CHECK(std::fclose(file) == 0);
}

std::string ReadFile(const std::string& path) {
  std::string contents;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  FUZZ_CHECK(file != nullptr);
  char buffer[4096];
  std::size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) contents.append(buffer, count);
  std::fclose(file);
  return contents;
}

struct Reading {
  std::array<Text, 4> values;
  std::string report;
};

// Reads the settings file with standard error going to a file of its own.
Reading ReadSettings() {
  const std::string reportPath = folder + "/report";
  std::fflush(stderr);
  const int saved = dup(2);
  const int report = open(reportPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  FUZZ_CHECK(saved >= 0 && report >= 0);
  dup2(report, 2);
  close(report);
  // What the reading found is said at the first use of a value.
  ReadSettingsFile();
  Reading reading;
  for (std::size_t i = 0; i < kKeys.size(); ++i) reading.values[i] = kKeys[i].value();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  reading.report = ReadFile(reportPath);
  return reading;
}

bool StartsWith(const std::string& text, const std::string& front) {
  return text.compare(0, front.size(), front) == 0;
}

bool HasBlank(const Text& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) <= ' ') return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  SetUpOnce();
  const std::string path = SettingsFilePath();
  FUZZ_CHECK(path == folder + "/quenlor/quenlor.conf");

  const bool oneValue = (data[0] & 1) != 0;
  const Key& key = kKeys[data[1] % kKeys.size()];
  const std::string input(reinterpret_cast<const char*>(data + 2), size - 2);
  if (oneValue && input.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) return 0;
  const std::string contents =
      oneValue ? "[hosts]\n" + std::string(key.name) + " = " + input + "\n" : input;
  WriteFile(path, contents);

  const Reading reading = ReadSettings();
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    const Text& value = reading.values[i];
    if (value == kKeys[i].fallback) continue;
    FUZZ_CHECK(!value.empty());
    FUZZ_CHECK(!HasBlank(value));
    FUZZ_CHECK(contents.find(value) != std::string::npos);
    if (i == 3) {
      FUZZ_CHECK(StartsWith(TextLower(value), "http://") ||
                 StartsWith(TextLower(value), "https://"));
    } else {
      FUZZ_CHECK(value.find('/') == Text::npos);
    }
  }

  // The watch interval is always one the schedule may use.
  const int interval = WatchIntervalSeconds();
  FUZZ_CHECK(interval >= 60 && interval <= 3600);
  FUZZ_CHECK(interval == 300 || contents.find(std::to_string(interval)) != std::string::npos);

  int lines = 0;
  for (std::size_t at = 0; at < reading.report.size();) {
    const std::size_t end = reading.report.find('\n', at);
    FUZZ_CHECK(end != std::string::npos);  // every report is a whole line
    FUZZ_CHECK(StartsWith(reading.report.substr(at), "quenlor: " + path + ":"));
    ++lines;
    at = end + 1;
  }
  FUZZ_CHECK(lines <= 21);

  if (oneValue) {
    const std::size_t index = static_cast<std::size_t>(&key - kKeys.data());
    const std::string line2 = "quenlor: " + path + ":2: " + key.name + ": ";
    if (reading.values[index] == key.fallback && reading.report.empty()) {
      // Only the default itself, written out, is taken without a word.
      FUZZ_CHECK(input.find(key.fallback) != std::string::npos);
    } else if (!reading.report.empty()) {
      FUZZ_CHECK(lines == 1 && StartsWith(reading.report, line2));
      FUZZ_CHECK(reading.values[index] == key.fallback);
    }
    for (std::size_t i = 0; i < kKeys.size(); ++i)
      if (i != index) FUZZ_CHECK(reading.values[i] == kKeys[i].fallback);
  }

  const Reading again = ReadSettings();
  FUZZ_CHECK(again.values == reading.values);
  FUZZ_CHECK(again.report == reading.report);
  return 0;
}
