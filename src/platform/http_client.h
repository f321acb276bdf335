// The HTTP client the engine's worker drives: a session (agent, proxy), a connection
// (host, port, credentials), a request (verb, path), sending it with the caller's header
// text and body, reading the body and the raw header block, and the process-wide cookie
// store. Built on libcurl; nothing else of the program sees libcurl.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct HttpSession;
struct HttpConnection;
struct HttpRequest;

// A body larger than this ends the exchange as a failure.
inline constexpr std::size_t kHttpBodyLimit = std::size_t{32} << 20;

// Opens a session that sends `agent`. An empty `proxy` means a direct connection (the
// system's proxy settings and the proxy environment variables are never used); otherwise
// it is the "host:port" of an HTTP proxy. Every transfer of the session ends as soon as
// `*cancel` becomes true, and at `deadline` at the latest. Never null.
HttpSession* HttpOpenSession(const std::string& agent, const std::string& proxy,
                             const std::atomic<bool>* cancel,
                             std::chrono::steady_clock::time_point deadline);

// A connection to `host` on `port` (0 means 80), with server credentials when
// `userName` is not empty. Null when the host cannot be a host name.
HttpConnection* HttpConnect(HttpSession* session, const std::string& host, std::uint16_t port,
                            const std::string& userName, const std::string& password);

// A request of `verb` (empty means GET; sent as given) for `path` over HTTP/1.1. Null when
// the verb or the path holds a line break or a zero byte.
HttpRequest* HttpOpenRequest(HttpConnection* connection, const std::string& verb,
                             const std::string& path);

enum class HttpSendOutcome {
  kAnswered,  // a response came, perhaps cut short
  kFailed,    // no response: unreachable, refused, cancelled before an answer
  kTooLarge,  // the body passed kHttpBodyLimit
  kCut,       // the deadline passed or the session was cancelled during the exchange
};

// Sends the request with `headerText` (lines ending in CR LF) and, when `body` is given,
// its bytes as they are. The client adds only Host, the agent and the stored cookies.
// Redirects are followed over http only, at most 10. The cookies of every response go
// into the process-wide store.
HttpSendOutcome HttpSendRequest(HttpRequest* request, const std::string& headerText,
                                const std::string* body);

// The whole response body, handed over without a copy; the request keeps none of it.
std::vector<std::uint8_t> HttpTakeBody(HttpRequest* request);

// The raw header block of the final response: the status line and the header lines, CR LF
// after each, and an empty line at the end. Empty when no response came or the block was
// too large to keep (64 KiB).
std::optional<std::string> HttpRawHeaders(HttpRequest* request);

// Stores a cookie as if a reply from "http://<host>" had set `name` to `data` (the value,
// then any attributes such as "; path=/; expires=..."). Refused (false) when the name is
// empty or not a plain token, or when a Domain attribute does not domain-match `host`.
bool HttpSetCookie(const std::string& host, const std::string& name, const std::string& data);

void HttpClose(HttpRequest* request);
void HttpClose(HttpConnection* connection);
void HttpClose(HttpSession* session);
