// The HTTP client over WinINet, loaded from wininet.dll by name at run time, with
// WinINet's own process-wide cookie store.
//
// WinINet is asked to do as little on its own as it allows, so that the exchange is the
// same as on the other builds: redirects are taken here one hop at a time (over http only,
// at most 10, each on a connection and a request of its own), and cookies are kept here
// too, through the store's InternetGetCookieEx and InternetSetCookieEx: each Set-Cookie
// line of every reply passes the same host and Domain rules as a cookie given to
// HttpSetCookie before it goes into the store, and the store's cookies for a request go
// out as its Cookie line. The deadline bounds every blocking call (connect, send and
// receive time-outs set to the time left before each one) and is checked between the
// reads of the body, as the cancellation is.
#include "platform/http_client.h"

#include <windows.h>
#include <wininet.h>
// The contract's own names, which the header defines as macros for its A and W forms.
#undef HttpOpenRequest
#undef HttpSendRequest

#include <algorithm>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/common/cookie_rules.h"
#include "platform/common/http_rules.h"

namespace {

constexpr const char* kLongAgo = "Thu, 01 Jan 1970 00:00:01 GMT";
constexpr DWORD kReadChunk = 64 * 1024;

// ---- WinINet, loaded once and kept for the life of the process: workers that were
// abandoned may still use it while the process ends.

struct WinInet {
  decltype(&::InternetOpenA) InternetOpenA = nullptr;
  decltype(&::InternetConnectA) InternetConnectA = nullptr;
  decltype(&::HttpOpenRequestA) HttpOpenRequestA = nullptr;
  decltype(&::HttpSendRequestA) HttpSendRequestA = nullptr;
  decltype(&::InternetReadFile) InternetReadFile = nullptr;
  decltype(&::InternetQueryDataAvailable) InternetQueryDataAvailable = nullptr;
  decltype(&::HttpQueryInfoA) HttpQueryInfoA = nullptr;
  decltype(&::InternetSetOptionA) InternetSetOptionA = nullptr;
  decltype(&::InternetSetCookieExA) InternetSetCookieExA = nullptr;
  decltype(&::InternetGetCookieExA) InternetGetCookieExA = nullptr;
  decltype(&::InternetCloseHandle) InternetCloseHandle = nullptr;
  decltype(&::InternetTimeToSystemTimeA) InternetTimeToSystemTimeA = nullptr;
};

template <typename Function>
bool Bind(HMODULE module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return function != nullptr;
}

// WinINet's entry points, or null when the library or one of them is missing.
const WinInet* Api() {
  static const WinInet* api = []() -> const WinInet* {
    HMODULE module = LoadLibraryA("wininet.dll");
    if (!module) return nullptr;
    auto* functions = new WinInet();
    bool complete =
        Bind(module, "InternetOpenA", functions->InternetOpenA) &&
        Bind(module, "InternetConnectA", functions->InternetConnectA) &&
        Bind(module, "HttpOpenRequestA", functions->HttpOpenRequestA) &&
        Bind(module, "HttpSendRequestA", functions->HttpSendRequestA) &&
        Bind(module, "InternetReadFile", functions->InternetReadFile) &&
        Bind(module, "InternetQueryDataAvailable", functions->InternetQueryDataAvailable) &&
        Bind(module, "HttpQueryInfoA", functions->HttpQueryInfoA) &&
        Bind(module, "InternetSetOptionA", functions->InternetSetOptionA) &&
        Bind(module, "InternetSetCookieExA", functions->InternetSetCookieExA) &&
        Bind(module, "InternetGetCookieExA", functions->InternetGetCookieExA) &&
        Bind(module, "InternetCloseHandle", functions->InternetCloseHandle) &&
        Bind(module, "InternetTimeToSystemTimeA", functions->InternetTimeToSystemTimeA);
    if (!complete) {
      delete functions;
      return nullptr;
    }
    return functions;
  }();
  return api;
}

// A host name as it may stand in a URL: letters, digits, '-', '.', '_', or an IPv6
// address in brackets.
bool IsHostName(std::string_view host) {
  if (host.empty()) return false;
  if (host.front() == '[')
    return host.size() > 2 && host.back() == ']' &&
           std::all_of(host.begin() + 1, host.end() - 1, [](char c) {
             return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
           });
  return std::all_of(host.begin(), host.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
  });
}

}  // namespace

