// The sample service's answer to a plain request while crowds of slow clients (300, then
// 1,000, each sending one header line a second and never ending its head) hold
// connections open, beside the same request to the same service with no other client,
// measured in the same run: the median time from connecting to the answer's end.
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "support/report.h"
#include "support/sample_service.h"

namespace {

using Clock = std::chrono::steady_clock;

int Connect(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void Send(int fd, const std::string& bytes) {
  ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

// One GET of the weather page on a connection of its own, in milliseconds; -1 when no
// whole answer came within 20 seconds.
double TimedRequest(int port) {
  const auto start = Clock::now();
  const int fd = Connect(port);
  if (fd < 0) return -1;
  Send(fd, "GET /m/pn12/weather.htm HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  std::string answer;
  char chunk[4096];
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, 20000) <= 0) break;
    const long got = ::recv(fd, chunk, sizeof chunk, 0);
    if (got <= 0) break;
    answer.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);
  if (answer.rfind("HTTP/1.1 200 ", 0) != 0) return -1;
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double MedianRequest(int port, int count) {
  std::vector<double> times;
  for (int i = 0; i < count; ++i) times.push_back(TimedRequest(port));
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main() {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  SampleService service;
  const int port = service.port();
  constexpr int kRequests = 21;
  MedianRequest(port, 5);  // the service's first answers warm it up
  const double alone = MedianRequest(port, kRequests);

  for (const int crowd : {300, 1000}) {
    std::vector<int> slow;
    for (int i = 0; i < crowd; ++i) {
      const int fd = Connect(port);
      if (fd < 0) continue;
      Send(fd, "GET /m/pn12/weather.htm HTTP/1.1\r\nHost: 127.0.0.1\r\n");
      slow.push_back(fd);
    }
    // One header line a second on every slow connection, while the requests are timed.
    std::atomic<bool> done{false};
    std::thread trickle([&slow, &done] {
      for (int line = 1; !done; ++line) {
        for (int tick = 0; tick < 10 && !done; ++tick)
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (done) break;
        for (int fd : slow) Send(fd, "X-Slow-" + std::to_string(line) + ": 1\r\n");
      }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // a line has gone to all
    const double among = MedianRequest(port, kRequests);
    done = true;
    trickle.join();
    for (int fd : slow) ::close(fd);
    std::printf("%zu slow clients connected\n", slow.size());
    ReportFigure("sample service request among " + std::to_string(crowd) + " slow clients", among,
                 "the same request with no other client", alone, "<= 100 ms", "ms");
  }
  return 0;
}
