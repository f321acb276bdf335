#include "platform/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/common/http_rules.h"
#include "platform/curl/cookie_store.h"

// ---- The handles.

struct HttpSession {
  std::string agent;
  std::string proxy;
  const std::atomic<bool>* cancel = nullptr;
  std::chrono::steady_clock::time_point deadline;
};

struct HttpRequest : HttpRequestBase {
  bool tooLarge = false;  // the body passed kHttpBodyLimit

  // The hop under way: where it went, the ids of the cookies it carried, and how far the
  // header block of its response has come.
  std::string hopHost;
  std::string hopTarget;
  std::vector<std::uint64_t> sentCookies;
  bool requestWent = false;             // a request went out and its response has not begun
  bool blockOpen = false;               // a status line came, the block's empty line not yet
  bool interim = false;                 // the response under way, or the last one, is a 1xx
  bool finalBlockEnded = false;         // the block of a final response is whole
  std::size_t headerBytes = 0;          // of the responses to the request that went last
  std::vector<std::string> setCookies;  // the Set-Cookie values of the open block
};

namespace {

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* request = static_cast<HttpRequest*>(user);
  std::size_t n = size * count;
  if (request->body.size() + n > kHttpBodyLimit) {
    request->tooLarge = true;
    return 0;  // ends the transfer
  }
  // Appended as bytes, so that the copy is one block move (from char to std::uint8_t
  // element by element, it would cost more than the rest of the transfer's work).
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
  request->body.insert(request->body.end(), bytes, bytes + n);
  return n;
}

// Called as each request of a hop goes out (a second one answers an authentication
// challenge).
int OnRequestGoes(void* user, char*, char*, int, int) {
  auto* request = static_cast<HttpRequest*>(user);
  request->requestWent = true;
  request->headerBytes = 0;
  return CURL_PREREQFUNC_OK;
}

// Room for the body that a Content-Length line announces, up to kHttpBodyLimit, so that a
// large body is gathered in one block instead of blocks doubling in turn (which leave
// twice its size taken). Pages that no byte reaches are not made resident.
void ReserveBody(HttpRequest& request, std::string_view line) {
  const std::string_view value = Trim(line.substr(std::strlen("Content-Length:")));
  std::size_t length = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') return;
    length = length * 10 + static_cast<std::size_t>(c - '0');
    if (length > kHttpBodyLimit) return;
  }
  if (length > request.body.capacity()) request.body.reserve(length);
}

// Every header line of a hop comes here, and so do the trailer fields of a chunked body.
// A status line begins a block only when a response is due (a request went out, or an
// interim response came before); outside a block every other line is a trailer field,
// which is never part of the block and never sets a cookie.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* request = static_cast<HttpRequest*>(user);
  std::size_t n = size * count;
  std::string_view line(data, n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (!request->blockOpen) {
    if (!(request->requestWent || request->interim) || !StartsWithNoCase(line, "HTTP/")) return n;
    request->requestWent = false;
    request->blockOpen = true;
    request->finalBlockEnded = false;
    std::size_t space = line.find(' ');
    request->interim =
        space != std::string_view::npos && space + 1 < line.size() && line[space + 1] == '1';
    request->headerBlock.clear();
    request->headerBlockTooLarge = false;
    request->setCookies.clear();
    request->body.clear();  // of a response before this one, such as a challenge
  }
  // The limits, checked here before a line counts: libcurl checks the block's size only
  // after handing a line over, so that the empty line itself may pass it.
  request->headerBytes += n;
  if (n >= kHttpHeaderLineLimit || request->headerBytes > kHttpHeaderBlockLimit) {
    request->blockOpen = false;
    request->finalBlockEnded = false;
    return 0;  // ends the transfer
  }
  if (StartsWithNoCase(line, "Set-Cookie:"))
    request->setCookies.emplace_back(Trim(line.substr(std::strlen("Set-Cookie:"))));
  if (!request->interim && StartsWithNoCase(line, "Content-Length:")) ReserveBody(*request, line);
  if (line.empty()) {
    // The block is whole: its cookies go into the store under the host that sent it.
    request->blockOpen = false;
    request->finalBlockEnded = !request->interim;
    StoreResponseCookies(request->hopHost, request->hopTarget, request->setCookies,
                         request->sentCookies);
    request->setCookies.clear();
  }
  if (!request->headerBlockTooLarge) {
    if (request->headerBlock.size() + line.size() + 2 > kHttpRawHeaderLimit) {
      request->headerBlockTooLarge = true;
      request->headerBlock.clear();
      request->headerBlock.shrink_to_fit();
    } else {
      request->headerBlock.append(line);
      request->headerBlock.append("\r\n");
    }
  }
  return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* request = static_cast<HttpRequest*>(user);
  const std::atomic<bool>* cancel = request->connection->session->cancel;
  return cancel && cancel->load() ? 1 : 0;
}

