#include "cookie_store.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/common/cookie_ledger.h"
#include "platform/common/cookie_rules.h"
#include "wininet_api.h"

namespace {

constexpr const char* kLongAgo = "Thu, 01 Jan 1970 00:00:01 GMT";

// A cookie as the store takes it: read and checked, not yet written.
struct PreparedCookie {
  CookieKey key;
  std::string url;       // "http://<host>/" of the request that sets it
  std::string stored;    // the value and the attributes, in the store's plain form
  bool removal = false;  // its expiry has passed: it takes the cookie out
};

// An expiry for the store: Max-Age turned into an Expires date, since the store reads only
// the latter; 0 or less means the cookie is gone at once.
std::string HttpDate(long long seconds) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::time_t at = static_cast<std::time_t>(seconds);
  std::tm utc{};
  if (gmtime_s(&utc, &at) != 0) return "Fri, 31 Dec 9999 23:59:59 GMT";
  char text[40];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[utc.tm_wday],
                utc.tm_mday, kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min,
                utc.tm_sec);
  return text;
}

// Whether a cookie goes out with a request to `host` for `path`.
bool Covers(const CookieKey& key, const std::string& host, const std::string& path) {
  return (host == key.domain || (!key.hostOnly && DomainMatches(host, key.domain))) &&
         CookiePathMatches(CookieRequestPath(path), key.path);
}

// The names of the cookies in a Cookie line ("name=value; name=value").
std::vector<std::string> NamesInLine(const std::string& line) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start < line.size()) {
    std::size_t end = line.find(';', start);
    if (end == std::string::npos) end = line.size();
    std::string_view pair = Trim(std::string_view(line).substr(start, end - start));
    names.emplace_back(pair.substr(0, pair.find('=')));
    start = end + 1;
  }
  return names;
}

// WinINet's store holds the cookie itself; the index keeps nothing beside its key.
struct InStore {};

// The cookies that this client has put into WinINet's store, with the order of their
// last use, so that the store keeps a browser's limits (see http_client.h): WinINet keeps
// the cookies, and this index takes out those that a limit has no room for. One lock
// guards it; it is kept for the life of the process.
class CookieIndex {
 public:
  // A cookie set in the store, or removed from it when `removal`.
  void Set(const CookieKey& key, bool removal) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!removal) {
      ledger_.Set(key, InStore{});
    } else if (std::optional<Ledger::Entry> found = ledger_.Find(key)) {
      ledger_.Remove(*found);
    }
  }

  // The stored cookies of the names in a Cookie line that went to `host` for `path`, in
  // the order of their creation; they count as used.
  void Sent(const std::string& host, const std::string& path, const std::string& line,
            std::vector<CookieKey>* sent) {
    const std::vector<std::string> names = NamesInLine(line);
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Ledger::Entry> named;
    ledger_.ForEach([&](Ledger::Entry entry) {
      if (Covers(entry->key, host, path) &&
          std::find(names.begin(), names.end(), entry->key.name) != names.end())
        named.push_back(entry);
    });
    std::sort(named.begin(), named.end(),
              [](Ledger::Entry a, Ledger::Entry b) { return a->id < b->id; });
    for (Ledger::Entry entry : named) {
      ledger_.Use(entry);
      if (sent) sent->push_back(entry->key);
    }
  }

  // Counts the `sent` cookies as used now, then brings the store within its limits (see
  // cookie_ledger.h) after cookies of `domains` were set. Returns the cookies to take out
  // of the store.
  std::vector<CookieKey> Evict(const std::vector<std::string>& domains,
                               const std::vector<CookieKey>& sent) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const CookieKey& key : sent)
      if (std::optional<Ledger::Entry> found = ledger_.Find(key)) ledger_.Use(*found);
    std::vector<CookieKey> out;
    // WinINet never hands out a cookie whose time has passed: no cookie here counts as
    // expired.
    ledger_.Trim(
        domains, [](const InStore&) { return false; }, &out);
    return out;
  }

 private:
  using Ledger = CookieLedger<InStore>;
  std::mutex mutex_;
  Ledger ledger_;
};

CookieIndex& Index() {
  static CookieIndex* index = new CookieIndex();
  return *index;
}

void CookiesSent(const std::string& host, const std::string& path, const std::string& line,
                 std::vector<CookieKey>* sent) {
  Index().Sent(host, path, line, sent);
}

