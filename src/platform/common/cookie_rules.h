// How a cookie that a reply sets (or that HttpSetCookie gives) reads, the same for every
// cookie store (platform/http_client.h): the name and value, the Domain and Path rules, the
// refusals of a Secure cookie and of bytes that a cookie cannot hold, and which attribute
// gives the expiry. How each store reads a date and what it does with the other
// attributes is its own.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

struct CookieSetting {
  std::string name;
  std::string value;
  std::string domain;    // the host that set it, or the domain whose hosts all get it
  bool hostOnly = true;  // sent to `domain` itself only, not to its subdomains
  std::string path;
  // The attributes other than Domain, Path and Secure, in their order: the name lower-case,
  // the argument trimmed (empty without "=").
  std::vector<std::pair<std::string, std::string>> attributes;
};

// Reads the cookie that a reply from `host` to a request whose cookies default to
// `defaultPath` sets as `name` with `data` (the value, then its attributes). Nothing when
// it may not be stored: an empty host or one with a line break or a zero byte, a name that
// is no plain token, name and value longer than kHttpCookieBytes together, a value with
// bytes a cookie cannot hold, an attribute with a line break or a zero byte, a Domain that
// does not domain-match the host (a reply never sets a cookie of another host), or Secure
// (such a cookie could never go out over http). A Domain or Path longer than 1024 bytes is
// ignored, as browsers ignore it.
std::optional<CookieSetting> ReadCookieSetting(const std::string& host,
                                               std::string_view defaultPath, std::string_view name,
                                               std::string_view data);

// What gives a cookie its expiry: Max-Age wins over Expires whatever their order.
template <typename Date>
struct CookieExpiry {
  std::optional<long long> maxAge;  // the seconds of the last Max-Age that begins with a number
  std::optional<Date> expires;      // without one, the last Expires that the store can read
};

// The expiry of a cookie with `attributes` (CookieSetting::attributes); `readDate` reads
// an Expires argument as the store takes it (a std::optional, empty when the store cannot
// read it).
template <typename ReadDate>
auto ChooseCookieExpiry(const std::vector<std::pair<std::string, std::string>>& attributes,
                        ReadDate&& readDate) {
  CookieExpiry<typename std::invoke_result_t<ReadDate&, const std::string&>::value_type> expiry;
  for (const auto& [key, argument] : attributes) {
    if (key == "expires" && !expiry.maxAge) {
      if (auto date = readDate(argument)) expiry.expires = std::move(*date);
    } else if (key == "max-age") {
      char* end = nullptr;
      const long long seconds = std::strtoll(argument.c_str(), &end, 10);
      if (end != argument.c_str()) expiry.maxAge = seconds;
    }
  }
  return expiry;
}

// The name and the data (value and attributes) of one Set-Cookie header's value: the name
// is what stands before the first "=" of its name-value pair; false when there is none.
bool SplitSetCookie(std::string_view text, std::string_view* name, std::string_view* data);

// The path of a request's target without its query, "/" when it does not begin with one:
// what a cookie's path is matched against.
std::string_view CookieRequestPath(std::string_view target);

// Whether `host` lies in `domain`: it is the domain, or a name that ends in "." and the
// domain.
bool DomainMatches(std::string_view host, std::string_view domain);

// Whether a cookie of `cookiePath` goes with a request for `requestPath` (as
// CookieRequestPath gives it): the cookie's path is the request's, or a directory above
// it.
bool CookiePathMatches(std::string_view requestPath, std::string_view cookiePath);

// The path that a cookie naming none gets from the request's target (path and query): the
// directory of its path, "/" when the path does not begin with one.
std::string CookieDefaultPath(std::string_view target);
