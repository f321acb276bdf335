// The order in which a cookie store's cookies were last used, and the limits that it
// holds as a browser holds them (platform/http_client.h): at most kHttpCookiesPerHost
// cookies of one domain and kHttpCookiesInAll in all. When a limit is passed, the least
// recently used cookies go first (of one domain, the expired ones before them). A cookie
// is used when it is set and whenever it goes out with a request; the cookies a request
// carried count as used by its response after the cookies that response sets.
//
// Each store keeps its own data beside a cookie's key (`Data`): the value and expiry where
// the store holds the cookies itself, nothing where the library's store holds them. The
// ledger has no lock of its own: the store's lock guards it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/http_client.h"

// What names a cookie: a second cookie of the same domain, path and name replaces it.
struct CookieKey {
  std::string domain;  // the host that set it, or the domain whose hosts all get it
  std::string path;
  std::string name;
  bool hostOnly = true;  // sent to `domain` itself only, not to its subdomains
  bool operator==(const CookieKey&) const = default;
  bool SameCookie(const CookieKey& other) const {
    return domain == other.domain && path == other.path && name == other.name;
  }
};

template <typename Data>
class CookieLedger {
 public:
  struct Cookie {
    CookieKey key;
    Data data;
    std::uint64_t id = 0;  // the order of creation, kept when the cookie is replaced
    std::uint64_t used = 0;
  };
  using Entry = typename std::list<Cookie>::iterator;

  std::optional<Entry> Find(const CookieKey& key) {
    auto found = byDomain_.find(key.domain);
    if (found == byDomain_.end()) return std::nullopt;
    for (Entry entry : found->second)
      if (entry->key.SameCookie(key)) return entry;
    return std::nullopt;
  }

  // The cookies stored under `domain`; empty when there are none.
  const std::vector<Entry>& OfDomain(const std::string& domain) const {
    static const std::vector<Entry> none;
    auto found = byDomain_.find(domain);
    return found == byDomain_.end() ? none : found->second;
  }

  // Calls `visit` with every cookie, the least recently used first; `visit` changes none.
  template <typename Visit>
  void ForEach(Visit&& visit) {
    for (Entry entry = cookies_.begin(); entry != cookies_.end(); ++entry) visit(entry);
  }

  // Sets a cookie, used now: a new one, or the one of the same key replaced (it keeps its
  // id).
  Entry Set(CookieKey key, Data data) {
    if (std::optional<Entry> old = Find(key)) {
      (*old)->key = std::move(key);
      (*old)->data = std::move(data);
      Use(*old);
      return *old;
    }
    cookies_.push_back(Cookie{std::move(key), std::move(data), ++created_, ++clock_});
    Entry entry = std::prev(cookies_.end());
    byDomain_[entry->key.domain].push_back(entry);
    return entry;
  }

  void Use(Entry entry) {
    entry->used = ++clock_;
    cookies_.splice(cookies_.end(), cookies_, entry);
  }

  void Remove(Entry entry) {
    auto found = byDomain_.find(entry->key.domain);
    if (found != byDomain_.end()) {
      std::vector<Entry>& entries = found->second;
      entries.erase(std::find(entries.begin(), entries.end(), entry));
      if (entries.empty()) byDomain_.erase(found);
    }
    cookies_.erase(entry);
  }

  // Brings each of `domains` down to kHttpCookiesPerHost (the cookies that `expired` names
  // first, then the least recently used), then the whole store down to kHttpCookiesInAll.
  // The keys of the cookies taken out go to `removed` when it is given.
  template <typename Expired>
  void Trim(const std::vector<std::string>& domains, Expired&& expired,
            std::vector<CookieKey>* removed = nullptr) {
    for (const std::string& domain : domains) TrimDomain(domain, expired, removed);
    while (cookies_.size() > kHttpCookiesInAll) Drop(cookies_.begin(), removed);
  }

 private:
  template <typename Expired>
  void TrimDomain(const std::string& domain, Expired& expired, std::vector<CookieKey>* removed) {
    auto found = byDomain_.find(domain);
    if (found == byDomain_.end() || found->second.size() <= kHttpCookiesPerHost) return;
    std::vector<Entry> entries = found->second;
    std::sort(entries.begin(), entries.end(), [&expired](Entry a, Entry b) {
      const bool aExpired = expired(a->data), bExpired = expired(b->data);
      return aExpired != bExpired ? aExpired : a->used < b->used;
    });
    for (std::size_t i = 0; i < entries.size() - kHttpCookiesPerHost; ++i)
      Drop(entries[i], removed);
  }

  void Drop(Entry entry, std::vector<CookieKey>* removed) {
    if (removed) removed->push_back(entry->key);
    Remove(entry);
  }

  std::list<Cookie> cookies_;  // the least recently used first
  std::unordered_map<std::string, std::vector<Entry>> byDomain_;
  std::uint64_t created_ = 0;
  std::uint64_t clock_ = 0;
};
