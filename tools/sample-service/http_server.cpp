#include "http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

constexpr int kReadTimeoutMs = 10000;
constexpr std::size_t kMaxHeaderBytes = 64 * 1024;
constexpr std::size_t kMaxBodyBytes = 1024 * 1024;

std::atomic<int> openConnections{0};

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string Trimmed(const std::string& text) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Appends what the peer sends next to `buffer`; false on close, error or time-out.
bool ReadMore(int fd, std::string& buffer) {
  pollfd ready{fd, POLLIN, 0};
  if (poll(&ready, 1, kReadTimeoutMs) <= 0) return false;
  char chunk[8192];
  ssize_t got = recv(fd, chunk, sizeof chunk, 0);
  if (got <= 0) return false;
  buffer.append(chunk, static_cast<std::size_t>(got));
  return true;
}

bool SendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

const char* Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 411:
      return "Length Required";
    case 413:
      return "Payload Too Large";
    default:
      return "Status";
  }
}

std::string Serialise(const HttpResponse& response) {
  std::string bytes = "HTTP/1.1 " + std::to_string(response.status) + " " +
                      Reason(response.status) + "\r\nContent-Type: " + response.contentType +
                      "\r\nContent-Length: " + std::to_string(response.body.size()) +
                      "\r\nConnection: close\r\n";
  for (const auto& [name, value] : response.headers) bytes += name + ": " + value + "\r\n";
  return bytes + "\r\n" + response.body;
}

HttpResponse Plain(int status, const std::string& text) {
  HttpResponse response;
  response.status = status;
  response.body = text + "\n";
  return response;
}

enum class Reading { kRequest, kRefused, kDropped };

// Reads one request. kRefused: `error` holds the answer; kDropped: nothing to answer.
Reading ReadRequest(int fd, HttpRequest& request, HttpResponse& error) {
  std::string buffer;
  std::size_t headerEnd;
  while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
    if (buffer.size() > kMaxHeaderBytes) {
      error = Plain(400, "header too long");
      return Reading::kRefused;
    }
    if (!ReadMore(fd, buffer)) return Reading::kDropped;
  }
  std::string head = buffer.substr(0, headerEnd);
  std::string rest = buffer.substr(headerEnd + 4);

  std::size_t lineEnd = head.find("\r\n");
  std::string requestLine = head.substr(0, lineEnd);
  // The target lies between the first and the last space, so that stray bytes in it
  // (a client that sends a raw text) do not break the line apart.
  std::size_t firstSpace = requestLine.find(' ');
  std::size_t lastSpace = requestLine.rfind(' ');
  if (firstSpace == std::string::npos || lastSpace <= firstSpace) {
    error = Plain(400, "bad request line");
    return Reading::kRefused;
  }
  request.method = requestLine.substr(0, firstSpace);
  std::string target = requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1);
  std::size_t question = target.find('?');
  request.path = target.substr(0, question);
  request.query = question == std::string::npos ? "" : target.substr(question + 1);

  std::size_t at = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
  while (at < head.size()) {
    std::size_t end = head.find("\r\n", at);
    if (end == std::string::npos) end = head.size();
    std::string line = head.substr(at, end - at);
    std::size_t colon = line.find(':');
    if (colon != std::string::npos) {
      request.headers.emplace(Lower(Trimmed(line.substr(0, colon))),
                              Trimmed(line.substr(colon + 1)));
    }
    at = end + 2;
  }

  if (!request.Header("transfer-encoding").empty()) {
    error = Plain(411, "length required");
    return Reading::kRefused;
  }
  std::string lengthText = request.Header("content-length");
  std::size_t length = lengthText.empty() ? 0 : std::strtoul(lengthText.c_str(), nullptr, 10);
  if (length > kMaxBodyBytes) {
    error = Plain(413, "body too long");
    return Reading::kRefused;
  }
  if (length > rest.size() && Lower(request.Header("expect")) == "100-continue") {
    if (!SendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n")) return Reading::kDropped;
  }
  while (rest.size() < length) {
    if (!ReadMore(fd, rest)) return Reading::kDropped;
  }
  request.body = rest.substr(0, length);
  return Reading::kRequest;
}

void Answer(int fd, const HttpHandler& handler) {
  HttpRequest request;
  HttpResponse response;
  Reading reading = ReadRequest(fd, request, response);
  if (reading == Reading::kRequest) response = handler(request);
  if (reading != Reading::kDropped) SendAll(fd, Serialise(response));
  shutdown(fd, SHUT_WR);
  close(fd);
}

}  // namespace

std::string HttpRequest::Header(const std::string& lowerCaseName) const {
  auto found = headers.find(lowerCaseName);
  return found == headers.end() ? std::string() : found->second;
}

int ListenOnLoopback(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // Reusing an address in TIME_WAIT only; a port that another socket listens on
  // stays taken.
  int yes = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 64) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

int BoundPort(int listenFd) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  if (getsockname(listenFd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return -1;
  return ntohs(address.sin_port);
}

void ServeUntilSignal(int listenFd, const HttpHandler& handler, const sigset_t& stopSignals) {
  int signalFd = signalfd(-1, &stopSignals, SFD_CLOEXEC);
  for (;;) {
    pollfd watched[2] = {{listenFd, POLLIN, 0}, {signalFd, POLLIN, 0}};
    if (poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (watched[1].revents != 0) break;
    if ((watched[0].revents & POLLIN) == 0) continue;
    int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ++openConnections;
    std::thread([fd, &handler] {
      Answer(fd, handler);
      --openConnections;
    }).detach();
  }
  close(listenFd);
  if (signalFd >= 0) close(signalFd);
  // Let the requests in flight finish, for at most two seconds.
  for (int waited = 0; openConnections > 0 && waited < 200; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}