// ---- The handles.

struct HttpSession {
  std::string agent;
  std::string proxy;
  const std::atomic<bool>* cancel = nullptr;
  std::chrono::steady_clock::time_point deadline;
  HINTERNET internet = nullptr;  // null when WinINet could not be had
};

struct HttpConnection {
  HttpSession* session = nullptr;
  std::string host;
  std::uint16_t port = 80;
  std::string userName;
  std::string password;
};

struct HttpRequest : HttpReply {
  HttpConnection* connection = nullptr;
  std::string verb;
  std::string path;
  bool tooLarge = false;
};

namespace {

// kStale: the request went over a connection that WinINet had kept from an earlier
// exchange and that the server has closed since; worth one more try.
enum class HopEnd { kAnswered, kFailed, kTooLarge, kCut, kStale };

// The servers ("host:port") whose last reply left a connection that WinINet keeps for the
// next request: an HTTP/1.1 reply without "Connection: close". WinINet takes such a
// connection for the next request to that server without knowing whether the server has
// closed it meanwhile.
class KeptConnections {
 public:
  void Note(const std::string& server, bool kept) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = std::find(servers_.begin(), servers_.end(), server);
    if (kept && found == servers_.end()) servers_.push_back(server);
    if (!kept && found != servers_.end()) servers_.erase(found);
  }
  // Whether the server had a kept connection; it has none afterwards.
  bool Forget(const std::string& server) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = std::find(servers_.begin(), servers_.end(), server);
    if (found == servers_.end()) return false;
    servers_.erase(found);
    return true;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> servers_;
};

KeptConnections& Kept() {
  static KeptConnections* kept = new KeptConnections();
  return *kept;
}

bool KeepsConnection(const std::string& block) {
  if (!block.starts_with("HTTP/1.1 ")) return false;
  std::size_t start = block.find("\r\n");
  while (start != std::string::npos && start + 2 < block.size()) {
    std::size_t end = block.find("\r\n", start + 2);
    if (end == std::string::npos) break;
    std::string_view line(block.data() + start + 2, end - start - 2);
    if (StartsWithNoCase(line, "Connection:") && LowerText(line).find("close") != std::string::npos)
      return false;
    start = end;
  }
  return true;
}

bool Stopped(const HttpSession* session) {
  return (session->cancel && session->cancel->load()) ||
         std::chrono::steady_clock::now() >= session->deadline;
}

// Sets the connect, send and receive time-outs of `handle` to the time left.
bool LimitToDeadline(const WinInet& api, HINTERNET handle, const HttpSession* session) {
  auto left = std::chrono::ceil<std::chrono::milliseconds>(session->deadline -
                                                           std::chrono::steady_clock::now());
  if (left.count() <= 0) return false;
  DWORD milliseconds = static_cast<DWORD>(std::min<long long>(left.count(), 1LL << 30));
  for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT,
                       INTERNET_OPTION_RECEIVE_TIMEOUT})
    api.InternetSetOptionA(handle, option, &milliseconds, sizeof milliseconds);
  return true;
}

// The raw header block of the response on `request` (WinINet keeps it whole, up to its own
// limit); empty when it is missing. `*tooLarge` is set when it passes kHttpRawHeaderLimit.
std::string QueryRawHeaders(const WinInet& api, HINTERNET request, bool* tooLarge) {
  DWORD size = 0;
  api.HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &size, nullptr);
  *tooLarge = size > kHttpRawHeaderLimit + 1;
  if (size == 0) return "";
  std::string block(size, '\0');
  if (!api.HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, block.data(), &size, nullptr))
    return "";
  block.resize(size);
  return block;
}

DWORD StatusOf(const WinInet& api, HINTERNET request) {
  DWORD status = 0, size = sizeof status;
  if (!api.HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                          nullptr))
    return 0;
  return status;
}