// Takes the cookies that the limits leave no room for out of WinINet's store.
void TrimCookies(const std::vector<std::string>& domains, const std::vector<CookieKey>& sent) {
  const WinInet* api = WinInetApi();
  if (!api) return;
  for (const CookieKey& key : Index().Evict(domains, sent)) {
    std::string gone = "gone";
    if (!key.hostOnly) gone += "; domain=" + key.domain;
    gone += "; path=" + key.path + "; expires=" + kLongAgo;
    const std::string url = "http://" + key.domain + "/";
    api->InternetSetCookieExA(url.c_str(), key.name.c_str(), gone.c_str(), INTERNET_COOKIE_HTTPONLY,
                              0);
  }
}

// Whether an Expires date has passed; a date that cannot be read has not.
bool HasPassed(const WinInet& api, const std::string& date) {
  SYSTEMTIME at{};
  if (!api.InternetTimeToSystemTimeA(date.c_str(), &at, 0)) return false;
  FILETIME when{}, now{};
  if (!SystemTimeToFileTime(&at, &when)) return false;
  GetSystemTimeAsFileTime(&now);
  return CompareFileTime(&when, &now) <= 0;
}

// Reads `name` = `data` (the value, then any attributes) as if a reply from
// "http://<host>" for a page under `defaultPath` had set it, under the rules that every
// build shares (common/cookie_rules.h); nothing when the cookie is refused. The store takes
// the cookie as one line of attributes: a host that cannot stand in its URL, or a tab
// inside an attribute, refuses it. Max-Age wins over Expires whatever their order; it goes to the
// store as an Expires date, since the store reads only the latter.
std::optional<PreparedCookie> PrepareCookie(const std::string& host, const std::string& defaultPath,
                                            std::string_view name, std::string_view data) {
  const WinInet* api = WinInetApi();
  if (!api) return std::nullopt;
  const std::string requestHost = LowerText(host);
  if (!IsHostName(requestHost)) return std::nullopt;
  std::optional<CookieSetting> read = ReadCookieSetting(requestHost, defaultPath, name, data);
  if (!read || read->path.find('\t') != std::string::npos) return std::nullopt;

  const std::string domain = read->hostOnly ? std::string() : read->domain;  // empty: host only
  const std::string& path = read->path;
  bool httpOnly = false;
  for (const auto& [key, argument] : read->attributes) {
    if (argument.find('\t') != std::string::npos) return std::nullopt;
    httpOnly = httpOnly || key == "httponly";
  }
  // The store reads an Expires date that begins with a printable byte.
  const auto expiry = ChooseCookieExpiry(read->attributes, [](const std::string& date) {
    const bool readable =
        !date.empty() && static_cast<unsigned char>(date[0]) >= 0x20 && date[0] != 0x7F;
    return readable ? std::optional<std::string>(date) : std::nullopt;
  });
  std::string expires = expiry.expires.value_or("");
  if (expiry.maxAge) {
    const long long seconds = *expiry.maxAge;
    const long long now = static_cast<long long>(std::time(nullptr));
    expires = HttpDate(seconds <= 0 ? 1 : now + std::min(seconds, 1LL << 32));
  }

  // The store reads the attributes from the data; they go to it in one plain form.
  std::string stored(read->value);
  if (!domain.empty()) stored += "; domain=" + domain;
  stored += "; path=" + path;
  if (!expires.empty()) stored += "; expires=" + expires;
  if (httpOnly) stored += "; httponly";
  return PreparedCookie{
      CookieKey{domain.empty() ? requestHost : domain, path, read->name, domain.empty()},
      "http://" + requestHost + "/", std::move(stored),
      !expires.empty() && HasPassed(*api, expires)};
}

// Writes a prepared cookie into the store and the index; `touchedDomains` gains its
// domain. False when the store refuses it.
bool WriteCookie(const PreparedCookie& cookie, std::vector<std::string>* touchedDomains) {
  const WinInet* api = WinInetApi();
  if (!api || !api->InternetSetCookieExA(cookie.url.c_str(), cookie.key.name.c_str(),
                                         cookie.stored.c_str(), INTERNET_COOKIE_HTTPONLY, 0))
    return false;
  Index().Set(cookie.key, cookie.removal);
  if (touchedDomains && std::find(touchedDomains->begin(), touchedDomains->end(),
                                  cookie.key.domain) == touchedDomains->end())
    touchedDomains->push_back(cookie.key.domain);
  return true;
}

