#include "platform/curl/cookie_store.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <string_view>

#include "platform/common/cookie_ledger.h"
#include "platform/common/cookie_rules.h"
#include "platform/common/http_rules.h"
#include "platform/http_client.h"

namespace {

// What the store keeps of a cookie beside its key.
struct Stored {
  std::string value;
  long long expires = 0;  // seconds since the epoch; 0 for a cookie of the session
};

using Ledger = CookieLedger<Stored>;

// One cookie as a response sets it: a cookie to store, or (when its expiry has passed)
// the removal of the stored cookie of the same name, domain and path.
struct Setting {
  CookieKey key;
  Stored stored;
  bool removal = false;
};

long long Now() {
  return static_cast<long long>(std::time(nullptr));
}

bool Expired(const Stored& cookie, long long now) {
  return cookie.expires != 0 && cookie.expires <= now;
}

// The keys under which the cookies that `host` may receive are stored: the host itself
// and, for a host name, every domain it belongs to.
std::vector<std::string> DomainsOf(std::string_view host) {
  std::vector<std::string> domains{std::string(host)};
  if (IsIpAddress(host)) return domains;
  for (std::size_t dot = host.find('.'); dot != std::string_view::npos;
       dot = host.find('.', dot + 1))
    if (dot + 1 < host.size()) domains.emplace_back(host.substr(dot + 1));
  return domains;
}

// Reads the cookie that a response from `host` sets as `name` with `data` (the value,
// then its attributes), or nothing when it may not be stored. An Expires date that
// libcurl cannot read is ignored.
std::optional<Setting> ReadSetting(const std::string& host, std::string_view defaultPath,
                                   std::string_view name, std::string_view data) {
  std::optional<CookieSetting> read = ReadCookieSetting(host, defaultPath, name, data);
  if (!read) return std::nullopt;
  Setting setting;
  setting.key = CookieKey{std::move(read->domain), std::move(read->path), std::move(read->name),
                          read->hostOnly};
  setting.stored.value = std::move(read->value);
  const auto expiry = ChooseCookieExpiry(read->attributes, [](const std::string& date) {
    const long long at = static_cast<long long>(curl_getdate(date.c_str(), nullptr));
    return at >= 0 ? std::optional<long long>(at) : std::nullopt;
  });
  long long& expires = setting.stored.expires;
  if (expiry.maxAge)
    expires = *expiry.maxAge <= 0
                  ? 1
                  : (*expiry.maxAge > (1LL << 40) ? (1LL << 40) : Now() + *expiry.maxAge);
  else if (expiry.expires)
    expires = *expiry.expires <= 0 ? 1 : *expiry.expires;
  setting.removal = Expired(setting.stored, Now());
  return setting;
}

class Store {
 public:
  std::string HeaderFor(const std::string& host, std::string_view path,
                        std::vector<std::uint64_t>* sent) {
    std::lock_guard<std::mutex> lock(mutex_);
    const long long now = Now();
    const std::string_view requestPath = CookieRequestPath(path);
    std::vector<Ledger::Entry> matched, expired;
    for (const std::string& domain : DomainsOf(host)) {
      for (Ledger::Entry entry : ledger_.OfDomain(domain)) {
        if (Expired(entry->data, now))
          expired.push_back(entry);
        else if ((domain == host || !entry->key.hostOnly) &&
                 CookiePathMatches(requestPath, entry->key.path))
          matched.push_back(entry);
      }
    }
    for (Ledger::Entry entry : expired) ledger_.Remove(entry);
    std::sort(matched.begin(), matched.end(), [](Ledger::Entry a, Ledger::Entry b) {
      return a->key.path.size() != b->key.path.size() ? a->key.path.size() > b->key.path.size()
                                                      : a->id < b->id;
    });
    std::string header;
    for (Ledger::Entry entry : matched) {
      if (!header.empty()) header += "; ";
      header += entry->key.name;
      header += '=';
      header += entry->data.value;
      ledger_.Use(entry);
      if (sent) sent->push_back(entry->id);
    }
    return header;
  }

  void Put(const std::string& host, std::vector<Setting>& settings,
           const std::vector<std::uint64_t>& sent) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> domains;
    for (Setting& setting : settings) {
      if (std::find(domains.begin(), domains.end(), setting.key.domain) == domains.end())
        domains.push_back(setting.key.domain);
      if (setting.removal) {
        if (std::optional<Ledger::Entry> old = ledger_.Find(setting.key)) ledger_.Remove(*old);
      } else {
        ledger_.Set(std::move(setting.key), std::move(setting.stored));
      }
    }
    const std::vector<std::string> hostDomains = DomainsOf(host);
    for (std::uint64_t id : sent) UseById(hostDomains, id);
    const long long now = Now();
    ledger_.Trim(domains, [now](const Stored& cookie) { return Expired(cookie, now); });
  }

 private:
  // Counts the cookie of `id`, stored under one of `domains`, as used.
  void UseById(const std::vector<std::string>& domains, std::uint64_t id) {
    for (const std::string& domain : domains) {
      const std::vector<Ledger::Entry>& entries = ledger_.OfDomain(domain);
      auto entry = std::find_if(entries.begin(), entries.end(),
                                [id](Ledger::Entry e) { return e->id == id; });
      if (entry != entries.end()) {
        ledger_.Use(*entry);
        return;
      }
    }
  }

  std::mutex mutex_;
  Ledger ledger_;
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
