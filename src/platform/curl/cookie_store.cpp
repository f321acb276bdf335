#include "platform/curl/cookie_store.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/curl/ascii.h"
#include "platform/http_client.h"

namespace {

class CookieShare {
 public:
  CookieShare() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    share_ = curl_share_init();
    curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &CookieShare::Lock);
    curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &CookieShare::Unlock);
    curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  }
  CURLSH* handle() const { return share_; }

 private:
  static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<CookieShare*>(self)->MutexOf(data).lock();
  }
  static void Unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<CookieShare*>(self)->MutexOf(data).unlock();
  }
  std::mutex& MutexOf(curl_lock_data data) {
    return data == CURL_LOCK_DATA_COOKIE ? cookies_ : other_;
  }

  CURLSH* share_ = nullptr;
  std::mutex cookies_;
  std::mutex other_;  // the share's own bookkeeping
};

CookieShare& Share() {
  static CookieShare* share = new CookieShare();
  return *share;
}

}  // namespace

CURLSH* CookieStoreShare() {
  return Share().handle();
}

namespace {

bool IsTokenByte(unsigned char c) {
  return c > 0x20 && c < 0x7F && !std::strchr("()<>@,;:\\\"/[]?={}", c);
}

bool IsValueByte(unsigned char c) {
  return c >= 0x20 && c != 0x7F && c != ';';
}

// The time of an Expires attribute, or -1 when it cannot be read.
long long ExpiresAt(const std::string& text) {
  time_t at = curl_getdate(text.c_str(), nullptr);
  return static_cast<long long>(at);
}

}  // namespace

bool HttpSetCookie(const std::string& host, const std::string& name, const std::string& data) {
  const std::string requestHost = LowerText(host);
  std::string_view cookieName = Trim(name);
  if (requestHost.empty() || HasLineBreakOrZero(requestHost) || cookieName.empty() ||
      cookieName.size() > 4096 || !std::all_of(cookieName.begin(), cookieName.end(), [](char c) {
        return IsTokenByte(static_cast<unsigned char>(c));
      }))
    return false;
  std::string_view rest(data);
  std::size_t semicolon = rest.find(';');
  std::string_view value = Trim(rest.substr(0, semicolon));
  if (value.size() + cookieName.size() > 4096 ||
      !std::all_of(value.begin(), value.end(),
                   [](char c) { return IsValueByte(static_cast<unsigned char>(c)); }))
    return false;

  std::string domain = requestHost;
  bool tailMatch = false;
  std::string path = "/";
  bool secure = false, httpOnly = false;
  long long expires = 0;  // a session cookie
  bool maxAgeSeen = false;
  while (semicolon != std::string_view::npos) {
    rest.remove_prefix(semicolon + 1);
    semicolon = rest.find(';');
    std::string_view attribute = Trim(rest.substr(0, semicolon));
    std::size_t equals = attribute.find('=');
    std::string key = LowerText(Trim(attribute.substr(0, equals)));
    std::string argument(equals == std::string_view::npos ? std::string_view()
                                                          : Trim(attribute.substr(equals + 1)));
    if (argument.find('\t') != std::string::npos || HasLineBreakOrZero(argument)) return false;
    if (key == "domain") {
      std::string wanted = LowerText(argument);
      while (!wanted.empty() && wanted.front() == '.') wanted.erase(0, 1);
      if (wanted.empty()) continue;
      if (wanted == requestHost) {
        tailMatch = !IsIpAddress(requestHost);
      } else if (!IsIpAddress(requestHost) && wanted.find('.') != std::string::npos &&
                 requestHost.size() > wanted.size() &&
                 requestHost.compare(requestHost.size() - wanted.size(), wanted.size(), wanted) ==
                     0 &&
                 requestHost[requestHost.size() - wanted.size() - 1] == '.') {
        domain = wanted;
        tailMatch = true;
      } else {
        return false;  // a reply may never set a cookie of another host
      }
    } else if (key == "path") {
      if (!argument.empty() && argument[0] == '/') path = argument;
    } else if (key == "expires" && !maxAgeSeen) {
      long long at = ExpiresAt(argument);
      if (at >= 0) expires = at <= 0 ? 1 : at;
    } else if (key == "max-age") {
      char* end = nullptr;
      long long seconds = std::strtoll(argument.c_str(), &end, 10);
      if (end != argument.c_str()) {
        maxAgeSeen = true;
        long long now = static_cast<long long>(std::time(nullptr));
        expires = seconds <= 0 ? 1 : (seconds > (1LL << 40) ? (1LL << 40) : now + seconds);
      }
    } else if (key == "secure") {
      secure = true;
    } else if (key == "httponly") {
      httpOnly = true;
    }
  }
  if (path.find('\t') != std::string::npos) return false;

  // One line of the Netscape cookie-file layout, which the store reads as it is.
  std::string line = httpOnly ? "#HttpOnly_" : "";
  line += domain;
  line += tailMatch ? "\tTRUE\t" : "\tFALSE\t";
  line += path;
  line += secure ? "\tTRUE\t" : "\tFALSE\t";
  line += std::to_string(expires);
  line += "\t";
  line += cookieName;
  line += "\t";
  line += value;

  CURL* easy = curl_easy_init();
  if (!easy) return false;
  curl_easy_setopt(easy, CURLOPT_SHARE, CookieStoreShare());
  bool stored = curl_easy_setopt(easy, CURLOPT_COOKIELIST, line.c_str()) == CURLE_OK;
  curl_easy_cleanup(easy);
  return stored;
}
