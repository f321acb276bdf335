#include "http_server.h"

#include <httplib.h>
#include <pthread.h>
#include <sys/socket.h>

#include <cctype>
#include <thread>

namespace {

constexpr std::size_t kMaxBodyBytes = 1024 * 1024;
constexpr int kReadTimeoutSeconds = 10;

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

HttpRequest FromLibrary(const httplib::Request& in) {
  HttpRequest request;
  request.method = in.method;
  // The raw target keeps the percent escapes, which the pages decode themselves (the
  // weather lookup's city arrives as escaped GBK bytes).
  const std::string& target = in.target.empty() ? in.path : in.target;
  const std::size_t question = target.find('?');
  request.path = target.substr(0, question);
  if (question != std::string::npos) request.query = target.substr(question + 1);
  for (const auto& [name, value] : in.headers) request.headers.emplace(Lower(name), value);
  request.body = in.body;
  return request;
}

void ToLibrary(const HttpResponse& response, httplib::Response& out) {
  out.status = response.status;
  for (const auto& [name, value] : response.headers) out.headers.emplace(name, value);
  out.set_content(response.body, response.contentType.c_str());
}

}  // namespace

std::string HttpRequest::Header(const std::string& lowerCaseName) const {
  auto found = headers.find(lowerCaseName);
  return found == headers.end() ? std::string() : found->second;
}

bool ServeOnLoopback(int port, const HttpHandler& handler, const sigset_t& stopSignals,
                     const std::function<void(int boundPort)>& onListening) {
  httplib::Server server;
  // SO_REUSEADDR only: the library's default adds SO_REUSEPORT, which would let a second
  // service share a port that is already taken.
  server.set_socket_options([](socket_t socket) {
    int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  server.set_payload_max_length(kMaxBodyBytes);
  server.set_read_timeout(kReadTimeoutSeconds, 0);
  server.set_keep_alive_max_count(1);
  auto serve = [&handler](const httplib::Request& request, httplib::Response& response) {
    ToLibrary(handler(FromLibrary(request)), response);
  };
  server.Get(".*", serve);
  server.Post(".*", serve);

  const int bound = port == 0 ? server.bind_to_any_port("127.0.0.1")
                              : (server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound < 0) return false;

  std::thread stopper([&server, stopSignals] {
    int received = 0;
    sigwait(&stopSignals, &received);
    server.stop();
  });
  onListening(bound);
  server.listen_after_bind();
  // Reached when a stop signal arrived; the stopper has done its work.
  stopper.join();
  return true;
}
