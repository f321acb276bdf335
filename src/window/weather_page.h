// The weather page shown in the browser control under the form.
#pragma once

#include "platform/text.h"

// The city lookup for a non-empty arrival text, with every byte of it other than A-Z,
// a-z and 0-9 percent-encoded (the GBK bytes go out unchanged on the wire, and nothing
// typed changes the structure of the address); the fixed mobile page otherwise.
Text WeatherPageAddress(const Text& arrival);
// Reads the arrival box and sends the browser to its weather page.
void ShowWeatherPage();