// The cookies that the Set-Cookie lines of a reply's header block set, in their order.
std::vector<PreparedCookie> ReplyCookies(const std::string& block, const Hop& hop) {
  const std::string defaultPath = CookieDefaultPath(hop.target);
  std::vector<PreparedCookie> cookies;
  FindLine(block, LineEnd::kCrLf, [&](std::string_view line) {
    if (!StartsWithNoCase(line, "Set-Cookie:")) return false;
    line.remove_prefix(std::strlen("Set-Cookie:"));
    std::string_view name, data;
    if (!SplitSetCookie(line, &name, &data)) return false;  // no name
    if (std::optional<PreparedCookie> cookie = PrepareCookie(hop.host, defaultPath, name, data))
      cookies.push_back(std::move(*cookie));
    return false;
  });
  return cookies;
}

// Which of a reply's cookies are written. A line is passed over when what it sets could
// not outlast this reply: a later line sets the same cookie, or kHttpCookiesPerHost other
// cookies of its domain are set after it, so that the limit would take it out again at
// once. Lines that take a cookie out, and those of the cookies that the request carried
// (`sent`: they count as used after the reply's), are always written. The store ends as if
// every line had been written, without a store call for each of the thousands of lines a
// reply may hold.
std::vector<bool> WorthWriting(const std::vector<PreparedCookie>& cookies,
                               const std::vector<CookieKey>& sent) {
  std::vector<bool> kept(cookies.size(), false);
  std::unordered_set<std::string> setLater;  // domain, path and name of each
  std::unordered_map<std::string, std::size_t> setLaterOfDomain;
  for (std::size_t i = cookies.size(); i-- > 0;) {
    const PreparedCookie& cookie = cookies[i];
    const CookieKey& key = cookie.key;
    if (!setLater.insert(key.domain + '\n' + key.path + '\n' + key.name).second)
      continue;  // overwritten by a later line
    const bool carried = std::find(sent.begin(), sent.end(), key) != sent.end();
    if (cookie.removal) {
      kept[i] = true;
      continue;
    }
    std::size_t& newer = setLaterOfDomain[key.domain];
    kept[i] = carried || newer < kHttpCookiesPerHost;
    ++newer;
  }
  return kept;
}

}  // namespace

void StoreReplyCookies(const std::string& block, const Hop& hop,
                       const std::vector<CookieKey>& sent) {
  const std::vector<PreparedCookie> cookies = ReplyCookies(block, hop);
  const std::vector<bool> kept = WorthWriting(cookies, sent);
  std::vector<std::string> domains;
  for (std::size_t i = 0; i < cookies.size(); ++i)
    if (kept[i]) WriteCookie(cookies[i], &domains);
  TrimCookies(domains, sent);
}

std::string StoredCookieLine(const Hop& hop, std::vector<CookieKey>* sent) {
  const WinInet* api = WinInetApi();
  if (!api) return "";
  const std::string path = hop.target.substr(0, hop.target.find('?'));
  const std::string url = "http://" + hop.host + path;
  DWORD size = 0;
  if (!api->InternetGetCookieExA(url.c_str(), nullptr, nullptr, &size, INTERNET_COOKIE_HTTPONLY,
                                 nullptr) ||
      size == 0)
    return "";
  std::string cookies(size, '\0');
  if (!api->InternetGetCookieExA(url.c_str(), nullptr, cookies.data(), &size,
                                 INTERNET_COOKIE_HTTPONLY, nullptr))
    return "";
  cookies.resize(std::strlen(cookies.c_str()));
  if (cookies.empty() || HasLineBreakOrZero(cookies)) return "";
  CookiesSent(hop.host, path, cookies, sent);
  return "Cookie: " + cookies + "\r\n";
}

bool HttpSetCookie(const std::string& host, const std::string& name, const std::string& data) {
  std::vector<std::string> domains;
  std::optional<PreparedCookie> cookie = PrepareCookie(host, "/", name, data);
  if (!cookie || !WriteCookie(*cookie, &domains)) return false;
  TrimCookies(domains, {});
  return true;
}
