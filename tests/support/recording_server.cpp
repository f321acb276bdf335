/*
 * Provides loopback HTTP servers for tests and the socket helpers beneath them. RecordingServer
 * reads one request per connection, stores it, and sends what its responder returns;
 * ScriptedServer hands the raw connection to a script that may behave as it likes. Both listen
 * from their constructor and accept on a thread of their own, which starts one more thread per
 * connection. On destruction `stopping_` is set, the accepting thread joins its connection threads
 * and is joined itself, and the listener is closed last. `mutex_` guards the recorded requests,
 * which tests read while connections add to them.
 */
#include "support/recording_server.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

// The few socket calls that differ under Winsock. A socket handle is kept in an int: a
// Windows socket handle is an index that fits. Winsock is started once per process.
#ifdef _WIN32
using socklen_t = int;
using pollfd = WSAPOLLFD;
// Winsock raises no SIGPIPE, so the flag is a zero here and WriteAll() can pass it on both
// systems.
constexpr int MSG_NOSIGNAL = 0;
constexpr int SHUT_WR = SD_SEND;
constexpr int SHUT_RDWR = SD_BOTH;
// Runs as the initialiser of a constant, before main(), so Winsock is up by the time a test opens
// a socket.
const bool kWinsockStarted = [] {
  WSADATA data;
  return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}();
int PollSockets(pollfd* fds, unsigned count, int timeoutMs) {
  return WSAPoll(fds, count, timeoutMs);
}
int CloseSocket(int socket) {
  return closesocket(static_cast<SOCKET>(socket));
}
// An invalid Windows socket becomes -1 in an int, so callers can test for failure with "< 0" on
// both systems.
int AcceptSocket(int listener) {
  return static_cast<int>(::accept(static_cast<SOCKET>(listener), nullptr, nullptr));
}
int NewSocket(int family) {
  return static_cast<int>(::socket(family, SOCK_STREAM, 0));
}
// True when the last socket call was interrupted and is worth repeating.
bool Interrupted() {
  return WSAGetLastError() == WSAEINTR;
}
#else
int PollSockets(pollfd* fds, unsigned count, int timeoutMs) {
  return ::poll(fds, count, timeoutMs);
}
int CloseSocket(int socket) {
  return ::close(socket);
}
// The close-on-exec flag is set in the same call that creates the descriptor, so a child process
// started meanwhile does not inherit the connection and hold it open.
int AcceptSocket(int listener) {
  return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}
int NewSocket(int family) {
  return ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
}
// Has to be asked directly after the failed call, before another call changes errno.
bool Interrupted() {
  return errno == EINTR;
}
#endif

// On a listener, readable means that a connection is waiting to be accepted.
pollfd Readable(int socket) {
  pollfd p{};
  p.fd = socket;
  p.events = POLLIN;
  return p;
}

}  // namespace

