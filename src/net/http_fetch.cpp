#include "net/http_fetch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "net/fetch_handoff.h"
#include "net/url.h"
#include "platform/http_client.h"
#include "platform/log_line.h"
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

// The time-out that tests put in place of every request's own; zero for none.
std::atomic<std::int64_t> testTimeoutMs{0};

// Counts the call among those waiting while it lives.
struct WaitingFetch {
  WaitingFetch() { ++fetchesWaiting; }
  ~WaitingFetch() { --fetchesWaiting; }
  WaitingFetch(const WaitingFetch&) = delete;
  WaitingFetch& operator=(const WaitingFetch&) = delete;
};

// How the exchange went, as the worker leaves it in the record.
void NoteOutcome(FetchHandoff& record, FetchOutcome outcome, int status = 0) {
  record.status.store(status);
  record.outcome.store(outcome);
}

FetchOutcome OutcomeOfSend(HttpSendOutcome sent, int status) {
  switch (sent) {
    case HttpSendOutcome::kAnswered:
      return status == 200 ? FetchOutcome::kAnswered : FetchOutcome::kErrorStatus;
    case HttpSendOutcome::kUnreached:
      return FetchOutcome::kUnreached;
    case HttpSendOutcome::kCut:
      return FetchOutcome::kTimedOut;
    case HttpSendOutcome::kFailed:
    case HttpSendOutcome::kTooLarge:
      break;
  }
  return FetchOutcome::kUnreadable;
}

const char* OutcomeName(FetchOutcome outcome) {
  switch (outcome) {
    case FetchOutcome::kAnswered:
      return "answered";
    case FetchOutcome::kUnreached:
      return "no connection";
    case FetchOutcome::kTimedOut:
      return "no whole answer in time";
    case FetchOutcome::kErrorStatus:
      return "error status";
    case FetchOutcome::kUnreadable:
      return "answer refused or broken off";
    case FetchOutcome::kCancelled:
      return "cancelled";
  }
  return "";
}

// One line on standard error for a request that failed: its path, its host and why, the
// path and the host quoted short (a path carries what the user typed).
void ReportFailure(const Text& url, const HttpFetchResult& result) {
  const UrlPieces pieces = SplitUrl(url);
  std::string line = "quenlor: request " + LoggedValue(pieces.path) + " to " +
                     LoggedValue(pieces.hostWithPort) + " failed: " + OutcomeName(result.outcome);
  if (result.outcome == FetchOutcome::kErrorStatus) line += " " + std::to_string(result.status);
  WriteLogLine(line);
}

}  // namespace

int HttpFetchesWaiting() {
  return fetchesWaiting.load();
}

namespace {

// Each handle of an exchange closes itself when it goes: the request before its connection,
// the connection before its session, as they are declared the other way round.
struct HttpCloser {
  void operator()(HttpSession* session) const { HttpClose(session); }
  void operator()(HttpConnection* connection) const { HttpClose(connection); }
  void operator()(HttpRequest* request) const { HttpClose(request); }
};
template <typename Handle>
using HttpHandle = std::unique_ptr<Handle, HttpCloser>;

// What an exchange that brought a reply leaves once its handles are closed: the reply's
// header text, and the host that sent it.
struct ExchangeEnd {
  Text headerText;
  Text replyHost;
};

// The exchange of one request, its outcome and reply written into the record; none when it
// brought no reply.
std::optional<ExchangeEnd> Exchange(FetchHandoff& record, const FetchRequest& r) {
  // The pieces of the URL, the host found once.
  const UrlPieces url = SplitUrl(r.url);

  // Session, connection, request; a URL that gives none of them reaches no server.
  NoteOutcome(record, FetchOutcome::kUnreached);
  const HttpHandle<HttpSession> session{
      HttpOpenSession(kAgent, UnlessBlank(r.proxy), &record.abandoned, record.deadline)};
  if (!session) return std::nullopt;
  const HttpHandle<HttpConnection> connection{
      HttpConnect(session.get(), url.host, static_cast<std::uint16_t>(url.port),
                  UnlessBlank(r.userName), UnlessBlank(r.password))};
  if (!connection) return std::nullopt;
  const HttpHandle<HttpRequest> http{HttpOpenRequest(connection.get(), r.method, url.path)};
  if (!http) return std::nullopt;

  // The header text, and the send chosen by the method.
  const Text headerText = BuildRequestHeaders(r.headers, r.url, r.method, r.body);
  const Text verb = TextUpper(r.method);
  if (!verb.empty() && verb != "GET" && verb != "POST") return std::nullopt;
  const bool sendsBody = verb == "POST" && !r.body.empty();
  const HttpSendOutcome sent =
      HttpSendRequest(http.get(), headerText, sendsBody ? &r.body : nullptr);
  const int status = HttpStatus(http.get());
  NoteOutcome(record, OutcomeOfSend(sent, status), status);
  // An endless body, or an exchange that the deadline or the abandonment cut, is a
  // failure rather than a reply.
  if (sent == HttpSendOutcome::kTooLarge || sent == HttpSendOutcome::kCut) return std::nullopt;

  // The body. The client already holds all of it, so it is handed over whole
  // rather than copied out piece by piece.
  ByteSet body = HttpTakeBody(http.get());

  // The header block, or 1024 spaces when it is missing or does not fit.
  ExchangeEnd end{Text(kHeaderBuffer, ' '), Text()};
  if (std::optional<std::string> raw = HttpRawHeaders(http.get());
      raw && raw->size() < kHeaderBuffer)
    end.headerText = *raw;

  // After redirects the header text is the last reply's, which may come from another host
  // than the request's: its cookies belong to that host alone.
  end.replyHost = HttpReplyHost(http.get());
  WriteFetchReply(record, end.headerText, std::move(body));
  return end;
}

}  // namespace