// Every hop gets an easy handle of its own, cleaned up at the hop's end. A handle reused
// through curl_easy_reset is not safe with the libcurl of this platform: it keeps a pointer
// to the previous transfer's last header line (for unfolding continuation lines), and a
// reply whose first header line is folded makes it read freed memory.
struct EasyHandleCleanup {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using EasyHandle = std::unique_ptr<CURL, EasyHandleCleanup>;

// The request URL of a hop, for connecting and for resolving a relative Location.
CURLU* HopUrl(const Hop& hop) {
  CURLU* url = curl_url();
  if (curl_url_set(url, CURLUPART_SCHEME, "http", 0) != CURLUE_OK ||
      curl_url_set(url, CURLUPART_HOST, hop.host.c_str(), 0) != CURLUE_OK) {
    curl_url_cleanup(url);
    return nullptr;
  }
  if (hop.port != 80) curl_url_set(url, CURLUPART_PORT, std::to_string(hop.port).c_str(), 0);
  std::string path = hop.target, query;
  if (std::size_t mark = path.find('?'); mark != std::string::npos) {
    query = path.substr(mark + 1);
    path.resize(mark);
  }
  if (path.empty() || path[0] != '/' ||
      curl_url_set(url, CURLUPART_PATH, path.c_str(), 0) != CURLUE_OK)
    curl_url_set(url, CURLUPART_PATH, "/", 0);
  if (!query.empty()) curl_url_set(url, CURLUPART_QUERY, query.c_str(), 0);
  return url;
}

// The caller's header lines, and empty entries that keep libcurl from adding its own
// Accept, Expect and Content-Type lines, and its Content-Length line when no body bytes go
// out (a body is always framed).
curl_slist* HeaderList(const std::string& headerText, const Hop& hop, bool bodyBytes,
                       bool proxied) {
  curl_slist* list = nullptr;
  bool accept = false, expect = false, type = false, length = false;
  std::string line;  // one buffer for every line: curl_slist_append keeps a copy of its own
  ForEachCallerHeaderLine(headerText, hop, [&](std::string_view given) {
    line.assign(given);
    accept = accept || StartsWithNoCase(line, "Accept:");
    expect = expect || StartsWithNoCase(line, "Expect:");
    type = type || StartsWithNoCase(line, "Content-Type:");
    length = length || StartsWithNoCase(line, "Content-Length:");
    list = curl_slist_append(list, line.c_str());
  });
  if (!accept) list = curl_slist_append(list, "Accept:");
  if (!expect) list = curl_slist_append(list, "Expect:");
  if (!type) list = curl_slist_append(list, "Content-Type:");
  if (!length && !bodyBytes) list = curl_slist_append(list, "Content-Length:");
  if (proxied) list = curl_slist_append(list, "Proxy-Connection:");
  return list;
}

// Sets where a hop goes and how: over http/1.1 only, on a connection of its own, within
// `left` of the deadline, directly or through the session's proxy. True when proxied.
bool SetConnection(CURL* easy, const HttpSession& session, const Hop& hop,
                   std::chrono::milliseconds left) {
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  // Every hop on a connection of its own, closed at its end; and its host resolved anew.
  curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(easy, CURLOPT_DNS_CACHE_TIMEOUT, 0L);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
  const bool proxied = !session.proxy.empty();
  if (proxied) {
    std::string proxy =
        session.proxy.find("://") == std::string::npos ? "http://" + session.proxy : session.proxy;
    curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
  } else {
    curl_easy_setopt(easy, CURLOPT_PROXY, "");  // direct; never the environment's proxy
  }
  // The request line carries the path exactly as given (through a proxy, the full URL).
  std::string target = hop.target;
  if (proxied) {
    std::string origin = "http://" + hop.host;
    if (hop.port != 80) origin += ":" + std::to_string(hop.port);
    target = origin + target;
  }
  curl_easy_setopt(easy, CURLOPT_REQUEST_TARGET, target.c_str());
  return proxied;
}

// Sets what a hop sends: the agent, the credentials, the verb and the body (which libcurl
// reads from `body` itself, so that it has to outlive the transfer).
void SetRequest(CURL* easy, const HttpConnection& connection, const Hop& hop,
                const std::string* body) {
  curl_easy_setopt(easy, CURLOPT_USERAGENT, connection.session->agent.c_str());
  if (hop.withCredentials && !connection.userName.empty()) {
    curl_easy_setopt(easy, CURLOPT_USERNAME, connection.userName.c_str());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, connection.password.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC | CURLAUTH_DIGEST));
  }
  if (hop.withBody) {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(body ? body->size() : 0));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body ? body->data() : "");
  } else {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  }
  const std::string standard = hop.withBody ? "POST" : "GET";
  if (!hop.verb.empty() && hop.verb != standard)
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, hop.verb.c_str());
}

