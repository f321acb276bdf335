#include "net/http_fetch.h"

#include <atomic>
#include <chrono>
#include <memory>

#include "net/fetch_handoff.h"
#include "net/url.h"
#include "platform/http_client.h"
#include "platform/worker_wait.h"

namespace {

const char kAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
constexpr std::size_t kHeaderBuffer = 1024;
constexpr std::int32_t kDefaultTimeoutSeconds = 90;

// Each "Set-Cookie: " line of the header text stored once more under "http://" and the
// host that sent that header text; the name is what comes before the first "=", the data
// all that follows it, attributes included.
void RecordCookies(const Text& host, const Text& headerText) {
  const Text marker = "Set-Cookie: ";
  if (TextFindNoCase(headerText, marker) < 0) return;
  std::size_t start = 0;
  while (start < headerText.size()) {
    std::size_t end = headerText.find('\n', start);
    if (end == Text::npos) end = headerText.size();
    Text line = headerText.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (TextFindNoCase(line, marker) < 0) continue;
    Text rest = line.substr(marker.size());
    int equals = TextFind(rest, "=");
    Text name = equals > 0 ? rest.substr(0, static_cast<std::size_t>(equals - 1)) : Text();
    Text data = equals > 0 ? rest.substr(static_cast<std::size_t>(equals)) : rest;
    HttpSetCookie(host, name, data);
  }
}

// A text that is blank goes to the client as no text at all.
Text UnlessBlank(const Text& text) {
  return TextIsBlank(text) ? Text() : text;
}

std::atomic<int> fetchesWaiting{0};

// Counts the call among those waiting while it lives.
struct WaitingFetch {
  WaitingFetch() { ++fetchesWaiting; }
  ~WaitingFetch() { --fetchesWaiting; }
  WaitingFetch(const WaitingFetch&) = delete;
  WaitingFetch& operator=(const WaitingFetch&) = delete;
};

}  // namespace

int HttpFetchesWaiting() {
  return fetchesWaiting.load();
}

int HttpWorker(FetchHandoff* record) {
  // The request.
  if (!record) return 0;
  std::optional<FetchRequest> request = ReadFetchRequest(*record);
  if (!request) return 0;
  const FetchRequest& r = *request;

  // The pieces of the URL.
  const Text host = UrlHost(r.url);
  const Text path = UrlPath(r.url);
  const std::int32_t port = UrlPort(r.url);

  // Session, connection, request.
  HttpSession* session =
      HttpOpenSession(kAgent, UnlessBlank(r.proxy), &record->abandoned, record->deadline);
  if (!session) return 0;
  HttpConnection* connection = HttpConnect(session, host, static_cast<std::uint16_t>(port),
                                           UnlessBlank(r.userName), UnlessBlank(r.password));
  if (!connection) {
    HttpClose(session);
    return 0;
  }
  HttpRequest* http = HttpOpenRequest(connection, r.method, path);
  if (!http) {
    HttpClose(connection);
    HttpClose(session);
    return 0;
  }

  // The header text, and the send chosen by the method.
  const Text headerText = BuildRequestHeaders(r.headers, r.url, r.method, r.body);
  const Text verb = TextUpper(r.method);
  HttpSendOutcome sent;
  if (verb.empty() || verb == "GET") {
    sent = HttpSendRequest(http, headerText, nullptr);
  } else if (verb == "POST") {
    sent = HttpSendRequest(http, headerText, r.body.empty() ? nullptr : &r.body);
  } else {
    HttpClose(http);
    HttpClose(connection);
    HttpClose(session);
    return 0;
  }
  // An endless body, or an exchange that the deadline or the abandonment cut, is a
  // failure rather than a reply.
  if (sent == HttpSendOutcome::kTooLarge || sent == HttpSendOutcome::kCut) {
    HttpClose(http);
    HttpClose(connection);
    HttpClose(session);
    return 0;
  }

  // The body. The client already holds all of it, so it is handed over whole
  // rather than copied out piece by piece.
  ByteSet body = HttpTakeBody(http);

  // The header block, or 1024 spaces when it is missing or does not fit.
  Text responseHeaderText(kHeaderBuffer, ' ');
  if (std::optional<std::string> raw = HttpRawHeaders(http); raw && raw->size() < kHeaderBuffer)
    responseHeaderText = *raw;

  // After redirects the header text is the last reply's, which may come from another host
  // than the request's: its cookies belong to that host alone.
  const Text replyHost = HttpReplyHost(http);

  // The reply, then the handles in reverse order.
  WriteFetchReply(*record, responseHeaderText, body);
  HttpClose(http);
  HttpClose(connection);
  HttpClose(session);

  // The cookies of the reply, under the host that sent it.
  RecordCookies(replyHost, responseHeaderText);
  return 1;
}

ByteSet HttpFetch(const Text& url, const HttpFetchOptions& options) {
  const auto start = std::chrono::steady_clock::now();
  const WaitingFetch waiting;

  // The record, holding the request.
  auto record = std::make_shared<FetchHandoff>();
  WriteFetchRequest(
      *record, FetchRequest{url, options.method.value_or(Text()), options.proxy.value_or(Text()),
                            options.userName.value_or(Text()), options.password.value_or(Text()),
                            options.headers.value_or(Text()), options.body.value_or(Text())});

  // The time-out bounds the whole call, counted from its start. Zero, omitted
  // and negative values mean 90 seconds.
  std::int32_t seconds = options.timeoutSeconds.value_or(0);
  if (seconds <= 0) seconds = kDefaultTimeoutSeconds;
  const auto deadline = start + std::chrono::seconds(seconds);
  record->deadline = deadline;

  // The worker, and the wait that keeps the window live.
  WorkerThread worker = StartWorkerThread([record] { HttpWorker(record.get()); });
  WorkerWait waited = WaitForWorkerThread(worker, deadline);

  // On time-out (or a wait that failed) the worker is abandoned; it keeps its own
  // share of the record until it has ended.
  if (waited != WorkerWait::kEnded) {
    record->abandoned.store(true);
    ReleaseWorkerThread(worker);
    return ByteSet();
  }
  ReleaseWorkerThread(worker);

  // The reply.
  FetchReply reply = TakeFetchReply(*record);
  record.reset();
  if (reply.marker != kReplyMarker) return ByteSet();
  if (options.responseHeaders) *options.responseHeaders = reply.headerText;
  return std::move(reply.body);
}