int HttpWorker(FetchHandoff* record) {
  // The request.
  if (!record) return 0;
  std::optional<FetchRequest> request = ReadFetchRequest(*record);
  if (!request) {
    NoteOutcome(*record, FetchOutcome::kUnreached);
    return 0;
  }
  // The reply, written before the handles are closed; then its cookies, under the host that
  // sent it.
  const std::optional<ExchangeEnd> end = Exchange(*record, *request);
  if (!end) return 0;
  RecordCookies(end->replyHost, end->headerText);
  return 1;
}

HttpFetchResult HttpFetch(const Text& url, const HttpFetchOptions& options) {
  const auto start = std::chrono::steady_clock::now();
  const WaitingFetch waiting;

  // Once the thread's waits are cancelled (the program is ending) a wait would give up
  // at once, and a worker started now would still send the request: none is sent.
  HttpFetchResult result;
  if (options.wait && options.wait->abandoned) {
    result.outcome = FetchOutcome::kCancelled;
    if (options.wait->toldWhenAbandoned) ReportFailure(url, result);
    return result;
  }
  if (WorkerWaitsCancelled()) {
    result.outcome = FetchOutcome::kCancelled;
    ReportFailure(url, result);
    return result;
  }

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
  const std::int64_t testLimit = testTimeoutMs.load();
  const auto deadline = testLimit > 0 ? start + std::chrono::milliseconds(testLimit)
                                      : start + std::chrono::seconds(seconds);
  record->deadline = deadline;

  // The worker, and the wait that keeps the window live.
  WorkerThread worker = StartWorkerThread([record] { HttpWorker(record.get()); });
  if (options.wait) options.wait->worker = worker;
  WorkerWait waited = WaitForWorkerThread(worker, deadline);
  if (options.wait) options.wait->worker.reset();

  // On time-out (or a wait that failed, was cancelled or given up, which ends it just as
  // early) the worker is abandoned; it keeps its own share of the record until it has ended.
  // A wait given up while the answer came in counts as given up: its caller was told so.
  const bool abandoned =
      waited == WorkerWait::kAbandoned || (options.wait && options.wait->abandoned);
  if (waited != WorkerWait::kEnded || abandoned) {
    record->abandoned.store(true);
    ReleaseWorkerThread(worker);
    const bool cancelled = abandoned || waited == WorkerWait::kCancelled;
    result.outcome = cancelled ? FetchOutcome::kCancelled : FetchOutcome::kTimedOut;
    // A wait its caller gave up is no failure of the request, unless the caller says so.
    if (!abandoned || (options.wait && options.wait->toldWhenAbandoned)) ReportFailure(url, result);
    return result;
  }
  ReleaseWorkerThread(worker);

  // The reply; only an answer with status 200 gives its body.
  result.outcome = record->outcome.load();
  result.status = record->status.load();
  FetchReply reply = TakeFetchReply(*record);
  record.reset();
  if (reply.marker != kReplyMarker && result.outcome == FetchOutcome::kAnswered)
    result.outcome = FetchOutcome::kUnreadable;
  if (result.outcome != FetchOutcome::kAnswered) {
    ReportFailure(url, result);
    return result;
  }
  if (options.responseHeaders) *options.responseHeaders = reply.headerText;
  result.body = std::move(reply.body);
  return result;
}

void AbandonFetch(FetchWait& wait) {
  wait.abandoned = true;
  if (wait.worker) AbandonWorkerWait(wait.worker);
}

void SetFetchTimeoutForTesting(std::optional<std::chrono::milliseconds> limit) {
  testTimeoutMs.store(limit ? std::max<std::int64_t>(limit->count(), 1) : 0);
}
