#include "hop.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "cookie_store.h"

namespace {

constexpr DWORD kReadChunk = 64 * 1024;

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

// Kept for the life of the process, as WinINet's connections are.
KeptConnections& Kept() {
  static KeptConnections* kept = new KeptConnections();
  return *kept;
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

// The Location of the response on `request`; empty when it has none or one too long.
std::string LocationOf(const WinInet& api, HINTERNET request) {
  DWORD size = 0;
  api.HttpQueryInfoA(request, HTTP_QUERY_LOCATION, nullptr, &size, nullptr);
  if (size == 0 || size >= kHttpRawHeaderLimit) return "";
  std::string value(size, '\0');
  if (!api.HttpQueryInfoA(request, HTTP_QUERY_LOCATION, value.data(), &size, nullptr)) return "";
  value.resize(size);
  return value;
}

// The header lines that go out on the hop: the store's Cookie line (WinINet sends Host and
// the agent first; the Cookie line follows them, ahead of the caller's lines, where libcurl
// puts it on the other builds), the caller's lines and the Authorization line when
// `authorize`. The cookies named in the Cookie line go to `sent`.
std::string OutgoingHeaders(const HttpConnection& connection, const Hop& hop,
                            const std::string& headerText, bool authorize,
                            std::vector<CookieKey>* sent) {
  std::string out = StoredCookieLine(hop, sent);
  ForEachCallerHeaderLine(headerText, hop, [&out](std::string_view line) {
    out.append(line);
    out.append("\r\n");
  });
  if (authorize) out += BasicAuthorization(connection.userName, connection.password);
  return out;
}

// How a send that WinINet refused ends the hop; `unreached` tells whether no connection to
// the server was made.
HopEnd SendFailure(const HttpSession* session, const std::string& server, bool* unreached) {
  const DWORD error = GetLastError();
  *unreached = error == ERROR_INTERNET_CANNOT_CONNECT || error == ERROR_INTERNET_NAME_NOT_RESOLVED;
  if (Stopped(session) || error == ERROR_INTERNET_TIMEOUT) return HopEnd::kCut;
  if ((error == ERROR_INTERNET_CONNECTION_RESET || error == ERROR_INTERNET_CONNECTION_ABORTED ||
       error == ERROR_HTTP_INVALID_SERVER_RESPONSE) &&
      Kept().Forget(server))
    return HopEnd::kStale;
  return HopEnd::kFailed;
}

// The body of the response on `http` into `bytes`, in pieces, until its end, a failed read,
// the cap or the deadline. A body that announces more than the cap is refused before it is
// read.
HopEnd ReadBody(const WinInet& api, HINTERNET http, const HttpSession* session,
                std::vector<std::uint8_t>& bytes) {
  DWORD64 announced = 0;
  DWORD announcedSize = sizeof announced;
  if (api.HttpQueryInfoA(http, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER64, &announced,
                         &announcedSize, nullptr) &&
      announced > kHttpBodyLimit)
    return HopEnd::kTooLarge;
  for (;;) {
    if (Stopped(session) || !LimitToDeadline(api, http, session)) return HopEnd::kCut;
    // A read waits until its buffer is full; so only what has arrived is asked for, and the
    // wait for more is the one that the receive time-out bounds.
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
    if (ok && read == 0) return HopEnd::kAnswered;  // the end of the body
    if (!ok) {
      // Cut short: the bytes so far stand.
      return GetLastError() == ERROR_INTERNET_TIMEOUT || Stopped(session) ? HopEnd::kCut
                                                                          : HopEnd::kAnswered;
    }
    if (bytes.size() > kHttpBodyLimit) return HopEnd::kTooLarge;
  }
}

// Takes the response of a request that went out: its header block, checked as the other
// builds check it, its cookies into the store, its status and Location, and its body.
HopEnd TakeResponse(const WinInet& api, HINTERNET http, HttpRequest* request, const Hop& hop,
                    const std::string& server, const std::vector<CookieKey>& sent, DWORD* status,
                    std::string* location) {
  const HttpSession* session = request->connection->session;
  bool tooLarge = false;
  std::string block = QueryRawHeaders(api, http, &tooLarge);
  // A block that WinINet read whole may leave it a connection to keep, whether or not the
  // rules here take the reply; one that it could not read may come from a kept connection
  // that the server has closed.
  const bool hadKept = Kept().Forget(server);
  if (!block.empty()) Kept().Note(server, LeavesConnectionOpen(block));
  const bool unread = block.empty() || IsBrokenHeaderBlock(block);
  if (unread || PassesHeaderLimits(block))
    return hadKept && unread && !Stopped(session) ? HopEnd::kStale : HopEnd::kFailed;
  *status = StatusOf(api, http);
  request->status = static_cast<long>(*status);
  request->answered = true;
  request->replyHost = hop.host;
  // The cookies of a block too large to keep go into the store all the same.
  StoreReplyCookies(block, hop, sent);
  request->headerBlockTooLarge = tooLarge;
  if (!tooLarge) request->headerBlock = std::move(block);
  if (*status >= 300 && *status < 400) *location = LocationOf(api, http);
  return ReadBody(api, http, session, request->body);
}

// Sends the hop's request on `http` and takes its response.
HopEnd Exchange(const WinInet& api, HINTERNET http, HttpRequest* request, const Hop& hop,
                const std::string& headerText, const std::string* body, DWORD* status,
                std::string* location, bool authorize) {
  const HttpSession* session = request->connection->session;
  const std::string server = hop.host + ":" + std::to_string(hop.port);
  std::vector<CookieKey> sent;
  const std::string headers =
      OutgoingHeaders(*request->connection, hop, headerText, authorize, &sent);
  void* data = nullptr;
  DWORD dataLength = 0;
  if (hop.withBody && body && !body->empty()) {
    data = const_cast<char*>(body->data());
    dataLength = static_cast<DWORD>(body->size());
  }
  if (!LimitToDeadline(api, http, session)) return HopEnd::kCut;
  if (!api.HttpSendRequestA(http, headers.empty() ? nullptr : headers.c_str(),
                            static_cast<DWORD>(headers.size()), data, dataLength))
    return SendFailure(session, server, &request->unreached);
  return TakeResponse(api, http, request, hop, server, sent, status, location);
}

}  // namespace

HopEnd PerformHop(const WinInet& api, HttpRequest* request, const Hop& hop,
                  const std::string& headerText, const std::string* body, DWORD* status,
                  std::string* location, bool authorize) {
  HttpSession* session = request->connection->session;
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
  // Always from the server, and nothing kept: without INTERNET_FLAG_NO_CACHE_WRITE WinINet
  // writes every reply into the user's cache folder, where it outlives the program. On a
  // request that is not a GET the flag would add a "Cache-Control: no-cache" line that the
  // other builds do not send, so such a reply is taken out of the cache once it is read.
  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_COOKIES |
                INTERNET_FLAG_NO_AUTH | INTERNET_FLAG_NO_UI;
  if (verb == "GET") flags |= INTERNET_FLAG_NO_CACHE_WRITE;
  HINTERNET http = api.HttpOpenRequestA(connect, verb.c_str(), hop.target.c_str(), "HTTP/1.1",
                                        nullptr, nullptr, flags, 0);
  HopEnd end = HopEnd::kFailed;
  if (http) {
    end = Exchange(api, http, request, hop, headerText, body, status, location, authorize);
    char url[INTERNET_MAX_URL_LENGTH] = "";
    DWORD urlSize = sizeof url;
    const bool kept = verb != "GET" && api.InternetQueryOptionA != nullptr &&
                      api.DeleteUrlCacheEntryA != nullptr &&
                      api.InternetQueryOptionA(http, INTERNET_OPTION_URL, url, &urlSize);
    api.InternetCloseHandle(http);
    if (kept) api.DeleteUrlCacheEntryA(url);
  }
  api.InternetCloseHandle(connect);
  return end;
}