// A header block past the limits of the contract: a line of kHttpHeaderLineLimit bytes or
// more with its line end, or more than kHttpHeaderBlockLimit bytes in all.
bool PassesLimits(const std::string& block) {
  if (block.size() > kHttpHeaderBlockLimit) return true;
  std::size_t start = 0;
  while (start < block.size()) {
    std::size_t end = block.find("\r\n", start);
    if (end == std::string::npos) end = block.size();
    if (end + 2 - start >= kHttpHeaderLineLimit) return true;
    start = end + 2;
  }
  return false;
}

// A header block that the other builds refuse as broken: a status line that is not
// "HTTP/d.d ddd", a zero byte inside, or a first header line that continues the status
// line.
bool IsBrokenBlock(const std::string& block) {
  auto digit = [&block](std::size_t i) {
    return i < block.size() && block[i] >= '0' && block[i] <= '9';
  };
  if (!block.starts_with("HTTP/") || !digit(5) || block[6] != '.' || !digit(7) || block[8] != ' ' ||
      !digit(9) || !digit(10) || !digit(11))
    return true;
  if (block.find('\0') != std::string::npos) return true;
  std::size_t firstLine = block.find("\r\n");
  return firstLine != std::string::npos && firstLine + 2 < block.size() &&
         (block[firstLine + 2] == ' ' || block[firstLine + 2] == '\t');
}

// The caller's header lines as they go out: zero bytes and empty lines dropped, and the
// caller's Content-Type and Content-Length lines too when the body was dropped.
std::string OutgoingHeaders(const std::string& headerText, const Hop& hop) {
  std::string out;
  ForEachCallerHeaderLine(headerText, hop, [&out](std::string_view line) {
    out.append(line);
    out.append("\r\n");
  });
  return out;
}

struct CookieKey {
  std::string domain;  // the host, or the domain that a Domain attribute names
  std::string path;
  std::string name;
  bool hostOnly = true;
  bool operator==(const CookieKey&) const = default;
};

// A cookie as the store takes it: read and checked, not yet written.
struct PreparedCookie {
  CookieKey key;
  std::string url;       // "http://<host>/" of the request that sets it
  std::string stored;    // the value and the attributes, in the store's plain form
  bool removal = false;  // its expiry has passed: it takes the cookie out
};

std::optional<PreparedCookie> PrepareCookie(const std::string& host, const std::string& defaultPath,
                                            std::string_view name, std::string_view data);
bool WriteCookie(const PreparedCookie& cookie, std::vector<std::string>* touchedDomains);
void CookiesSent(const std::string& host, const std::string& path, const std::string& line,
                 std::vector<CookieKey>* sent);
void TrimCookies(const std::vector<std::string>& domains, const std::vector<CookieKey>& sent);

// The Set-Cookie lines of a reply's header block into the store, and then the cookies
// that its request carried (`sent`) counted as used, so that a reply setting many new
// cookies never pushes those out.
void StoreReplyCookies(const std::string& block, const Hop& hop,
                       const std::vector<CookieKey>& sent) {
  const std::string defaultPath = CookieDefaultPath(hop.target);
  std::vector<PreparedCookie> cookies;
  std::size_t start = 0;
  while (start < block.size()) {
    std::size_t end = block.find("\r\n", start);
    if (end == std::string::npos) end = block.size();
    std::string_view line(block.data() + start, end - start);
    start = end + 2;
    if (!StartsWithNoCase(line, "Set-Cookie:")) continue;
    line.remove_prefix(std::strlen("Set-Cookie:"));
    std::string_view name, data;
    if (!SplitSetCookie(line, &name, &data)) continue;  // no name
    if (std::optional<PreparedCookie> cookie = PrepareCookie(hop.host, defaultPath, name, data))
      cookies.push_back(std::move(*cookie));
  }
  // A line is passed over when what it sets could not outlast this reply: a later line
  // sets the same cookie, or kHttpCookiesPerHost other cookies of its domain are set
  // after it, so that the limit would take it out again at once. Lines that take a
  // cookie out, and those of the cookies that the request carried (they count as used
  // after the reply's), are always written. The store ends as if every line had been
  // written, without a store call for each of the thousands of lines a reply may hold.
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
  std::vector<std::string> domains;
  for (std::size_t i = 0; i < cookies.size(); ++i)
    if (kept[i]) WriteCookie(cookies[i], &domains);
  TrimCookies(domains, sent);
}

