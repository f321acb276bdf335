#include "http_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "request_gathering.h"

namespace {

using namespace service_limits;

using Clock = std::chrono::steady_clock;

int MillisecondsUntil(Clock::time_point when) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// True when `events` come on `socket` before `until`.
bool WaitFor(int socket, short events, Clock::time_point until) {
  for (;;) {
    pollfd ready{socket, events, 0};
    int got = poll(&ready, 1, MillisecondsUntil(until));
    if (got > 0) return true;
    if (got == 0 || errno != EINTR) return false;
  }
}

// One connection as the library reads the request from it and writes the reply: the
// request comes whole from the gathering thread, so reads take only its bytes and
// never wait for the client; after them the stream is at its end.
class ConnectionStream final : public httplib::Stream {
 public:
  ConnectionStream(int socket, const GatheredRequest& request)
      : socket_(socket), head_(request.head), body_(request.body) {}

  bool is_readable() const override { return true; }  // a read never waits
  bool is_writable() const override { return WaitFor(socket_, POLLOUT, Clock::now() + kWriteWait); }

  ssize_t read(char* into, size_t size) override {
    const std::string& from = taken_ < head_.size() ? head_ : body_;
    const std::size_t at = taken_ < head_.size() ? taken_ : taken_ - head_.size();
    const std::size_t count = std::min(size, from.size() - at);
    std::memcpy(into, from.data() + at, count);
    taken_ += count;
    return static_cast<ssize_t>(count);
  }

  ssize_t write(const char* from, size_t size) override {
    if (!is_writable()) return -1;
    return send(socket_, from, size, MSG_NOSIGNAL);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    Address(getpeername, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    Address(getsockname, ip, port);
  }
  socket_t socket() const override { return socket_; }

 private:
  void Address(int (*get)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    char text[INET_ADDRSTRLEN] = "";
    if (get(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
        address.sin_family == AF_INET) {
      inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
      port = ntohs(address.sin_port);
    }
    ip = text;
  }

  int socket_;
  const std::string& head_;
  const std::string& body_;
  std::size_t taken_ = 0;  // of head_, then of body_
};

// The library's server, whose reading of a request and whose routing serve the requests
// that GatherRequests took in. It keeps the sockets of the requests being answered so that
// a stop can end them at once.
class LoopbackServer final : public httplib::Server {
 public:
  // The socket that bind_to_port made.
  int listener() const { return svr_sock_.load(); }

  // A longer queue of connections not yet accepted than the library's few, so that a
  // burst of clients is not turned away.
  bool WidenBacklog() { return ::listen(svr_sock_.load(), SOMAXCONN) == 0; }

  // Ends the requests being answered and every later one at once; their reads and
  // writes fail, and their workers finish.
  void CutConnections() {
    std::lock_guard<std::mutex> lock(mutex_);
    cutting_ = true;
    for (int socket : open_) ::shutdown(socket, SHUT_RDWR);
  }

  // Answers one request, with its reply marked as the last, and closes the connection.
  void Answer(GatheredRequest gathered) {
    const int socket = gathered.socket;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (cutting_) ::shutdown(socket, SHUT_RDWR);
      open_.insert(socket);
    }
    ConnectionStream stream(socket, gathered);
    bool connectionClosed = false;
    process_request(stream, true, connectionClosed, [](httplib::Request&) {});
    {
      // Out of the set before the socket is closed, so that a stop never shuts down a
      // later connection that got the same number.
      std::lock_guard<std::mutex> lock(mutex_);
      open_.erase(socket);
    }
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
  }

 private:
  std::mutex mutex_;
  std::set<int> open_;
  bool cutting_ = false;
};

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

// The signals that stop the service, blocked by PrepareServiceStop.
sigset_t stopSignals;

}  // namespace

void PrepareServiceStop() {
  // A parent may hand them over ignored (a shell does so for background jobs), and an
  // ignored signal never reaches the loop.
  signal(SIGTERM, SIG_DFL);
  signal(SIGINT, SIG_DFL);
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

bool ServeOnLoopback(int port, const HttpHandler& handler,
                     const std::function<void(int boundPort)>& onListening) {
  LoopbackServer server;
  // SO_REUSEADDR only: the library's default adds SO_REUSEPORT, which would let a second
  // service share a port that is already taken.
  server.set_socket_options([](socket_t socket) {
    int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  server.set_payload_max_length(kMaxBodyBytes);
  server.set_read_timeout(SilenceTime());
  server.set_write_timeout(kWriteWait);
  auto serve = [&handler](const httplib::Request& request, httplib::Response& response) {
    ToLibrary(handler(FromLibrary(request)), response);
  };
  server.Get(".*", serve);
  server.Post(".*", serve);

  const int bound = port == 0 ? server.bind_to_any_port("127.0.0.1")
                              : (server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound < 0 || !server.WidenBacklog()) return false;

  // As many connections as the system allows a process: each connection being read
  // holds a socket.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }

  std::atomic<bool> stopping{false};
  std::thread stopper([&server, &stopping] {
    int received = 0;
    sigwait(&stopSignals, &received);
    stopping = true;
    server.CutConnections();
  });
  onListening(bound);
  {
    RequestWorkers workers;
    GatherRequests(
        server.listener(), [&stopping] { return stopping.load(); },
        [&server, &workers](GatheredRequest request) {
          workers.Add([&server, request = std::move(request)]() mutable {
            server.Answer(std::move(request));
          });
        });
    // Reached when a stop signal arrived: the requests being answered end at once.
  }
  stopper.join();
  return true;
}