// Points the callbacks of a hop at `request`, and makes it ready for the hop's response.
void BeginHop(CURL* easy, HttpRequest* request, const Hop& hop) {
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, request);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, request);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &OnProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, request);
  curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &OnRequestGoes);
  curl_easy_setopt(easy, CURLOPT_PREREQDATA, request);
  request->body.clear();
  request->headerBlock.clear();
  request->headerBlockTooLarge = false;
  request->hopHost = hop.host;
  request->hopTarget = hop.target;
  request->requestWent = false;
  request->blockOpen = false;
  request->interim = false;
  request->finalBlockEnded = false;
  request->setCookies.clear();
}

// What a performed hop leaves: the reply that counts, and the resolved Location of a
// redirect worth following ("" when the hop's response is the final one).
std::string EndHop(CURL* easy, HttpRequest* request, const Hop& hop, CURLcode code, long* status) {
  *status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, status);
  // Without the whole header block of a final response (refused by libcurl, or cut by the
  // connection) the hop brought no response: neither its partial block nor anything of
  // its body counts.
  request->answered = request->finalBlockEnded;
  request->replyHost = request->answered ? hop.host : std::string();
  request->status = request->answered ? *status : 0;
  request->unreached = code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_CONNECT ||
                       code == CURLE_COULDNT_RESOLVE_PROXY;
  if (!request->answered) {
    request->body.clear();
    request->headerBlock.clear();
  }
  std::string location;
  if (code == CURLE_OK && request->answered && *status >= 300 && *status < 400) {
    char* next = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &next) == CURLE_OK && next) location = next;
  }
  return location;
}

// Performs one hop. Returns the resolved Location of a redirect worth following, or ""
// when this hop's response is the final one.
std::string PerformHop(HttpRequest* request, const Hop& hop, const std::string& headerText,
                       const std::string* body, CURLcode* code, long* status) {
  HttpConnection* connection = request->connection;
  *code = CURLE_OPERATION_TIMEDOUT;
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      connection->session->deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return "";
  CURLU* url = HopUrl(hop);
  if (!url) {
    *code = CURLE_URL_MALFORMAT;
    return "";
  }
  EasyHandle handle(curl_easy_init());
  CURL* easy = handle.get();
  if (!easy) {
    curl_url_cleanup(url);
    *code = CURLE_OUT_OF_MEMORY;
    return "";
  }
  curl_easy_setopt(easy, CURLOPT_CURLU, url);
  const bool proxied = SetConnection(easy, *connection->session, hop, left);
  SetRequest(easy, *connection, hop, body);
  curl_slist* headers =
      HeaderList(headerText, hop, hop.withBody && body && !body->empty(), proxied);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  // The cookies of the store for this hop's host and path; libcurl's own cookie engine
  // stays off.
  request->sentCookies.clear();
  const std::string cookies = CookieHeaderFor(hop.host, hop.target, &request->sentCookies);
  if (!cookies.empty()) curl_easy_setopt(easy, CURLOPT_COOKIE, cookies.c_str());
  BeginHop(easy, request, hop);
  *code = curl_easy_perform(easy);
  std::string location = EndHop(easy, request, hop, *code, status);
  handle.reset();  // before the lists it points at go
  curl_slist_free_all(headers);
  curl_url_cleanup(url);
  return location;
}

