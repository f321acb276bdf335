// A redirect's Location read into the next hop: made absolute against the hop's URL,
// split into host, port and target, its dot segments resolved.
#include <cstdlib>
#include <vector>

#include "platform/common/http_rules.h"

namespace {

// Splits "http://host[:port]/target" (the scheme compared without case); false for any
// other scheme or a URL without a host.
bool SplitHttpUrl(std::string_view url, std::string* host, std::uint16_t* port,
                  std::string* target) {
  if (!StartsWithNoCase(url, "http://")) return false;
  url.remove_prefix(7);
  std::size_t end = url.find_first_of("/?#");
  std::string_view authority = url.substr(0, end);
  std::string_view rest = end == std::string_view::npos ? std::string_view() : url.substr(end);
  if (std::size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority.remove_prefix(at + 1);
  std::size_t colon = authority.rfind(':');
  if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
    std::string digits(authority.substr(colon + 1));
    authority = authority.substr(0, colon);
    *port =
        digits.empty() ? 80 : static_cast<std::uint16_t>(std::strtoul(digits.c_str(), nullptr, 10));
  } else {
    *port = 80;
  }
  if (authority.empty() || !IsHostName(authority)) return false;
  *host = LowerText(authority);
  std::string path(rest.substr(0, rest.find('#')));
  if (path.empty() || path[0] == '?') path = "/" + path;
  *target = path;
  return true;
}

// Removes the dot segments of a path (without its query).
std::string WithoutDotSegments(const std::string& path) {
  std::vector<std::string> segments;
  std::size_t start = 1;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string segment = path.substr(start, end - start);
    bool last = end == path.size();
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
      if (last) segments.push_back("");
    } else if (segment == ".") {
      if (last) segments.push_back("");
    } else {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  std::string out;
  for (const std::string& segment : segments) out += "/" + segment;
  return out.empty() ? "/" : out;
}

// `location` as an absolute URL, resolved against the URL of `hop`.
std::string AbsoluteLocation(const std::string& location, const Hop& hop) {
  std::size_t colon = location.find(':');
  std::size_t firstSlash = location.find('/');
  if (colon != std::string::npos && colon > 0 &&
      (firstSlash == std::string::npos || colon < firstSlash))
    return location;  // names its scheme
  if (location.starts_with("//")) return "http:" + location;
  std::string origin = "http://" + hop.host;
  if (hop.port != 80) origin += ":" + std::to_string(hop.port);
  const std::string base = hop.target.substr(0, hop.target.find('?'));
  if (location[0] == '/') return origin + location;
  if (location[0] == '?') return origin + base + location;
  return origin + base.substr(0, base.rfind('/') + 1) + location;
}

}  // namespace

bool FollowLocation(std::string_view location, long status, Hop& hop) {
  const std::string given(Trim(location));
  if (given.empty() || HasLineBreakOrZero(given)) return false;
  std::string host, target;
  std::uint16_t port = 80;
  if (!SplitHttpUrl(AbsoluteLocation(given, hop), &host, &port, &target)) return false;
  std::size_t query = target.find('?');
  target = WithoutDotSegments(target.substr(0, query)) +
           (query == std::string::npos ? "" : target.substr(query));
  RedirectHop(std::move(host), port, std::move(target), status, hop);
  return true;
}