// The store's cookies for a hop, as a Cookie line; empty when there are none. The cookies
// named there count as used; they go to `sent`.
std::string CookieLine(const WinInet& api, const Hop& hop, std::vector<CookieKey>* sent) {
  const std::string path = hop.target.substr(0, hop.target.find('?'));
  const std::string url = "http://" + hop.host + path;
  DWORD size = 0;
  if (!api.InternetGetCookieExA(url.c_str(), nullptr, nullptr, &size, INTERNET_COOKIE_HTTPONLY,
                                nullptr) ||
      size == 0)
    return "";
  std::string cookies(size, '\0');
  if (!api.InternetGetCookieExA(url.c_str(), nullptr, cookies.data(), &size,
                                INTERNET_COOKIE_HTTPONLY, nullptr))
    return "";
  cookies.resize(std::strlen(cookies.c_str()));
  if (cookies.empty() || HasLineBreakOrZero(cookies)) return "";
  CookiesSent(hop.host, path, cookies, sent);
  return "Cookie: " + cookies + "\r\n";
}

std::string Base64(std::string_view bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[(group >> 18) & 63];
    out += kDigits[(group >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(group >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
  }
  return out;
}

// True when a 401 reply's block offers Basic authentication.
bool OffersBasic(const std::string& block) {
  std::size_t start = 0;
  while (start < block.size()) {
    std::size_t end = block.find("\r\n", start);
    if (end == std::string::npos) end = block.size();
    std::string_view line(block.data() + start, end - start);
    start = end + 2;
    if (!StartsWithNoCase(line, "WWW-Authenticate:")) continue;
    if (LowerText(line).find("basic") != std::string::npos) return true;
  }
  return false;
}

// Performs one hop on a connection and a request of its own. `location` receives the
// Location of a redirect (3xx with such a line), empty otherwise.
HopEnd PerformHop(const WinInet& api, HttpRequest* request, const Hop& hop,
                  const std::string& headerText, const std::string* body, DWORD* status,
                  std::string* location, bool authorize) {
  HttpConnection* connection = request->connection;
  HttpSession* session = connection->session;
  *status = 0;
  location->clear();
  request->body.clear();
  request->headerBlock.clear();
  request->headerBlockTooLarge = false;
  request->answered = false;
  request->replyHost.clear();
  request->status = 0;
  request->unreached = !session->internet;
  if (!session->internet) return HopEnd::kFailed;
  if (Stopped(session)) return HopEnd::kCut;

  // Credentials go out only in this hop's own Authorization line: WinINet's own
  // authentication keeps them in a process-wide cache and sends them again on later
  // requests to the host, so it is switched off (INTERNET_FLAG_NO_AUTH).
  HINTERNET connect = api.InternetConnectA(session->internet, hop.host.c_str(),
                                           hop.port == 80 ? INTERNET_INVALID_PORT_NUMBER : hop.port,
                                           nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
  if (!connect) return HopEnd::kFailed;
  const std::string verb = hop.verb.empty() ? (hop.withBody ? "POST" : "GET") : hop.verb;
  // Always from the server. INTERNET_FLAG_NO_CACHE_WRITE stays out: with it WinINet adds
  // "Cache-Control: no-cache" to every request that is not a GET, a line that the other
  // builds do not send; the replies that WinINet may keep in its cache are never read.
  const DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_AUTO_REDIRECT |
                      INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_AUTH | INTERNET_FLAG_NO_UI;
  HINTERNET http = api.HttpOpenRequestA(connect, verb.c_str(), hop.target.c_str(), "HTTP/1.1",
                                        nullptr, nullptr, flags, 0);
  if (!http) {
    api.InternetCloseHandle(connect);
    return HopEnd::kFailed;
  }

  HopEnd end = HopEnd::kAnswered;
  const std::string server = hop.host + ":" + std::to_string(hop.port);
  std::vector<CookieKey> sent;
  // WinINet sends Host and the agent first; the Cookie line follows them, ahead of the
  // caller's lines, where libcurl puts it on the other builds.
  std::string headers = CookieLine(api, hop, &sent) + OutgoingHeaders(headerText, hop);
  if (authorize)
    headers += "Authorization: Basic " + Base64(connection->userName + ":" + connection->password) +
               "\r\n";
  void* data = nullptr;
  DWORD dataLength = 0;
  if (hop.withBody && body && !body->empty()) {
    data = const_cast<char*>(body->data());
    dataLength = static_cast<DWORD>(body->size());
  }
  if (!LimitToDeadline(api, http, session)) {
    end = HopEnd::kCut;
  } else if (!api.HttpSendRequestA(http, headers.empty() ? nullptr : headers.c_str(),
                                   static_cast<DWORD>(headers.size()), data, dataLength)) {
    const DWORD error = GetLastError();
    if (Stopped(session) || error == ERROR_INTERNET_TIMEOUT)
      end = HopEnd::kCut;
    else if ((error == ERROR_INTERNET_CONNECTION_RESET ||
              error == ERROR_INTERNET_CONNECTION_ABORTED ||
              error == ERROR_HTTP_INVALID_SERVER_RESPONSE) &&
             Kept().Forget(server))
      end = HopEnd::kStale;
    else
      end = HopEnd::kFailed;
    request->unreached =
        error == ERROR_INTERNET_CANNOT_CONNECT || error == ERROR_INTERNET_NAME_NOT_RESOLVED;
  } else {
    bool tooLarge = false;
    std::string block = QueryRawHeaders(api, http, &tooLarge);
    // A block that WinINet read whole may leave it a connection to keep, whether or not
    // the rules here take the reply; one that it could not read may come from a kept
    // connection that the server has closed.
    const bool hadKept = Kept().Forget(server);
    if (!block.empty()) Kept().Note(server, KeepsConnection(block));
    if (block.empty() || IsBrokenBlock(block) || PassesLimits(block)) {
      const bool unread = block.empty() || IsBrokenBlock(block);
      end = hadKept && unread && !Stopped(session) ? HopEnd::kStale : HopEnd::kFailed;
    } else {
      *status = StatusOf(api, http);
      request->status = static_cast<long>(*status);
      request->answered = true;
      request->replyHost = hop.host;
      // The cookies of a block too large to keep go into the store all the same.
      StoreReplyCookies(block, hop, sent);
      request->headerBlockTooLarge = tooLarge;
      if (!tooLarge) request->headerBlock = std::move(block);
      if (*status >= 300 && *status < 400) {
        DWORD size = 0;
        api.HttpQueryInfoA(http, HTTP_QUERY_LOCATION, nullptr, &size, nullptr);
        if (size > 0 && size < kHttpRawHeaderLimit) {
          std::string value(size, '\0');
          if (api.HttpQueryInfoA(http, HTTP_QUERY_LOCATION, value.data(), &size, nullptr)) {
            value.resize(size);
            *location = value;
          }
        }
      }
      // The body, in pieces, until its end, a failed read, the cap or the deadline. A body
      // that announces more than the cap is refused before it is read.
      std::vector<std::uint8_t>& bytes = request->body;
      DWORD64 announced = 0;
      DWORD announcedSize = sizeof announced;
      if (api.HttpQueryInfoA(http, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER64, &announced,
                             &announcedSize, nullptr) &&
          announced > kHttpBodyLimit)
        end = HopEnd::kTooLarge;
      while (end == HopEnd::kAnswered) {
        if (Stopped(session) || !LimitToDeadline(api, http, session)) {
          end = HopEnd::kCut;
          break;
        }
        // A read waits until its buffer is full; so only what has arrived is asked for,
        // and the wait for more is the one that the receive time-out bounds.
        DWORD available = 0;
        BOOL ok = api.InternetQueryDataAvailable(http, &available, 0, 0);
        DWORD read = 0;
        if (ok && available > 0) {
          const std::size_t before = bytes.size();
          const DWORD wanted = std::min(available, kReadChunk);
          bytes.resize(before + wanted);
          ok = api.InternetReadFile(http, bytes.data() + before, wanted, &read);
          bytes.resize(before + read);
        }
        if (ok && read == 0) break;  // the end of the body
        if (!ok) {
          if (GetLastError() == ERROR_INTERNET_TIMEOUT || Stopped(session)) end = HopEnd::kCut;
          break;  // cut short: the bytes so far stand
        }
        if (bytes.size() > kHttpBodyLimit) {
          end = HopEnd::kTooLarge;
          break;
        }
      }
    }
  }
  api.InternetCloseHandle(http);
  api.InternetCloseHandle(connect);
  return end;
}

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

// The next hop after a redirect to `location`, as a browser's HTTP stack takes it: http
// only; 301, 302 and 303 turn a POST into a GET without body, 307 and 308 keep both.
bool NextHop(std::string location, DWORD status, Hop& hop) {
  location = std::string(Trim(location));
  if (location.empty() || HasLineBreakOrZero(location)) return false;
  std::string absolute;
  std::size_t colon = location.find(':');
  std::size_t firstSlash = location.find('/');
  if (colon != std::string::npos && colon > 0 &&
      (firstSlash == std::string::npos || colon < firstSlash)) {
    absolute = location;  // names its scheme
  } else {
    std::string origin = "http://" + hop.host;
    if (hop.port != 80) origin += ":" + std::to_string(hop.port);
    if (location.starts_with("//")) {
      absolute = "http:" + location;
    } else if (location[0] == '/') {
      absolute = origin + location;
    } else if (location[0] == '?') {
      absolute = origin + hop.target.substr(0, hop.target.find('?')) + location;
    } else {
      std::string base = hop.target.substr(0, hop.target.find('?'));
      absolute = origin + base.substr(0, base.rfind('/') + 1) + location;
    }
  }
  std::string host, target;
  std::uint16_t port = 80;
  if (!SplitHttpUrl(absolute, &host, &port, &target)) return false;
  std::size_t query = target.find('?');
  target = WithoutDotSegments(target.substr(0, query)) +
           (query == std::string::npos ? "" : target.substr(query));
  RedirectHop(std::move(host), port, std::move(target), status, hop);
  return true;
}

// ---- Cookies.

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

// The cookies that this client has put into WinINet's store, with the order of their
// last use, so that the store keeps a browser's limits (see http_client.h): WinINet keeps
// the cookies, and this index takes out those that a limit has no room for. One lock
// guards it; it is kept for the life of the process.
class CookieIndex {
 public:
  // A cookie set in the store, or removed from it when `removal`.
  void Set(const CookieKey& key, bool removal) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = Find(key);
    if (removal) {
      if (found != entries_.end()) entries_.erase(found);
      return;
    }
    if (found != entries_.end()) {
      found->used = ++clock_;
      return;
    }
    entries_.push_back(Entry{key, ++clock_});
  }

  // The stored cookies of the names in a Cookie line that went to `host` for `path`.
  void Sent(const std::string& host, const std::string& path, const std::string& line,
            std::vector<CookieKey>* sent) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < line.size()) {
      std::size_t end = line.find(';', start);
      if (end == std::string::npos) end = line.size();
      std::string_view pair = ::Trim(std::string_view(line).substr(start, end - start));
      names.emplace_back(pair.substr(0, pair.find('=')));
      start = end + 1;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    for (Entry& entry : entries_) {
      if (!Covers(entry.key, host, path) ||
          std::find(names.begin(), names.end(), entry.key.name) == names.end())
        continue;
      entry.used = ++clock_;
      if (sent) sent->push_back(entry.key);
    }
  }

  // Counts the `sent` cookies as used now, then brings each of `domains` down to its limit
  // and the whole store down to its own, the least recently used first. Returns the
  // cookies to take out of the store.
  std::vector<CookieKey> Evict(const std::vector<std::string>& domains,
                               const std::vector<CookieKey>& sent) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const CookieKey& key : sent) {
      auto found = Find(key);
      if (found != entries_.end()) found->used = ++clock_;
    }
    std::vector<CookieKey> out;
    auto byUse = [](const Entry& a, const Entry& b) { return a.used < b.used; };
    for (const std::string& domain : domains) {
      std::vector<Entry> ofDomain;
      for (const Entry& entry : entries_)
        if (entry.key.domain == domain) ofDomain.push_back(entry);
      if (ofDomain.size() <= kHttpCookiesPerHost) continue;
      std::sort(ofDomain.begin(), ofDomain.end(), byUse);
      for (std::size_t i = 0; i < ofDomain.size() - kHttpCookiesPerHost; ++i) {
        out.push_back(ofDomain[i].key);
        entries_.erase(Find(ofDomain[i].key));
      }
    }
    if (entries_.size() > kHttpCookiesInAll) {
      std::sort(entries_.begin(), entries_.end(), byUse);
      const std::size_t over = entries_.size() - kHttpCookiesInAll;
      for (std::size_t i = 0; i < over; ++i) out.push_back(entries_[i].key);
      entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(over));
    }
    return out;
  }

 private:
  struct Entry {
    CookieKey key;
    std::uint64_t used = 0;
  };

  std::vector<Entry>::iterator Find(const CookieKey& key) {
    return std::find_if(entries_.begin(), entries_.end(), [&key](const Entry& entry) {
      return entry.key.domain == key.domain && entry.key.path == key.path &&
             entry.key.name == key.name;
    });
  }

  // Whether a cookie goes out with a request to `host` for `path`.
  static bool Covers(const CookieKey& key, const std::string& host, const std::string& path) {
    const bool domainMatch =
        host == key.domain ||
        (!key.hostOnly && host.size() > key.domain.size() && host.ends_with(key.domain) &&
         host[host.size() - key.domain.size() - 1] == '.');
    if (!domainMatch) return false;
    if (key.path == "/" || path == key.path) return true;
    return path.starts_with(key.path) && (key.path.back() == '/' || path[key.path.size()] == '/');
  }

  std::mutex mutex_;
  std::vector<Entry> entries_;
  std::uint64_t clock_ = 0;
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
  const WinInet* api = Api();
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
  const WinInet* api = Api();
  if (!api) return std::nullopt;
  const std::string requestHost = LowerText(host);
  if (!IsHostName(requestHost)) return std::nullopt;
  std::optional<CookieSetting> read = ReadCookieSetting(requestHost, defaultPath, name, data);
  if (!read || read->path.find('\t') != std::string::npos) return std::nullopt;

  const std::string domain = read->hostOnly ? std::string() : read->domain;  // empty: host only
  const std::string& path = read->path;
  std::string expires;
  bool httpOnly = false, maxAgeSeen = false;
  for (const auto& [key, argument] : read->attributes) {
    if (argument.find('\t') != std::string::npos) return std::nullopt;
    if (key == "expires" && !maxAgeSeen) {
      if (!argument.empty() && static_cast<unsigned char>(argument[0]) >= 0x20 &&
          argument[0] != 0x7F)
        expires = argument;
    } else if (key == "max-age") {
      char* end = nullptr;
      long long seconds = std::strtoll(argument.c_str(), &end, 10);
      if (end != argument.c_str()) {
        maxAgeSeen = true;
        long long now = static_cast<long long>(std::time(nullptr));
        expires = HttpDate(seconds <= 0 ? 1 : now + std::min(seconds, 1LL << 32));
      }
    } else if (key == "httponly") {
      httpOnly = true;
    }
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
  const WinInet* api = Api();
  if (!api || !api->InternetSetCookieExA(cookie.url.c_str(), cookie.key.name.c_str(),
                                         cookie.stored.c_str(), INTERNET_COOKIE_HTTPONLY, 0))
    return false;
  Index().Set(cookie.key, cookie.removal);
  if (touchedDomains && std::find(touchedDomains->begin(), touchedDomains->end(),
                                  cookie.key.domain) == touchedDomains->end())
    touchedDomains->push_back(cookie.key.domain);
  return true;
}

}  // namespace

