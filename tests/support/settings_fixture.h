// The settings tests' fixture: a fresh configuration folder in XDG_CONFIG_HOME (APPDATA on
// Windows), none of the program's variables set, and the four hosts as the settings give them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "platform/settings.h"
#include "settings/program_settings.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef _WIN32
// The environment through the C library's own calls, which keep the process's environment
// in step.
inline void setenv(const char* name, const char* value, int) {
  _putenv_s(name, value);
}
inline void unsetenv(const char* name) {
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
    root_ = (std::filesystem::temp_directory_path() /
             ("quenlor-settings-" + std::to_string(GetTickCount64())))
                .string();
    ASSERT_TRUE(std::filesystem::create_directories(root_));
    path_ = root_ + "\\quenlor\\quenlor.conf";
#else
    char pattern[] = "/tmp/quenlor-settings-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    path_ = root_ + "/quenlor/quenlor.conf";
#endif
    setenv(kConfigurationVariable, root_.c_str(), 1);
    std::filesystem::create_directories(root_ + "/quenlor");
  }

  void TearDown() override {
    std::filesystem::remove_all(root_);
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

inline const Values kDefaults{"127.0.0.1:8306", "127.0.0.1:8306", "127.0.0.1:8306",
                              "http://127.0.0.1:8306/"};

inline Values Current() {
  return {TicketHost(), WeatherHost(), WeatherMobileHost(), HomePageAddress()};
}

inline std::string Replace(std::string text, const std::string& from, const std::string& to) {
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
