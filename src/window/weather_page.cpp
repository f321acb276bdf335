#include "window/weather_page.h"

#include "platform/gui_runtime.h"
#include "settings/program_settings.h"
#include "window/controls.h"

namespace {

bool IsLetterOrDigit(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
         (byte >= '0' && byte <= '9');
}

// Every byte other than a Latin letter or a digit as %XX.
Text PercentEncodeBytes(const Text& text) {
  static const char kHex[] = "0123456789ABCDEF";
  Text encoded;
  // Each byte becomes at most three characters, so the appends never reallocate.
  encoded.reserve(text.size() * 3);
  for (const char c : text) {
    // Plain char may be signed, and a GBK byte would then give a negative index into kHex. As
    // unsigned, 0xB1 splits into 0x0B and 0x01 and comes out as %B1.
    const auto byte = static_cast<unsigned char>(c);
    if (IsLetterOrDigit(byte)) {
      encoded.push_back(c);
    } else {
      encoded.push_back('%');
      encoded.push_back(kHex[byte >> 4]);
      encoded.push_back(kHex[byte & 0x0F]);
    }
  }
  return encoded;
}

}  // namespace

Text CityWeatherAddress(const Text& arrival) {
  return "http://" + WeatherHost() + "/weather/get.asp?city=" + PercentEncodeBytes(arrival);
}

Text WeatherPageAddress(const Text& arrival) {
  if (arrival.empty()) return "http://" + WeatherMobileHost() + "/m/pn12/weather.htm";
  return CityWeatherAddress(arrival);
}

void ShowWeatherPage() {
  BrowserNavigate(kMainWindow, 浏览器, WeatherPageAddress(ComboEditText(kMainWindow, 到站组合框)));
}
