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

// The host part of `url` that starts at `start`, with its port, lower-cased.
Text HostWithPort(const Text& url, int start) {
  int slash = TextFind(url, "/", start);
  Text host = From(url, start);
  if (slash > 0) host.resize(static_cast<std::size_t>(slash - start));
  return TextLower(host);
}

// The host part without its port.
Text WithoutPort(Text hostPort) {
  int colon = PortColon(hostPort);
  if (colon > 0) hostPort.resize(static_cast<std::size_t>(colon - 1));
  return hostPort;
}

// The path of `url` whose host `host` is looked for from `start`.
Text PathAfter(const Text& url, const Text& host, int start) {
  int at = TextFindNoCase(url, host, start);
  int slash = TextFind(url, "/", at);
  return slash > 0 ? From(url, slash) : Text("/");
}

std::int32_t PortOf(const Text& hostPort) {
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

}  // namespace

Text UrlHost(const Text& url, bool keepPort) {
  const Text hostPort = HostWithPort(url, HostStart(url));
  return keepPort ? hostPort : WithoutPort(hostPort);
}

Text UrlPath(const Text& url) {
  return PathAfter(url, UrlHost(url), HostStart(url));
}

std::int32_t UrlPort(const Text& url) {
  return PortOf(UrlHost(url, true));
}

UrlPieces SplitUrl(const Text& url) {
  const int start = HostStart(url);
  UrlPieces pieces;
  pieces.hostWithPort = HostWithPort(url, start);
  pieces.host = WithoutPort(pieces.hostWithPort);
  pieces.path = PathAfter(url, pieces.host, start);
  pieces.port = PortOf(pieces.hostWithPort);
  return pieces;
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
