// The hosts and the address that the program talks to: compiled defaults, each of which
// the environment can override, as on every system.
#include "platform/settings.h"

#include <cstdlib>

namespace {

Text FromEnvironment(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return (value != nullptr && *value != '\0') ? Text(value) : Text(fallback);
}

}  // namespace

Text TicketHost() {
  return FromEnvironment("QUENLOR_TICKET_HOST", "127.0.0.1:8306");
}
Text WeatherHost() {
  return FromEnvironment("QUENLOR_WEATHER_HOST", "127.0.0.1:8306");
}
Text WeatherMobileHost() {
  return FromEnvironment("QUENLOR_WEATHER_MOBILE_HOST", "127.0.0.1:8306");
}
Text HomePageAddress() {
  return FromEnvironment("QUENLOR_HOME_PAGE", "http://127.0.0.1:8306/");
}
