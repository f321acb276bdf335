// One HTTP request on a worker thread while the window thread keeps dispatching its
// events. Failures are never reported: they give the empty ByteSet.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/text.h"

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
};

// Performs one GET or POST of `url` ("http://host[:port]/path?query") and returns the
// raw response body.
ByteSet HttpFetch(const Text& url, const HttpFetchOptions& options = {});

// The HttpFetch calls that are waiting for their answers now, nested ones included.
int HttpFetchesWaiting();
