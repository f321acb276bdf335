// The service's HTTP front, over cpp-httplib: it listens on the loopback interface
// only and hands every request to one handler.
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

// Serves `handler` on 127.0.0.1:`port` (0: a free port chosen by the system) until one
// of `stopSignals` arrives; the caller has blocked them on every thread. `onListening`
// gets the bound port once the socket listens. False when the port cannot be bound.
// A connection carries one request, which has to arrive whole within 10 seconds and
// without a silence of 5; every connection has a worker of its own (up to a few hundred
// at once), so that slow or idle clients hold up nobody else. A stop ends the
// connections in progress at once.
bool ServeOnLoopback(int port, const HttpHandler& handler, const sigset_t& stopSignals,
                     const std::function<void(int boundPort)>& onListening);
