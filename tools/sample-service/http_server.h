// A small HTTP/1.1 server on the loopback interface: one request per connection,
// each connection on its own thread, the reply closing the connection.
#pragma once

#include <signal.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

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

// A listening socket on 127.0.0.1:`port` (0: a free port chosen by the system), or -1.
int ListenOnLoopback(int port);
// The port a listening socket is bound to.
int BoundPort(int listenFd);
// Answers connections with `handler` until one of the signals in `stopSignals`
// arrives; the caller has blocked them on every thread.
void ServeUntilSignal(int listenFd, const HttpHandler& handler, const sigset_t& stopSignals);
