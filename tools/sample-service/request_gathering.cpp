#include "request_gathering.h"

#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <system_error>
#include <utility>

#include "http_server.h"

namespace {

std::atomic<int> requestSeconds{service_limits::kDefaultRequestSeconds};

}  // namespace

namespace service_limits {

std::chrono::seconds RequestTime() {
  return std::chrono::seconds(requestSeconds.load());
}

std::chrono::milliseconds SilenceTime() {
  return std::chrono::milliseconds(requestSeconds.load() * 500);
}

void SetRequestTime(std::chrono::seconds time) {
  requestSeconds.store(static_cast<int>(std::max<std::chrono::seconds::rep>(time.count(), 1)));
}

}  // namespace service_limits

namespace {

using namespace service_limits;
using Clock = std::chrono::steady_clock;

// The longest wait before the stop is asked about again.
constexpr auto kSlice = std::chrono::milliseconds(200);

// The few socket calls that differ under Winsock.
#ifdef _WIN32
using PollEntry = WSAPOLLFD;
int PollSockets(std::vector<PollEntry>& entries, int milliseconds) {
  return WSAPoll(entries.data(), static_cast<ULONG>(entries.size()), milliseconds);
}
void CloseSocket(ServiceSocket socket) {
  closesocket(socket);
}
bool MakeNonBlocking(ServiceSocket socket) {
  u_long yes = 1;
  return ioctlsocket(socket, FIONBIO, &yes) == 0;
}
ServiceSocket Accept(ServiceSocket listener) {
  return accept(listener, nullptr, nullptr);
}
constexpr ServiceSocket kNoSocket = INVALID_SOCKET;
long Receive(ServiceSocket socket, char* into, std::size_t size) {
  return recv(socket, into, static_cast<int>(size), 0);
}
void SendOnce(ServiceSocket socket, std::string_view bytes) {
  send(socket, bytes.data(), static_cast<int>(bytes.size()), 0);
}
bool WouldBlock() {
  return WSAGetLastError() == WSAEWOULDBLOCK;
}
#else
using PollEntry = pollfd;
int PollSockets(std::vector<PollEntry>& entries, int milliseconds) {
  return poll(entries.data(), entries.size(), milliseconds);
}
void CloseSocket(ServiceSocket socket) {
  shutdown(socket, SHUT_RDWR);
  close(socket);
}
bool MakeNonBlocking(ServiceSocket socket) {
  const int flags = fcntl(socket, F_GETFL);
  return flags >= 0 && fcntl(socket, F_SETFL, flags | O_NONBLOCK) == 0;
}
ServiceSocket Accept(ServiceSocket listener) {
  return accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}
constexpr ServiceSocket kNoSocket = -1;
long Receive(ServiceSocket socket, char* into, std::size_t size) {
  return recv(socket, into, size, MSG_DONTWAIT);
}
void SendOnce(ServiceSocket socket, std::string_view bytes) {
  send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}
bool WouldBlock() {
  return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}
#endif

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// Where the body starts: right after the head's empty line (CR LF or a bare LF ending
// it); npos while the head is still coming.
std::size_t BodyStart(std::string_view received) {
  for (std::size_t at = received.find('\n'); at != std::string_view::npos;
       at = received.find('\n', at + 1)) {
    std::size_t next = at + 1;
    if (next < received.size() && received[next] == '\r') ++next;
    if (next < received.size() && received[next] == '\n') return next + 1;
  }
  return std::string_view::npos;
}

// A connection whose request is still coming.
struct Pending {
  ServiceSocket socket;
  std::string received;
  Clock::time_point deadline;
  Clock::time_point quietUntil;  // the silence allowed ends here
};

int MillisecondsUntil(Clock::time_point when, Clock::time_point now) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - now).count();
  return left <= 0 ? 0 : static_cast<int>(left) + 1;
}

}  // namespace

const std::string& TimeoutReply() {
  static const std::string kBody =
      "request not complete within " + std::to_string(RequestTime().count()) + " s\n";
  static const std::string kReply =
      "HTTP/1.1 408 Request Timeout\r\nConnection: close\r\n"
      "Content-Type: text/plain; charset=utf-8\r\nContent-Length: " +
      std::to_string(kBody.size()) + "\r\n\r\n" + kBody;
  return kReply;
}

