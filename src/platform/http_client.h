// The HTTP client the engine's worker drives: a session (agent, proxy), a connection
// (host, port, credentials), a request (verb, path), sending it with the caller's header
// text and body, reading the body and the raw header block and learning which host sent
// them, and the process-wide cookie store. Each system's backend builds it on that
// system's HTTP library; nothing else of the program sees the library.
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

// The limits of a response's header block: a line as long as kHttpHeaderLineLimit or
// longer (its line end included), or a block longer than kHttpHeaderBlockLimit (every
// line and its line end, the status line and the empty line included), is refused.
inline constexpr std::size_t kHttpHeaderLineLimit = std::size_t{100} << 10;
inline constexpr std::size_t kHttpHeaderBlockLimit = std::size_t{300} << 10;

// The limits of the cookie store, those that browsers keep: cookies per host (per domain,
// for cookies that a Domain attribute gives to a whole domain), cookies in all, and bytes
// of one cookie's name and value together (a longer cookie is refused). When a count
// passes its limit, the least recently used cookies go: a cookie is used when it is set
// and whenever it goes out with a request, and the cookies a request carried count as
// used by its response after the cookies that response sets.
inline constexpr std::size_t kHttpCookiesPerHost = 50;
inline constexpr std::size_t kHttpCookiesInAll = 3000;
inline constexpr std::size_t kHttpCookieBytes = 4096;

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
  kAnswered,   // a response came, its body perhaps cut short
  kUnreached,  // no connection to the server: its name not found, the connection refused
               // or the server unreachable
  kFailed,     // no response from the server it reached: cancelled before an answer, or a
               // header block that the client refused or that was cut
  kTooLarge,   // the body passed kHttpBodyLimit
  kCut,        // the deadline passed or the session was cancelled during the exchange
};

// Sends the request with `headerText` (lines ending in CR LF) and, when `body` is given,
// its bytes as they are. The client adds only Host, the agent and the stored cookies of
// the host each request goes to. Redirects are followed over http only, at most 10.
//
// A response counts only with its whole header block. A block that the client refuses
// (one that passes the limits above, one with a zero byte in a line, or one whose first
// header line continues the status line), or that the connection cuts before its empty
// line, makes the exchange kFailed: no body, no header block, no host, and no
// cookie from that response.
//
// The cookies of every response with a whole header block, redirects included, go into
// the process-wide store under the host that sent that response, and under no other
// host. The trailer fields of a chunked body are not headers: they are neither part of
// the header block nor a source of cookies.
HttpSendOutcome HttpSendRequest(HttpRequest* request, const std::string& headerText,
                                const std::string* body);

// The whole response body, handed over without a copy; the request keeps none of it.
std::vector<std::uint8_t> HttpTakeBody(HttpRequest* request);

// The raw header block of the final response: the status line and the header lines, CR LF
// after each, and an empty line at the end; never any trailer field. Empty when no
// response came or the block was too large to keep (64 KiB).
std::optional<std::string> HttpRawHeaders(HttpRequest* request);

// The status code of the final response (after redirects); 0 when no response came.
int HttpStatus(HttpRequest* request);

// The host that sent the final response, whose header block HttpRawHeaders gives: after
// redirects the host of the last one, not the host of the connection. Lower-case, without
// port, as HttpConnect takes it. Empty when no response came.
std::string HttpReplyHost(HttpRequest* request);

// Stores a cookie as if a reply from "http://<host>" had set `name` to `data` (the value,
// then any attributes such as "; path=/; expires=..."); without a Path attribute it covers
// every path of the host. Refused (false) when the name is empty or not a plain token,
// when name and value pass kHttpCookieBytes, when a Domain attribute does not
// domain-match `host`, or when the cookie is Secure (it could never go out over http). A
// cookie whose expiry has passed removes the stored one of the same name, domain and path.
bool HttpSetCookie(const std::string& host, const std::string& name, const std::string& data);

void HttpClose(HttpRequest* request);
void HttpClose(HttpConnection* connection);
void HttpClose(HttpSession* session);
