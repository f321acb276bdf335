/*
 * Serves one fixed page from a thread of its own: the constructor listens and starts Serve(),
 * which answers one client at a time until the destructor stops it.
 */
#include "support/loopback_page.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

LoopbackPage::LoopbackPage() {
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port; getsockname below reads back which.
  address.sin_port = 0;
  bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(listener_, 16);
  socklen_t length = sizeof address;
  getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  server_ = std::thread([this] { Serve(); });
}

LoopbackPage::~LoopbackPage() {
  stopping_ = true;
  // Wakes the thread blocked in accept; without it join() could wait for ever.
  shutdown(listener_, SHUT_RDWR);
  close(listener_);
  server_.join();
}

void LoopbackPage::Serve() {
  // Content-Length counts the body: 12 + 12 + 14 = 38 bytes.
  static const char kReply[] =
      "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 38\r\n\r\n"
      "<html><body>weather page</body></html>";
  while (!stopping_) {
    const int client = accept(listener_, nullptr, nullptr);
    if (client < 0) break;
    char request[4096];
    (void)!recv(client, request, sizeof request, 0);
    (void)!send(client, kReply, sizeof kReply - 1, MSG_NOSIGNAL);
    close(client);
    ++served_;
  }
}
