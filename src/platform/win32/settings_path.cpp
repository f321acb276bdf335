// Where the user's settings file lies on Windows: %APPDATA%\quenlor\quenlor.conf, in the
// user's roaming application data.
#include <cstdlib>

#include "platform/settings.h"

std::string SettingsFilePath() {
  const char* appData = std::getenv("APPDATA");
  if (appData == nullptr || appData[0] == '\0') return {};
  return std::string(appData) + "\\quenlor\\quenlor.conf";
}
