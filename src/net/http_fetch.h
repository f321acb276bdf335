// One HTTP request on a worker thread while the window thread keeps dispatching its
// events. A failure gives the empty body and says what failed.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/text.h"
#include "platform/worker_wait.h"

// One call's wait, which a handler running nested inside it may give up (AbandonFetch):
// the call then returns at once, as cancelled, and its request is let go.
struct FetchWait {
  WorkerThread worker;     // while the call waits
  bool abandoned = false;  // given up; a call made with it then sends nothing
  // Whether the call, once given up, says so on standard error as a request that failed
  // (cancelled): the user's cancelling does, a request that a newer one replaces does not.
  bool toldWhenAbandoned = false;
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
  // Through which the caller may give the wait up.
  FetchWait* wait = nullptr;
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
  kCancelled,    // the wait ended before the answer because it was given up (AbandonFetch)
                 // or the program is ending (CancelWorkerWaits); never the time-out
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

// Gives up the call waiting with `wait` (see FetchWait); the wait returns once the waits
// nested inside it have.
void AbandonFetch(FetchWait& wait);

// The HttpFetch calls that are waiting for their answers now, nested ones included.
int HttpFetchesWaiting();

// For tests: from now on every request is bounded by `limit` instead of its own time-out
// (std::nullopt gives each request its own again). A request cut by it ends as one that
// timed out, and is told in the same words.
void SetFetchTimeoutForTesting(std::optional<std::chrono::milliseconds> limit);