// The next hop after a redirect to `location`, as a browser's HTTP stack takes it: http
// only; 301, 302 and 303 turn a POST into a GET without body, 307 and 308 keep both.
bool NextHop(const std::string& location, long status, Hop& hop) {
  CURLU* url = curl_url();
  bool ok = curl_url_set(url, CURLUPART_URL, location.c_str(), 0) == CURLUE_OK;
  char *scheme = nullptr, *host = nullptr, *port = nullptr, *path = nullptr, *query = nullptr;
  ok = ok && curl_url_get(url, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
       LowerText(scheme) == "http" && curl_url_get(url, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
       curl_url_get(url, CURLUPART_PATH, &path, 0) == CURLUE_OK;
  if (ok) {
    std::uint16_t nextPort = 80;
    if (curl_url_get(url, CURLUPART_PORT, &port, 0) == CURLUE_OK && port)
      nextPort = static_cast<std::uint16_t>(std::strtoul(port, nullptr, 10));
    std::string target = path;
    if (curl_url_get(url, CURLUPART_QUERY, &query, 0) == CURLUE_OK && query)
      target += std::string("?") + query;
    RedirectHop(LowerText(host), nextPort, std::move(target), status, hop);
  }
  curl_free(scheme);
  curl_free(host);
  curl_free(port);
  curl_free(path);
  curl_free(query);
  curl_url_cleanup(url);
  return ok;
}

}  // namespace

HttpSession* HttpOpenSession(const std::string& agent, const std::string& proxy,
                             const std::atomic<bool>* cancel,
                             std::chrono::steady_clock::time_point deadline) {
  static std::once_flag initialised;  // libcurl's global set-up, once per process
  std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  return new HttpSession{agent, proxy, cancel, deadline};
}

HttpConnection* HttpConnect(HttpSession* session, const std::string& host, std::uint16_t port,
                            const std::string& userName, const std::string& password) {
  if (!session || host.empty() || HasLineBreakOrZero(host)) return nullptr;
  CURLU* check = curl_url();
  bool valid = curl_url_set(check, CURLUPART_HOST, host.c_str(), 0) == CURLUE_OK;
  curl_url_cleanup(check);
  if (!valid) return nullptr;
  return new HttpConnection{session, host, port == 0 ? std::uint16_t{80} : port, userName,
                            password};
}

HttpRequest* NewHttpRequest() {
  return new HttpRequest();
}

HttpSendOutcome HttpSendRequest(HttpRequest* request, const std::string& headerText,
                                const std::string* body) {
  if (!request) return HttpSendOutcome::kFailed;
  Hop hop = FirstHop(*request, body != nullptr);
  CURLcode code = CURLE_OK;
  for (int redirects = 0;; ++redirects) {
    long status = 0;
    std::string location = PerformHop(request, hop, headerText, body, &code, &status);
    if (location.empty() || redirects == kHttpMaxRedirects) break;
    if (!NextHop(location, status, hop)) break;
  }
  const std::atomic<bool>* cancel = request->connection->session->cancel;
  ExchangeEnd end = ExchangeEnd::kDone;
  if (request->tooLarge) {
    end = ExchangeEnd::kTooLarge;
  } else if (code == CURLE_OPERATION_TIMEDOUT || code == CURLE_ABORTED_BY_CALLBACK ||
             (cancel && cancel->load())) {
    end = ExchangeEnd::kCut;
  }
  return ExchangeOutcome(end, *request);
}

HttpReply* ReplyOf(HttpRequest* request) {
  return request;
}

void HttpClose(HttpRequest* request) {
  delete request;
}
void HttpClose(HttpSession* session) {
  delete session;
}
