#include "net/url.h"

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace {

// Constants that are never destroyed: a worker abandoned at the program's end may still
// build its request while the program's static objects go.
constexpr std::string_view kScheme = "http://";
constexpr std::string_view kDefaultAccept =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
    "application/x-shockwave-flash, application/vnd.ms-excel, "
    "application/vnd.ms-powerpoint, application/msword, */*\r\n";
constexpr std::string_view kDefaultLanguage = "Accept-Language: zh-cn\r\n";
constexpr std::string_view kDefaultContentType =
    "Content-Type: application/x-www-form-urlencoded\r\n";

// The bytes of `text` from the 1-based position `from` on ("" past the end).
Text From(const Text& text, int from) {
  std::size_t start = static_cast<std::size_t>(from < 1 ? 0 : from - 1);
  return start < text.size() ? text.substr(start) : Text();
}

bool Lacks(const Text& headers, const Text& name) {
  return TextFindNoCase(headers, name) < 0;
}

// The host is looked for from where it starts, so that a host such as "h" or "tp" is not
// found inside the scheme prefix itself.
int HostStart(const Text& url) {
  int scheme = TextFind(url, Text(kScheme));
  return scheme > 0 ? scheme + static_cast<int>(kScheme.size()) : 1;
}

// The position of the colon that starts the port in a host part (-1 when there is none):
// the first colon, or for an IPv6 address in brackets the first one after the bracket.
int PortColon(const Text& hostPart) {
  int from = 1;
  if (!hostPart.empty() && hostPart.front() == '[') {
    const int close = TextFind(hostPart, "]");
    if (close > 0) from = close + 1;
  }
  return TextFind(hostPart, ":", from);
}

}  // namespace

Text UrlHost(const Text& url, bool keepPort) {
  int start = HostStart(url);
  int slash = TextFind(url, "/", start);
  Text host = From(url, start);
  if (slash > 0) host.resize(static_cast<std::size_t>(slash - start));
  if (!keepPort) {
    int colon = PortColon(host);
    if (colon > 0) host.resize(static_cast<std::size_t>(colon - 1));
  }
  return TextLower(host);
}

Text UrlPath(const Text& url) {
  int host = TextFindNoCase(url, UrlHost(url), HostStart(url));
  int slash = TextFind(url, "/", host);
  return slash > 0 ? From(url, slash) : Text("/");
}

std::int32_t UrlPort(const Text& url) {
  Text hostPort = UrlHost(url, true);
  int colon = PortColon(hostPort);
  if (colon < 0) return 80;
  double value = std::trunc(TextToNumber(From(hostPort, colon + 1)));
  // Out-of-range numbers saturate instead of overflowing the conversion.
  constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();
  if (std::isnan(value)) return 0;
  if (value <= kLowest) return kLowest;
  if (value >= kHighest) return kHighest;
  return static_cast<std::int32_t>(value);
}

Text BuildRequestHeaders(const Text& headers, const Text& url, const Text& method,
                         const Text& body) {
  Text h = headers;
  if (Lacks(h, "Accept: ")) h += kDefaultAccept;
  if (Lacks(h, "Referer: ")) h += "Referer: " + url + "\r\n";
  if (Lacks(h, "Accept-Language: ")) h += kDefaultLanguage;
  if (TextUpper(method) == "POST" && !body.empty()) {
    if (Lacks(h, "Content-Type: ")) h += kDefaultContentType;
    h += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  }
  return h;
}
