// Fuzzes the HTTP worker end to end over loopback: a server thread of this process answers
// every request with a status line, the input as header lines, and an empty body. The
// worker reads the reply through the HTTP client, keeps the header block, and stores the
// cookies of its "Set-Cookie: " lines; the record must then hold a well-formed reply, whose
// header text is one whole header block or none. The cookie store keeps its limits however
// many cookies the inputs set.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "check.h"
#include "net/fetch_handoff.h"

namespace {

struct Server {
  int listener = -1;
  std::uint16_t port = 0;
  std::mutex mutex;
  std::string response;  // what the next connection is answered with
};

// Reads one request head, answers it with the current response, closes.
void Serve(Server* server) {
  for (;;) {
    const int client = accept(server->listener, nullptr, nullptr);
    if (client < 0) continue;
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<std::size_t>(n));
    }
    std::string response;
    {
      std::lock_guard<std::mutex> lock(server->mutex);
      response = server->response;
    }
    std::size_t sent = 0;
    while (sent < response.size()) {
      const ssize_t n = send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    shutdown(client, SHUT_WR);
    while (recv(client, buffer, sizeof buffer, 0) > 0) {
    }
    close(client);
  }
}

Server& StartServer() {
  static Server* server = [] {
    auto* s = new Server();
    s->listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;  // a free port, read back below
    FUZZ_CHECK(bind(s->listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    FUZZ_CHECK(listen(s->listener, 16) == 0);
    socklen_t length = sizeof address;
    FUZZ_CHECK(getsockname(s->listener, reinterpret_cast<sockaddr*>(&address), &length) == 0);
    s->port = ntohs(address.sin_port);
    std::thread(Serve, s).detach();
    return s;
  }();
  return *server;
}

// One request through the worker, answered with `response`; its record afterwards.
std::unique_ptr<FetchHandoff> Exchange(Server& server, const std::string& response, int* done) {
  {
    std::lock_guard<std::mutex> lock(server.mutex);
    server.response = response;
  }
  auto record = std::make_unique<FetchHandoff>();
  record->deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  const Text url = "http://127.0.0.1:" + std::to_string(server.port) + "/TrainQuery/x.jsp";
  WriteFetchRequest(*record, FetchRequest{url, "GET", "", "", "", "", ""});
  *done = HttpWorker(record.get());
  return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Text kStatus = "HTTP/1.1 200 OK\r\n";
  static const Text kTail = "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  Server& server = StartServer();
  const std::string lines(reinterpret_cast<const char*>(data), size);

  // An ordinary exchange first, so that whatever the client keeps from one request to the
  // next on a thread is there for every input alike.
  int done = 0;
  Exchange(server, kStatus + "X-Before: one" + kTail, &done);
  FUZZ_CHECK(done == 1);
  const std::unique_ptr<FetchHandoff> record = Exchange(server, kStatus + lines + kTail, &done);
  if (done != 1) return 0;  // a reply the client refused

  const FetchReply reply = ReadFetchReply(*record);
  FUZZ_CHECK(reply.marker == kReplyMarker);
  // The header block as kept, or 1024 spaces when there was none, it did not fit, or the
  // client refused it (a zero byte in a line, for one). Never a part of a block, and never
  // the trailer fields of a chunked body after it: its one empty line is its last.
  if (reply.headerText != Text(1024, ' ')) {
    FUZZ_CHECK(reply.headerText.size() < 1024);
    FUZZ_CHECK(reply.headerText.compare(0, kStatus.size(), kStatus) == 0);
    FUZZ_CHECK(reply.headerText.find("\r\n\r\n") == reply.headerText.size() - 4);
  }
  return 0;
}
