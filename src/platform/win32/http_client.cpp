// The HTTP client over WinINet, loaded from wininet.dll by name at run time
// (wininet_api.h), with WinINet's own process-wide cookie store (cookie_store.h).
// Redirects are taken here one hop at a time (hop.h), over http only, at most 10, each on
// a connection and a request of its own.
#include "platform/http_client.h"

#include "cookie_store.h"
#include "hop.h"
#include "http_handles.h"

HttpSession* HttpOpenSession(const std::string& agent, const std::string& proxy,
                             const std::atomic<bool>* cancel,
                             std::chrono::steady_clock::time_point deadline) {
  auto* session = new HttpSession{cancel, deadline, nullptr};
  const WinInet* api = WinInetApi();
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

HttpRequest* NewHttpRequest() {
  return new HttpRequest();
}

HttpSendOutcome HttpSendRequest(HttpRequest* request, const std::string& headerText,
                                const std::string* body) {
  const WinInet* api = WinInetApi();
  if (!request) return HttpSendOutcome::kFailed;
  if (!api) return HttpSendOutcome::kUnreached;  // without WinINet no server is reached
  Hop hop = FirstHop(*request, body != nullptr);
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
    if (!FollowLocation(location, static_cast<long>(status), hop)) break;
  }
  const ExchangeEnd last = end == HopEnd::kTooLarge ? ExchangeEnd::kTooLarge
                           : end == HopEnd::kCut    ? ExchangeEnd::kCut
                                                    : ExchangeEnd::kDone;
  return ExchangeOutcome(last, *request);
}

HttpReply* ReplyOf(HttpRequest* request) {
  return request;
}

void HttpClose(HttpRequest* request) {
  delete request;
}
void HttpClose(HttpSession* session) {
  if (!session) return;
  if (session->internet) WinInetApi()->InternetCloseHandle(session->internet);
  delete session;
}
