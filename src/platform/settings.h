// The hosts and the address that the program talks to. Compiled defaults point at
// the bundled sample service; each can be overridden from the environment.
#pragma once

#include "platform/text.h"

Text TicketHost();         // QUENLOR_TICKET_HOST, the dynamic-query host ("host" or "host:port")
Text WeatherHost();        // QUENLOR_WEATHER_HOST, the weather-lookup host
Text WeatherMobileHost();  // QUENLOR_WEATHER_MOBILE_HOST, the public weather service's mobile host
Text HomePageAddress();    // QUENLOR_HOME_PAGE, the maker's home page (a full address)
