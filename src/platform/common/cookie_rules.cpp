/*
 * Reads a cookie as a reply sets it into a CookieSetting, and decides which hosts and request
 * paths a cookie matches. SplitSetCookie cuts a header's value into the name and data that
 * ReadCookieSetting takes, and CookieDefaultPath gives the path for a cookie that names none. The
 * functions share no state. The views they hand back point into the caller's text, which must
 * outlive them.
 */
#include "platform/common/cookie_rules.h"

#include <algorithm>
#include <cstring>

#include "platform/common/http_rules.h"
#include "platform/http_client.h"

namespace {

// A Domain or Path attribute longer than this is ignored; so a stored cookie never holds
// more than its name and value and two such attributes.
constexpr std::size_t kAttributeLimit = 1024;

// The lower bound has to come before strchr, which would also find the zero that ends its list.
bool IsTokenByte(unsigned char c) {
  return c > 0x20 && c < 0x7F && !std::strchr("()<>@,;:\\\"/[]?={}", c);
}

// A tab fails as a control byte, while bytes from 0x80 up pass, so UTF-8 values are kept.
bool IsValueByte(unsigned char c) {
  return c >= 0x20 && c != 0x7F && c != ';';
}

}  // namespace

std::optional<CookieSetting> ReadCookieSetting(const std::string& host,
                                               std::string_view defaultPath, std::string_view name,
                                               std::string_view data) {
  const std::string requestHost = LowerText(host);
  std::string_view cookieName = Trim(name);
  if (requestHost.empty() || HasLineBreakOrZero(requestHost) || cookieName.empty() ||
      cookieName.size() > kHttpCookieBytes ||
      !std::all_of(cookieName.begin(), cookieName.end(),
                   [](char c) { return IsTokenByte(static_cast<unsigned char>(c)); }))
    return std::nullopt;
  std::string_view rest = data;
  std::size_t semicolon = rest.find(';');
  // Without a semicolon the position is npos, so substr takes all the data and the attribute loop
  // never runs.
  std::string_view value = Trim(rest.substr(0, semicolon));
  if (value.size() + cookieName.size() > kHttpCookieBytes ||
      !std::all_of(value.begin(), value.end(),
                   [](char c) { return IsValueByte(static_cast<unsigned char>(c)); }))
    return std::nullopt;

  CookieSetting cookie;
  cookie.name = cookieName;
  cookie.value = value;
  cookie.domain = requestHost;
  cookie.path = defaultPath;
  // Each turn moves past the last semicolon and finds the next before it looks at the attribute,
  // so `continue` cannot repeat one. A later Domain or Path overrides an earlier one.
  while (semicolon != std::string_view::npos) {
    rest.remove_prefix(semicolon + 1);
    semicolon = rest.find(';');
    std::string_view attribute = Trim(rest.substr(0, semicolon));
    std::size_t equals = attribute.find('=');
    std::string key = LowerText(Trim(attribute.substr(0, equals)));
    std::string argument(equals == std::string_view::npos ? std::string_view()
                                                          : Trim(attribute.substr(equals + 1)));
    if (HasLineBreakOrZero(argument)) return std::nullopt;
    if (key == "domain") {
      if (argument.size() > kAttributeLimit) continue;
      std::string wanted = LowerText(argument);
      while (!wanted.empty() && wanted.front() == '.') wanted.erase(0, 1);
      if (wanted.empty()) continue;
      // For host "shop.example.com", "example.com" is taken and "com" is refused for want of a
      // dot; a host without a dot can still name itself. An address has no subdomains, so its
      // cookie stays host-only.
      if (wanted == requestHost) {
        cookie.domain = requestHost;
        cookie.hostOnly = IsIpAddress(requestHost);
      } else if (!IsIpAddress(requestHost) && wanted.find('.') != std::string::npos &&
                 DomainMatches(requestHost, wanted)) {
        cookie.domain = wanted;
        cookie.hostOnly = false;
      } else {
        return std::nullopt;  // a reply may never set a cookie of another host
      }
    } else if (key == "path") {
      // An argument that fails this test leaves the path set so far, be it the default or an
      // earlier Path.
      if (argument.size() <= kAttributeLimit && !argument.empty() && argument[0] == '/')
        cookie.path = argument;
    } else if (key == "secure") {
      return std::nullopt;  // over plain http such a cookie could never go out
    } else {
      cookie.attributes.emplace_back(std::move(key), std::move(argument));
    }
  }
  return cookie;
}

bool SplitSetCookie(std::string_view text, std::string_view* name, std::string_view* data) {
  std::string_view pair = text.substr(0, text.find(';'));
  std::size_t equals = pair.find('=');
  if (equals == std::string_view::npos) return false;
  *name = pair.substr(0, equals);
  *data = text.substr(equals + 1);
  return true;
}

std::string_view CookieRequestPath(std::string_view target) {
  target = target.substr(0, target.find_first_of("?#"));
  // "/a/b?x=1" gives "/a/b"; "?x=1" gives "/".
  return target.empty() || target[0] != '/' ? std::string_view("/") : target;
}

// The dot before the suffix keeps "badexample.com" out of "example.com". Case is not folded, so
// both must come in the same case.
bool DomainMatches(std::string_view host, std::string_view domain) {
  return host == domain || (host.size() > domain.size() && host.ends_with(domain) &&
                            host[host.size() - domain.size() - 1] == '.');
}

// "/doc" matches "/doc" and "/doc/a" but not "/docs". `cookiePath` must not be empty, since its
// last byte is read.
bool CookiePathMatches(std::string_view requestPath, std::string_view cookiePath) {
  if (!requestPath.starts_with(cookiePath)) return false;
  return requestPath.size() == cookiePath.size() || cookiePath.back() == '/' ||
         requestPath[cookiePath.size()] == '/';
}

std::string CookieDefaultPath(std::string_view target) {
  std::string_view path = CookieRequestPath(target);
  // CookieRequestPath ensures a leading slash, so rfind finds one: "/a/b" gives "/a", and "/a"
  // gives "/".
  std::size_t slash = path.rfind('/');
  return slash == 0 ? std::string("/") : std::string(path.substr(0, slash));
}
