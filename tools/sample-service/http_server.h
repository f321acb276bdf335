// The service's HTTP front: it listens on the loopback interface only and hands every
// request to one handler. Over cpp-httplib on POSIX systems (http_server.cpp), over
// Winsock on Windows (http_server_win32.cpp).
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The limits every front keeps. The gathering thread (request_gathering.h) refuses a
// request past them before any worker sees it.
namespace service_limits {
// A body may hold this many bytes (413 past it), a form body (one declared as
// application/x-www-form-urlencoded) only kMaxFormBodyBytes.
inline constexpr std::size_t kMaxBodyBytes = 1024 * 1024;
inline constexpr std::size_t kMaxFormBodyBytes = 8192;
// A request head may hold this many bytes, its empty line included (400 past it), and
// each of its lines this many besides the line end, 8 KiB with CR LF: 414 past it for
// the request line, 400 for a header line.
inline constexpr std::size_t kMaxHeadBytes = 64 * 1024;
inline constexpr std::size_t kMaxHeadLineBytes = 8190;
// What all requests together may hold in memory from their first byte until their
// answer has gone: the bytes of their heads and bodies as they come, a body's whole
// declared length as soon as its head has come. A request that would take more gets a
// 503 at once, so that a crowd of clients sending large bodies slowly cannot make the
// service grow without end.
inline constexpr std::size_t kMaxWaitingBytes = 64 * 1024 * 1024;
// A client has this long from the moment its connection is accepted to the end of its
// request, head and body: one that trickles its request is cut off all the same. Within
// that time it may fall silent for half of it; an idle connection ends after that. The
// service's --request-seconds option gives another time, for tests (SetRequestTime).
inline constexpr int kDefaultRequestSeconds = 10;
std::chrono::seconds RequestTime();
std::chrono::milliseconds SilenceTime();
// Sets the time of every request from now on; call it before the service serves.
void SetRequestTime(std::chrono::seconds time);
// How long one write may wait for a client that does not read its reply.
inline constexpr auto kWriteWait = std::chrono::seconds(5);
// Requests answered at the same time, each by a thread of its own. A request reaches a
// worker only once it has come whole (request_gathering.h), so slow or idle clients take
// none; beyond this many, whole requests wait for a free worker, which the handler and
// the write limit above never keep long.
inline constexpr std::size_t kMaxWorkers = 256;
}  // namespace service_limits

struct HttpRequest {
  std::string method;                          // "GET", "POST", ...
  std::string path;                            // the target up to "?", still percent-encoded
  std::string query;                           // the target after "?", still percent-encoded
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;

  std::string Header(const std::string& lowerCaseName) const;
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::vector<std::pair<std::string, std::string>> headers;  // beyond the standard ones
  std::string body;
};

using HttpHandler = std::function<HttpResponse(const HttpRequest&)>;

// Readies the process for the stop that ends ServeOnLoopback; call it before any thread
// starts. On POSIX systems the stop is SIGTERM or SIGINT: both are blocked here, for
// every thread started later, and taken by the serving loop (SIGPIPE is ignored). On
// Windows it is Ctrl+C, Ctrl+Break or the console closing, the end of the process that
// started the service (when that one is still there to be watched), and AskServiceToStop.
void PrepareServiceStop();

#ifdef _WIN32
// Asks the service that serves 127.0.0.1:`port` on this machine to stop, as a console
// event would; false when there is none. (A launcher without the service's process id
// stops it so; a POSIX service is stopped by its signals.)
bool AskServiceToStop(int port);
#endif

// Serves `handler` on 127.0.0.1:`port` (0: a free port chosen by the system) until the
// stop comes. `onListening` gets the bound port once the socket listens. False when the
// port cannot be bound; a port that another socket holds is never shared.
// A connection carries one request, which has to arrive whole within 10 seconds and
// without a silence of 5 (a 408 answers one that timed out once something came), and
// within the limits above; a write waits at most 5 seconds for the client. One thread
// reads every connection's request until it is whole (a chunked body decoded, a
// "100 Continue" sent where the client waits for one), and only then does a worker (up
// to 256 at once) answer it, so that any number of slow or idle clients hold up nobody
// else. A stop ends the connections in progress at once.
bool ServeOnLoopback(int port, const HttpHandler& handler,
                     const std::function<void(int boundPort)>& onListening);
