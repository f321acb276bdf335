#include "platform/curl/cookie_store.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <list>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "platform/common/cookie_rules.h"
#include "platform/common/http_rules.h"
#include "platform/http_client.h"

namespace {

struct Cookie {
  std::string name;
  std::string value;
  std::string domain;  // the host that set it, or the domain whose hosts all get it
  std::string path;
  bool hostOnly = true;   // sent to `domain` itself only, not to its subdomains
  long long expires = 0;  // seconds since the epoch; 0 for a cookie of the session
  std::uint64_t id = 0;   // the order of creation, kept when the cookie is replaced
  std::uint64_t used = 0;
};

// One cookie as a response sets it: a cookie to store, or (when its expiry has passed)
// the removal of the stored cookie of the same name, domain and path.
struct Setting {
  Cookie cookie;
  bool removal = false;
};

long long Now() {
  return static_cast<long long>(std::time(nullptr));
}

bool Expired(const Cookie& cookie, long long now) {
  return cookie.expires != 0 && cookie.expires <= now;
}

bool PathMatches(std::string_view requestPath, const std::string& cookiePath) {
  if (requestPath.substr(0, cookiePath.size()) != cookiePath) return false;
  return requestPath.size() == cookiePath.size() || cookiePath.back() == '/' ||
         requestPath[cookiePath.size()] == '/';
}

// The keys under which the cookies that `host` may receive are stored: the host itself
// and, for a host name, every domain it belongs to.
std::vector<std::string_view> DomainsOf(std::string_view host) {
  std::vector<std::string_view> domains{host};
  if (IsIpAddress(host)) return domains;
  for (std::size_t dot = host.find('.'); dot != std::string_view::npos;
       dot = host.find('.', dot + 1))
    if (dot + 1 < host.size()) domains.push_back(host.substr(dot + 1));
  return domains;
}

// Reads the cookie that a response from `host` sets as `name` with `data` (the value,
// then its attributes), or nothing when it may not be stored. Max-Age wins over Expires
// whatever their order; an Expires date that libcurl cannot read is ignored.
std::optional<Setting> ReadSetting(const std::string& host, std::string_view defaultPath,
                                   std::string_view name, std::string_view data) {
  std::optional<CookieSetting> read = ReadCookieSetting(host, defaultPath, name, data);
  if (!read) return std::nullopt;
  Setting setting;
  Cookie& cookie = setting.cookie;
  cookie.name = std::move(read->name);
  cookie.value = std::move(read->value);
  cookie.domain = std::move(read->domain);
  cookie.path = std::move(read->path);
  cookie.hostOnly = read->hostOnly;
  bool maxAgeSeen = false;
  for (const auto& [key, argument] : read->attributes) {
    if (key == "expires" && !maxAgeSeen) {
      long long at = static_cast<long long>(curl_getdate(argument.c_str(), nullptr));
      if (at >= 0) cookie.expires = at <= 0 ? 1 : at;
    } else if (key == "max-age") {
      char* end = nullptr;
      long long seconds = std::strtoll(argument.c_str(), &end, 10);
      if (end != argument.c_str()) {
        maxAgeSeen = true;
        cookie.expires = seconds <= 0 ? 1 : (seconds > (1LL << 40) ? (1LL << 40) : Now() + seconds);
      }
    }
  }
  setting.removal = Expired(cookie, Now());
  return setting;
}

class Store {
 public:
  std::string HeaderFor(const std::string& host, std::string_view path,
                        std::vector<std::uint64_t>* sent) {
    std::lock_guard<std::mutex> lock(mutex_);
    const long long now = Now();
    const std::string_view requestPath = CookieRequestPath(path);
    std::vector<Entry> matched, expired;
    for (std::string_view domain : DomainsOf(host)) {
      auto found = byDomain_.find(std::string(domain));
      if (found == byDomain_.end()) continue;
      for (Entry entry : found->second) {
        if (Expired(*entry, now))
          expired.push_back(entry);
        else if ((domain == host || !entry->hostOnly) && PathMatches(requestPath, entry->path))
          matched.push_back(entry);
      }
    }
    for (Entry entry : expired) Remove(entry);
    std::sort(matched.begin(), matched.end(), [](Entry a, Entry b) {
      return a->path.size() != b->path.size() ? a->path.size() > b->path.size() : a->id < b->id;
    });
    std::string header;
    for (Entry entry : matched) {
      if (!header.empty()) header += "; ";
      header += entry->name;
      header += '=';
      header += entry->value;
      Touch(entry);
      if (sent) sent->push_back(entry->id);
    }
    return header;
  }