HttpSession* HttpOpenSession(const std::string& agent, const std::string& proxy,
                             const std::atomic<bool>* cancel,
                             std::chrono::steady_clock::time_point deadline) {
  auto* session = new HttpSession{agent, proxy, cancel, deadline, nullptr};
  const WinInet* api = Api();
  if (!api || HasLineBreakOrZero(agent) || HasLineBreakOrZero(proxy)) return session;
  // A direct connection unless a proxy is given: the system's proxy settings are never used.
  const std::string proxyList = "http=" + proxy;
  session->internet = proxy.empty() ? api->InternetOpenA(agent.c_str(), INTERNET_OPEN_TYPE_DIRECT,
                                                         nullptr, nullptr, 0)
                                    : api->InternetOpenA(agent.c_str(), INTERNET_OPEN_TYPE_PROXY,
                                                         proxyList.c_str(), nullptr, 0);
  return session;
}

HttpConnection* HttpConnect(HttpSession* session, const std::string& host, std::uint16_t port,
                            const std::string& userName, const std::string& password) {
  if (!session || host.empty() || HasLineBreakOrZero(host) || !IsHostName(host)) return nullptr;
  return new HttpConnection{session, LowerText(host), port == 0 ? std::uint16_t{80} : port,
                            userName, password};
}