bool RequestGathered(std::string_view received) {
  const std::size_t bodyStart = BodyStart(received);
  if (bodyStart == std::string_view::npos) return received.size() >= kMaxHeadBytes;
  std::string_view head = received.substr(0, bodyStart);
  head.remove_prefix(std::min(head.size(), head.find('\n') + 1));  // the request line
  std::string_view length;
  bool lengthGiven = false;
  while (!head.empty()) {
    const std::size_t end = head.find('\n');
    const std::string_view line = head.substr(0, end);
    head.remove_prefix(end == std::string_view::npos ? head.size() : end + 1);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = Trimmed(line.substr(0, colon));
    const std::string_view value = Trimmed(line.substr(colon + 1));
    if (EqualsNoCase(name, "Transfer-Encoding") ||
        (EqualsNoCase(name, "Expect") && EqualsNoCase(value, "100-continue")))
      return true;
    if (EqualsNoCase(name, "Content-Length")) {
      if (lengthGiven && value != length) return true;  // two lengths: the front refuses it
      lengthGiven = true;
      length = value;
    }
  }
  if (!lengthGiven) return true;
  if (length.empty() || length.size() > 9 || !std::all_of(length.begin(), length.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
      }))
    return true;
  const std::size_t bodyLength = std::stoul(std::string(length));
  return bodyLength > kMaxBodyBytes || received.size() - bodyStart >= bodyLength;
}

void GatherRequests(ServiceSocket listener, const std::function<bool()>& stopped,
                    const std::function<void(GatheredRequest)>& take) {
  MakeNonBlocking(listener);
  std::vector<Pending> pending;
  std::vector<PollEntry> entries;
  char chunk[16384];
  while (!stopped()) {
    Clock::time_point now = Clock::now();
    Clock::time_point wake = now + kSlice;
    entries.assign(1, PollEntry{});
    entries[0].fd = listener;
    entries[0].events = POLLIN;
    for (const Pending& p : pending) {
      PollEntry entry{};
      entry.fd = p.socket;
      entry.events = POLLIN;
      entries.push_back(entry);
      wake = std::min({wake, p.deadline, p.quietUntil});
    }
    const int ready = PollSockets(entries, MillisecondsUntil(wake, now));
    now = Clock::now();

    // What came on the connections being read; a whole request goes to its worker.
    std::vector<Pending> still;
    still.reserve(pending.size());
    for (std::size_t i = 0; i < pending.size(); ++i) {
      Pending& p = pending[i];
      bool closed = false;
      if (ready > 0 && entries[i + 1].revents != 0) {
        const long got = Receive(p.socket, chunk, sizeof chunk);
        if (got > 0) {
          p.received.append(chunk, static_cast<std::size_t>(got));
          p.quietUntil = now + SilenceTime();
          if (RequestGathered(p.received)) {
            take(GatheredRequest{p.socket, std::move(p.received), p.deadline});
            continue;
          }
        } else if (got == 0 || !WouldBlock()) {
          closed = true;  // the client went away before its request was whole
        }
      }
      if (!closed && now >= std::min(p.deadline, p.quietUntil)) {
        if (!p.received.empty()) SendOnce(p.socket, TimeoutReply());
        closed = true;
      }
      if (closed) {
        CloseSocket(p.socket);
      } else {
        still.push_back(std::move(p));
      }
    }
    pending = std::move(still);

    // Every connection that has come.
    if (ready > 0 && entries[0].revents != 0) {
      for (;;) {
        const ServiceSocket client = Accept(listener);
        if (client == kNoSocket) break;
        MakeNonBlocking(client);
        pending.push_back(Pending{client, std::string(), now + RequestTime(), now + SilenceTime()});
      }
    }
  }
  for (const Pending& p : pending) CloseSocket(p.socket);
}

void RequestWorkers::Add(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
    if (tasks_.size() > free_ && threads_.size() < kMaxWorkers) {
      try {
        threads_.emplace_back([this] { Work(); });
        ++free_;
      } catch (const std::system_error&) {
        // No thread to be had: the task waits for a worker that is running.
      }
    }
  }
  wake_.notify_one();
}

void RequestWorkers::Finish() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

void RequestWorkers::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
    if (tasks_.empty()) return;
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    --free_;
    lock.unlock();
    task();
    task = nullptr;
    lock.lock();
    ++free_;
  }
}