  void Put(const std::string& host, std::vector<Setting>& settings,
           const std::vector<std::uint64_t>& sent) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> domains;
    for (Setting& setting : settings) {
      if (std::find(domains.begin(), domains.end(), setting.cookie.domain) == domains.end())
        domains.push_back(setting.cookie.domain);
      if (setting.removal) {
        if (std::optional<Entry> old = Find(setting.cookie)) Remove(*old);
      } else {
        Insert(std::move(setting.cookie));
      }
    }
    for (std::uint64_t id : sent) {
      for (std::string_view domain : DomainsOf(host)) {
        auto found = byDomain_.find(std::string(domain));
        if (found == byDomain_.end()) continue;
        auto entry = std::find_if(found->second.begin(), found->second.end(),
                                  [id](Entry e) { return e->id == id; });
        if (entry != found->second.end()) {
          Touch(*entry);
          break;
        }
      }
    }
    for (const std::string& domain : domains) TrimDomain(domain);
    while (cookies_.size() > kHttpCookiesInAll) Remove(cookies_.begin());
  }

 private:
  using List = std::list<Cookie>;  // the least recently used first
  using Entry = List::iterator;

  std::optional<Entry> Find(const Cookie& cookie) {
    auto found = byDomain_.find(cookie.domain);
    if (found == byDomain_.end()) return std::nullopt;
    for (Entry entry : found->second)
      if (entry->name == cookie.name && entry->path == cookie.path) return entry;
    return std::nullopt;
  }

  void Insert(Cookie cookie) {
    if (std::optional<Entry> old = Find(cookie)) {
      cookie.id = (*old)->id;
      **old = std::move(cookie);
      Touch(*old);
      return;
    }
    cookie.id = ++created_;
    cookie.used = ++clock_;
    cookies_.push_back(std::move(cookie));
    Entry entry = std::prev(cookies_.end());
    byDomain_[entry->domain].push_back(entry);
  }

  void Touch(Entry entry) {
    entry->used = ++clock_;
    cookies_.splice(cookies_.end(), cookies_, entry);
  }

  void Remove(Entry entry) {
    auto found = byDomain_.find(entry->domain);
    if (found != byDomain_.end()) {
      std::vector<Entry>& entries = found->second;
      entries.erase(std::find(entries.begin(), entries.end(), entry));
      if (entries.empty()) byDomain_.erase(found);
    }
    cookies_.erase(entry);
  }

  // Brings one host's cookies down to the limit: the expired ones first, then the least
  // recently used.
  void TrimDomain(const std::string& domain) {
    auto found = byDomain_.find(domain);
    if (found == byDomain_.end() || found->second.size() <= kHttpCookiesPerHost) return;
    std::vector<Entry> entries = found->second;
    const long long now = Now();
    std::sort(entries.begin(), entries.end(), [now](Entry a, Entry b) {
      bool aExpired = Expired(*a, now), bExpired = Expired(*b, now);
      return aExpired != bExpired ? aExpired : a->used < b->used;
    });
    for (std::size_t i = 0; i < entries.size() - kHttpCookiesPerHost; ++i) Remove(entries[i]);
  }

  std::mutex mutex_;
  List cookies_;
  std::unordered_map<std::string, std::vector<Entry>> byDomain_;
  std::uint64_t created_ = 0;
  std::uint64_t clock_ = 0;
};

// Kept for the life of the process: abandoned workers may still use it while the
// process ends.
Store& TheStore() {
  static Store* store = new Store();
  return *store;
}

}  // namespace

std::string CookieHeaderFor(const std::string& host, const std::string& path,
                            std::vector<std::uint64_t>* sent) {
  return TheStore().HeaderFor(LowerText(host), path, sent);
}

void StoreResponseCookies(const std::string& host, const std::string& path,
                          const std::vector<std::string>& setCookies,
                          const std::vector<std::uint64_t>& sent) {
  const std::string defaultPath = CookieDefaultPath(path);
  std::vector<Setting> settings;
  for (const std::string& text : setCookies) {
    std::string_view name, data;
    if (!SplitSetCookie(text, &name, &data)) continue;  // a pair without "=" sets nothing
    if (std::optional<Setting> setting = ReadSetting(host, defaultPath, name, data))
      settings.push_back(std::move(*setting));
  }
  if (!settings.empty() || !sent.empty()) TheStore().Put(LowerText(host), settings, sent);
}

bool HttpSetCookie(const std::string& host, const std::string& name, const std::string& data) {
  std::optional<Setting> setting = ReadSetting(host, "/", name, data);
  if (!setting) return false;
  std::vector<Setting> settings{std::move(*setting)};
  TheStore().Put(LowerText(host), settings, {});
  return true;
}