namespace {

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

// The result is a view into the caller's text and lives no longer than that text.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

const char* ReasonOf(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 307:
      return "Temporary Redirect";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

}  // namespace

std::string RecordedRequest::Header(std::string_view name) const {
  for (const std::string& line : headerLines) {
    std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    if (EqualNoCase(Trim(std::string_view(line).substr(0, colon)), name))
      return std::string(Trim(std::string_view(line).substr(colon + 1)));
  }
  return "";
}

// One send may take just part of the bytes, so the rest is offered again until nothing is left. A
// peer that has gone gives false here, not a signal that ends the process.
bool WriteAll(int socket, std::string_view bytes) {
  while (!bytes.empty()) {
    auto n = ::send(socket, bytes.data(), static_cast<int>(bytes.size()), MSG_NOSIGNAL);
    if (n < 0 && Interrupted()) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Expects a fresh `request`, since bytes and lines are appended to it. The timeout applies to each
// wait, not to the whole read. False means that the head never became complete; a body cut short
// by a timeout or a close still gives true, with the part that arrived.
bool ReadHttpRequest(int socket, RecordedRequest& request, int timeoutMs) {
  std::string& raw = request.raw;
  std::size_t headEnd = std::string::npos;
  std::size_t wanted = std::string::npos;  // total bytes once the head is known
  char buffer[16384];
  while (wanted == std::string::npos || raw.size() < wanted) {
    pollfd p = Readable(socket);
    int ready = PollSockets(&p, 1, timeoutMs);
    if (ready < 0 && Interrupted()) continue;
    if (ready <= 0) break;
    auto n = ::recv(socket, buffer, sizeof buffer, 0);
    if (n < 0 && Interrupted()) continue;
    if (n <= 0) break;
    raw.append(buffer, static_cast<std::size_t>(n));
    if (headEnd == std::string::npos) {
      // Searches all bytes so far, so a blank line split between two reads is found.
      headEnd = raw.find("\r\n\r\n");
      if (headEnd == std::string::npos) continue;
      // Split the head into its request line and header lines.
      std::string_view head(raw.data(), headEnd);
      std::size_t start = 0;
      bool first = true;
      // With the head "GET / HTTP/1.1\r\nHost: a" of 23 bytes, the first line ends at 14 and the
      // next starts at 16. That one ends at 23, which moves `start` to 25 and stops the loop.
      while (start <= head.size()) {
        std::size_t end = head.find("\r\n", start);
        if (end == std::string_view::npos) end = head.size();
        std::string line(head.substr(start, end - start));
        if (first)
          request.requestLine = line;
        else
          request.headerLines.push_back(line);
        first = false;
        start = end + 2;
      }
      std::string length = request.Header("Content-Length");
      // Without a Content-Length the request ends with its head; a chunked body is not decoded.
      std::size_t bodyLength = length.empty() ? 0 : std::strtoul(length.c_str(), nullptr, 10);
      // A head of 100 bytes with a length of 5 needs 100 + 4 + 5 = 109 bytes, the 4 being the
      // blank line's "\r\n\r\n".
      wanted = headEnd + 4 + bodyLength;
    }
  }
  if (headEnd == std::string::npos) return false;
  std::size_t bodyStart = headEnd + 4;
  // Bytes beyond the announced length stay in `raw` but do not enter the body.
  std::size_t bodyEnd = std::min(raw.size(), wanted);
  request.body = raw.substr(bodyStart, bodyEnd - bodyStart);
  return true;
}

namespace {

// A listening socket on `address` (a loopback address: 127.x.y.z or ::1), port chosen by
// the system; returns the socket and stores the port.
int Listen(const std::string& address, int& port) {
  const bool v6 = address.find(':') != std::string::npos;
  // Zeroed, so the port is 0 and the system picks a free one; getsockname() below reads which.
  sockaddr_storage bound{};
  socklen_t size = 0;
  if (v6) {
    static const unsigned char kLoopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&bound);
    in6->sin6_family = AF_INET6;
    if (::inet_pton(AF_INET6, address.c_str(), &in6->sin6_addr) != 1 ||
        std::memcmp(&in6->sin6_addr, kLoopback, sizeof kLoopback) != 0)
      throw std::runtime_error("not a loopback address");
    size = sizeof *in6;
  } else {
    auto* in4 = reinterpret_cast<sockaddr_in*>(&bound);
    in4->sin_family = AF_INET;
    if (::inet_pton(AF_INET, address.c_str(), &in4->sin_addr) != 1 ||
        (ntohl(in4->sin_addr.s_addr) >> 24) != 127)
      throw std::runtime_error("not a loopback address");
    size = sizeof *in4;
  }
  int listener = NewSocket(v6 ? AF_INET6 : AF_INET);
  if (listener < 0) throw std::runtime_error("socket");
#ifndef _WIN32  // on Windows the option would let another socket take the port
  int yes = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
#endif
  if (::bind(listener, reinterpret_cast<sockaddr*>(&bound), size) != 0 ||
      ::listen(listener, 64) != 0) {
    // The plain int has no owner that would close it when the exception leaves.
    CloseSocket(listener);
    throw std::runtime_error("bind");
  }
  socklen_t length = sizeof bound;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&bound), &length);
  port = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                  : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  return listener;
}

// "address:port", with an IPv6 address in brackets.
std::string HostPort(const std::string& address, int port) {
  const bool v6 = address.find(':') != std::string::npos;
  return (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port);
}

}  // namespace

RecordingServer::RecordingServer(Responder respond)
    : RecordingServer(std::move(respond), "127.0.0.1") {}

RecordingServer::RecordingServer(Responder respond, const std::string& address)
    : respond_(std::move(respond)), address_(address) {
  // Listening before the thread starts means that the port is known, and clients can already
  // connect, when the constructor returns. If Listen() throws, no thread has been started.
  listener_ = Listen(address_, port_);
  thread_ = std::thread([this] { Serve(); });
}

RecordingServer::~RecordingServer() {
  // Set before the shutdown, so that a Serve() woken by it sees the flag and leaves.
  stopping_ = true;
  ::shutdown(listener_, SHUT_RDWR);
  if (thread_.joinable()) thread_.join();
  // Closed after the join, so that the accepting thread cannot poll a number that the system has
  // already given to another socket.
  CloseSocket(listener_);
}

int RecordingServer::port() const {
  return port_;
}

std::string RecordingServer::hostPort() const {
  return HostPort(address_, port_);
}

// Returns a copy, in the order in which the requests were completely read, which may differ from
// the order of connecting.
std::vector<RecordedRequest> RecordingServer::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

