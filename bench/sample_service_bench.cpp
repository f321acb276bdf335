// The sample service's answer to a plain request while crowds of slow clients hold
// connections open (300, then 1,000, each sending one header line a second and never
// ending its head; then 300 of each kind that sends a whole head and one byte of its body
// a second: chunked, announcing 999,999,999 bytes, waiting for "100 Continue", of a
// declared length), beside the same request to the same service with no other client,
// measured in the same run: the median time from connecting to the answer's end. Then the
// service's resident memory while a thousand clients send all but the last byte of a
// 1 MiB body, beside its memory before them.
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

  // Each slow client sends `start` at once and then `trickle` (or, when it is empty, one
  // more header line) every second, while the requests are timed.
  const std::string post =
      "POST /TrainQuery/autocomplete.do HTTP/1.1\r\nHost: 127.0.0.1\r\n"
      "Content-Type: application/x-www-form-urlencoded\r\n";
  struct Crowd {
    const char* name;
    int count;
    std::string start;
    std::string trickle;
  };
  const std::string head = "GET /m/pn12/weather.htm HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  const Crowd crowds[] = {
      {"slow clients", 300, head, ""},
      {"slow clients", 1000, head, ""},
      {"clients sending chunked bodies slowly", 300,
       post + "Transfer-Encoding: chunked\r\n\r\n100\r\n", "a"},
      {"clients announcing 999,999,999 bytes", 300, post + "Content-Length: 999999999\r\n\r\n",
       "a"},
      {"clients waiting for 100 Continue", 300,
       post + "Content-Length: 100\r\nExpect: 100-continue\r\n\r\n", "a"},
      {"clients sending their bodies slowly", 300, post + "Content-Length: 100\r\n\r\n", "a"},
  };
  for (const Crowd& crowd : crowds) {
    std::vector<int> slow;
    for (int i = 0; i < crowd.count; ++i) {
      const int fd = Connect(port);
      if (fd < 0) continue;
      Send(fd, crowd.start);
      slow.push_back(fd);
    }
    std::atomic<bool> done{false};
    std::thread trickle([&slow, &done, &crowd] {
      for (int line = 1; !done; ++line) {
        for (int tick = 0; tick < 10 && !done; ++tick)
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (done) break;
        const std::string piece =
            crowd.trickle.empty() ? "X-Slow-" + std::to_string(line) + ": 1\r\n" : crowd.trickle;
        for (int fd : slow) Send(fd, piece);
      }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // a piece has gone to all
    const double among = MedianRequest(port, kRequests);
    done = true;
    trickle.join();
    for (int fd : slow) ::close(fd);
    std::printf("%zu %s connected\n", slow.size(), crowd.name);
    ReportFigure("sample service request among " + std::to_string(crowd.count) + " " + crowd.name,
                 among, "the same request with no other client", alone, "<= 100 ms", "ms");
  }

  // A thousand clients that each announce a body of 1 MiB and send all of it but its last
  // byte: the service's resident memory while they wait, beside its memory before them.
  {
    constexpr std::size_t kBody = 1 << 20;
    const std::size_t before = service.residentBytes();
    const std::string announce =
        "POST /TrainQuery/autocomplete.do HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Content-Length: " +
        std::to_string(kBody) + "\r\n\r\n";
    const std::string body(kBody - 1, 'a');
    std::vector<int> clients;
    std::size_t most = before;
    for (int i = 0; i < 1000; ++i) {
      const int fd = Connect(port);
      if (fd < 0) continue;
      clients.push_back(fd);
      Send(fd, announce);
      // A refused client's connection is read to its end for a while, so this never stays.
      Send(fd, body);
      if (i % 50 == 0) most = std::max(most, service.residentBytes());
    }
    for (int look = 0; look < 20; ++look) {
      most = std::max(most, service.residentBytes());
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (int fd : clients) ::close(fd);
    const double mib = 1024.0 * 1024.0;
    ReportFigure("sample service memory among 1000 clients sending 1 MiB - 1 of 1 MiB",
                 static_cast<double>(most) / mib, "its memory before them",
                 static_cast<double>(before) / mib, "<= 64 MiB more", "MiB");
  }
  return 0;
}
