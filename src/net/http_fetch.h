// One HTTP request on a worker thread while the window thread keeps dispatching its
// events. A failure gives the empty body and says what failed.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/text.h"
#include "platform/worker_wait.h"

// Through which a handler that runs while an HttpFetch call waits ends that call at once
// (CancelHttpFetch): the request is abandoned as at the program's end, and the call fails as
// cancelled. One per call; it has to outlive the call.
struct HttpFetchCancel {
  bool requested = false;
  WorkerThread waitedFor;  // the call's worker, while the call waits for it
};

// The optional parts of one request, each a (value, given) pair; an omitted text counts
// as the empty text. Callers name what they give:
//   HttpFetch(url, {.method = Text("POST"), .body = body, .timeoutSeconds = 10})
struct HttpFetchOptions {
  // "GET" when omitted; "POST" sends the body.
  std::optional<Text> method = std::nullopt;
  // "host:port" of an HTTP proxy; a direct connection when empty.
  std::optional<Text> proxy = std::nullopt;
  // Extra header lines, each ending in CR LF.
  std::optional<Text> headers = std::nullopt;
  // The request body of a POST.
  std::optional<Text> body = std::nullopt;
  // Bounds the whole call; omitted, zero or negative: 90 seconds.
  std::optional<std::int32_t> timeoutSeconds = std::nullopt;
  // Server credentials.
  std::optional<Text> userName = std::nullopt;
  std::optional<Text> password = std::nullopt;
  // Receives the raw response header block when the call succeeds.
  Text* responseHeaders = nullptr;
  // Lets the call be cancelled while it waits; none when null.
  HttpFetchCancel* cancel = nullptr;
};

// How a request ended.
enum class FetchOutcome {
  kAnswered,     // the server answered with status 200
  kUnreached,    // no connection: the host's name not found, refused or unreachable, or
                 // a URL that no request can be made of
  kTimedOut,     // no whole answer before the time-out
  kErrorStatus,  // the final answer (after redirects) had a status other than 200
  kUnreadable,   // an answer that the client's limits refused (a header block or a body
                 // too large), or one that broke off before its header block was whole
  kCancelled,    // the wait was cancelled before the answer: CancelHttpFetch, or the
                 // program ending (CancelWorkerWaits)
};

// What a request brought back.
struct HttpFetchResult {
  FetchOutcome outcome = FetchOutcome::kUnreadable;
  int status = 0;  // of the final answer; 0 when none came
  ByteSet body{};  // the raw response body; empty unless the outcome is kAnswered
};

// Performs one GET or POST of `url` ("http://host[:port]/path?query"). A request that
// fails also writes one line to standard error naming its path, its host and why.
HttpFetchResult HttpFetch(const Text& url, const HttpFetchOptions& options = {});

// Ends the wait of the call that `cancel` was given to (a call not begun yet sends nothing).
void CancelHttpFetch(HttpFetchCancel& cancel);

// The words that tell a traveller why a request to the ticketing service failed (GBK),
// for example "无法连接余票查询服务"; empty for kAnswered.
Text FetchFailureWords(const HttpFetchResult& result);

// The HttpFetch calls that are waiting for their answers now, nested ones included.
int HttpFetchesWaiting();
