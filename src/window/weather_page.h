// The weather page shown in the browser control under the form.
#pragma once

#include "platform/text.h"

// The city lookup for the arrival text, with every byte of it other than A-Z, a-z and
// 0-9 percent-encoded (the GBK bytes go out unchanged on the wire, and nothing typed
// changes the structure of the address); for the empty text the lookup of no city.
Text CityWeatherAddress(const Text& arrival);
// The page the window opens with: the city lookup for a non-empty arrival text, the
// fixed mobile page otherwise.
Text WeatherPageAddress(const Text& arrival);
// Reads the arrival box and sends the browser to its opening weather page.
void ShowWeatherPage();