// The extra lines come without their line ends, which are added here. The length is that of `body`
// in bytes.
std::string RecordingServer::Response(int status, const std::string& body,
                                      const std::vector<std::string>& extraHeaderLines) {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + ReasonOf(status) + "\r\n";
  out += "Content-Type: text/html\r\n";
  out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  out += "Connection: close\r\n";
  for (const std::string& line : extraHeaderLines) out += line + "\r\n";
  out += "\r\n";
  out += body;
  return out;
}

void RecordingServer::Serve() {
  while (!stopping_) {
    pollfd p = Readable(listener_);
    // The wait is limited to 100 ms, so the flag is looked at regularly even when no client comes.
    int ready = PollSockets(&p, 1, 100);
    if (stopping_) break;
    if (ready <= 0) continue;
    int client = AcceptSocket(listener_);
    if (client < 0) continue;
    // Each connection on its own thread, so that a client holding one connection open
    // (a nested request, a slow reader) never delays another.
    connections_.emplace_back([this, client] {
      Handle(client);
      CloseSocket(client);
    });
  }
  // The connection threads use this object, so they have to end before the destructor's join of
  // this thread returns.
  for (std::thread& connection : connections_) connection.join();
}

void RecordingServer::Handle(int client) {
  RecordedRequest request;
  if (!ReadHttpRequest(client, request)) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Stored before the answer goes out: a client that has its reply can rely on finding the
    // request in requests(). The lock is released before the responder runs, so the responder may
    // call requests() itself.
    requests_.push_back(request);
  }
  std::string response = respond_ ? respond_(request) : Response(200, "");
  WriteAll(client, response);
  // Let the client read everything before the close.
  ::shutdown(client, SHUT_WR);
  char drain[4096];
  // Closing a socket with unread input can reset the connection and lose the reply. So input is
  // drained until the client closes, for at most 40 waits of 50 ms, about two seconds, and less
  // when the server stops.
  for (int slice = 0; slice < 40 && !stopping_; ++slice) {
    pollfd p = Readable(client);
    int ready = PollSockets(&p, 1, 50);
    if (ready < 0 && !Interrupted()) break;
    if (ready > 0 && ::recv(client, drain, sizeof drain, 0) <= 0) break;
  }
}

ScriptedServer::ScriptedServer(Script script, const std::string& address)
    : script_(std::move(script)), address_(address) {
  listener_ = Listen(address_, port_);
  thread_ = std::thread([this] {
    while (!stopping_) {
      pollfd p = Readable(listener_);
      if (PollSockets(&p, 1, 50) <= 0 || stopping_) continue;
      int client = AcceptSocket(listener_);
      if (client < 0) continue;
      ++connections_;
      workers_.emplace_back([this, client] {
        // The socket is closed here once the script returns, so the script must not close it. The
        // destructor waits for the scripts, so each has to come to an end.
        script_(client, *this);
        CloseSocket(client);
      });
    }
    for (std::thread& worker : workers_) worker.join();
  });
}

ScriptedServer::~ScriptedServer() {
  // Nothing wakes the accepting thread here; it sees the flag when its wait of 50 ms is over.
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  CloseSocket(listener_);
}

std::string ScriptedServer::hostPort() const {
  return HostPort(address_, port_);
}

// An empty result means that listening works. An address outside the loopback range gives a
// message too, since Listen() throws for it.
std::string CannotListenOn(const std::string& address) {
  try {
    int port = 0;
    CloseSocket(Listen(address, port));
    return "";
  } catch (const std::exception& failure) {
    return "this machine cannot listen on the loopback address " + address + " (" + failure.what() +
           ")";
  }
}

// The port was free a moment ago but is not reserved, so another socket may take it later.
int UnusedLoopbackPort() {
  int port = 0;
  int listener = Listen("127.0.0.1", port);
  CloseSocket(listener);
  return port;
}

std::optional<int> UnsentBytes(int socket) {
#ifdef _WIN32
  (void)socket;
  return std::nullopt;  // Winsock does not tell
#else
  int unsent = 0;
  // No value means that the count is unknown, which differs from 0, an empty send queue.
  if (::ioctl(socket, SIOCOUTQ, &unsent) != 0) return std::nullopt;
  return unsent;
#endif
}

void ResetOnClose(int socket) {
  // Lingering switched on with a time of 0 makes the close drop unsent data and reset the
  // connection. It takes effect at the close, so a ScriptedServer script calls this and then
  // returns.
  linger abort{1, 0};
  ::setsockopt(socket, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort), sizeof abort);
}

// Ends the connection in both directions but keeps the descriptor, which still has to be closed.
void ShutdownBoth(int socket) {
  ::shutdown(socket, SHUT_RDWR);
}