HttpRequest* HttpOpenRequest(HttpConnection* connection, const std::string& verb,
                             const std::string& path) {
  if (!connection || HasLineBreakOrZero(verb) || HasLineBreakOrZero(path) ||
      verb.find(' ') != std::string::npos)
    return nullptr;
  auto* request = new HttpRequest();
  request->connection = connection;
  request->verb = verb;
  request->path = path.empty() ? "/" : path;
  return request;
}

HttpSendOutcome HttpSendRequest(HttpRequest* request, const std::string& headerText,
                                const std::string* body) {
  const WinInet* api = Api();
  if (!request) return HttpSendOutcome::kFailed;
  if (!api) return HttpSendOutcome::kUnreached;  // without WinINet no server is reached
  Hop hop;
  hop.host = request->connection->host;
  hop.port = request->connection->port;
  hop.target = request->path;
  hop.verb = request->verb;
  hop.withBody = body != nullptr;
  hop.withCredentials = true;
  HopEnd end = HopEnd::kFailed;
  for (int redirects = 0;; ++redirects) {
    DWORD status = 0;
    std::string location;
    end = PerformHop(*api, request, hop, headerText, body, &status, &location, false);
    if (end == HopEnd::kStale)
      end = PerformHop(*api, request, hop, headerText, body, &status, &location, false);
    if (end == HopEnd::kStale) end = HopEnd::kFailed;
    // A challenge that the credentials can answer: the hop once more, answered.
    if (end == HopEnd::kAnswered && status == HTTP_STATUS_DENIED && hop.withCredentials &&
        !request->connection->userName.empty() && OffersBasic(request->headerBlock))
      end = PerformHop(*api, request, hop, headerText, body, &status, &location, true);
    if (end != HopEnd::kAnswered || location.empty() || redirects == kHttpMaxRedirects) break;
    if (!NextHop(location, status, hop)) break;
  }
  const ExchangeEnd last = end == HopEnd::kTooLarge ? ExchangeEnd::kTooLarge
                           : end == HopEnd::kCut    ? ExchangeEnd::kCut
                                                    : ExchangeEnd::kDone;
  return ExchangeOutcome(last, *request);
}

HttpReply* ReplyOf(HttpRequest* request) {
  return request;
}

bool HttpSetCookie(const std::string& host, const std::string& name, const std::string& data) {
  std::vector<std::string> domains;
  std::optional<PreparedCookie> cookie = PrepareCookie(host, "/", name, data);
  if (!cookie || !WriteCookie(*cookie, &domains)) return false;
  TrimCookies(domains, {});
  return true;
}

void HttpClose(HttpRequest* request) {
  delete request;
}
void HttpClose(HttpConnection* connection) {
  delete connection;
}
void HttpClose(HttpSession* session) {
  if (!session) return;
  if (session->internet) Api()->InternetCloseHandle(session->internet);
  delete session;
}
