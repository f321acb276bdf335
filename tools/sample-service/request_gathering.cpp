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
#include <new>
#include <optional>
#include <string_view>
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
void ShutdownWrite(ServiceSocket socket) {
  shutdown(socket, SD_SEND);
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
void ShutdownWrite(ServiceSocket socket) {
  shutdown(socket, SHUT_WR);
}
#endif

// How long a refused connection is still read, keeping nothing, before it is closed: a
// socket closed with unread bytes is reset, and the reset can take the reply with it.
constexpr auto kLinger = std::chrono::seconds(2);
// The longest chunk-size line of a chunked body, extensions included.
constexpr std::size_t kMaxChunkLine = 1024;

// The bytes that all requests hold together, of kMaxWaitingBytes.
std::atomic<std::size_t> waitingBytes{0};

// Takes `bytes` of the bound, or nothing and false when they do not fit into it.
bool TakeWaiting(std::size_t bytes) {
  std::size_t held = waitingBytes.load();
  do {
    if (held > kMaxWaitingBytes || bytes > kMaxWaitingBytes - held) return false;
  } while (!waitingBytes.compare_exchange_weak(held, held + bytes));
  return true;
}

void GiveWaiting(std::size_t bytes) {
  waitingBytes -= bytes;
}

// Where a connection's request stands.
enum class Stage {
  kHead,       // the head is coming
  kBody,       // the body of the declared length is coming
  kChunkSize,  // a chunked body: the size line of the next chunk is coming
  kChunkData,  // the bytes of a chunk
  kChunkEnd,   // the line end after a chunk's bytes
  kTrailer,    // the lines after the last chunk, up to the empty one
  kRefused,    // answered with a refusal; read to its end, keeping nothing
};

// A connection whose request is still coming.
struct Pending {
  ServiceSocket socket = kNoSocket;
  Clock::time_point deadline;
  Clock::time_point quietUntil;  // the silence allowed ends here
  Stage stage = Stage::kHead;
  // The head as it comes; once it is whole, the bytes of a chunked body not yet decoded.
  std::string received;
  std::size_t lineStart = 0;   // of received, where the head line being read starts
  std::string head;            // the head as the worker gets it, its empty line still to come
  std::string body;            // decoded
  std::size_t bodyLength = 0;  // declared
  std::size_t bodyLimit = kMaxBodyBytes;
  std::size_t chunkLeft = 0;     // bytes of the current chunk still to come
  std::size_t trailerBytes = 0;  // of the lines after the last chunk
  bool hasBody = false;
  bool expectContinue = false;  // the client sends its body once told to go on
  std::size_t held = 0;         // of the bound: the capacity of the three strings
};

// What reading a request came to so far: still coming, whole, or refused with a status.
struct Progress {
  int status = 0;  // 0 while the request is coming or once it is whole
  const char* reason = "";
  bool whole = false;
};
constexpr Progress kComing{};
constexpr Progress kWhole{0, "", true};
Progress Refusal(int status, const char* reason) {
  return Progress{status, reason, false};
}

// Brings `held` to what the strings of `p` hold now.
void Recount(Pending& p) {
  const std::size_t now = p.received.capacity() + p.head.capacity() + p.body.capacity();
  if (now >= p.held) {
    waitingBytes += now - p.held;
  } else {
    GiveWaiting(p.held - now);
  }
  p.held = now;
}

// Makes room for `extra` more bytes in `text`, one of the strings of `p`, taking the room
// of the bound first; false, with nothing taken, when the bound has none left.
bool MakeRoom(Pending& p, std::string& text, std::size_t extra) {
  if (text.capacity() - text.size() >= extra) return true;
  // At least doubled, so that a request arriving in many pieces is copied a few times only.
  const std::size_t wanted = std::max(text.size() + extra, 2 * text.capacity());
  if (!TakeWaiting(wanted - text.capacity())) return false;
  p.held += wanted - text.capacity();
  text.reserve(wanted);
  Recount(p);
  return true;
}

void Release(std::string& text) {
  std::string().swap(text);
}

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

// `line` without the CR of a CR LF.
std::string_view WithoutCr(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// A decimal number of at most 12 digits (a length that does not fit is too large anyway:
// kLengthTooLarge); nullopt for anything else.
constexpr std::size_t kLengthTooLarge = static_cast<std::size_t>(-1);
std::optional<std::size_t> DecimalLength(std::string_view text) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
      }))
    return std::nullopt;
  while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
  if (text.size() > 12) return kLengthTooLarge;
  return static_cast<std::size_t>(std::stoull(std::string(text)));
}

// A chunk size in hexadecimal, as DecimalLength.
std::optional<std::size_t> HexLength(std::string_view text) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c));
      }))
    return std::nullopt;
  while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
  if (text.size() > 10) return kLengthTooLarge;
  return static_cast<std::size_t>(std::stoull(std::string(text), nullptr, 16));
}

// Decodes the chunks of a chunked body that have come.
Progress ReadChunks(Pending& p) {
  std::string& in = p.received;
  for (;;) {
    switch (p.stage) {
      case Stage::kChunkSize: {
        const std::size_t end = in.find('\n');
        if (end == std::string::npos)
          return in.size() > kMaxChunkLine ? Refusal(400, "bad chunked body") : kComing;
        const std::string_view line = WithoutCr(std::string_view(in).substr(0, end));
        const std::optional<std::size_t> size = HexLength(Trimmed(line.substr(0, line.find(';'))));
        if (!size) return Refusal(400, "bad chunked body");
        if (*size > p.bodyLimit - p.body.size()) return Refusal(413, "body too large");
        in.erase(0, end + 1);
        if (*size == 0) {
          p.stage = Stage::kTrailer;
        } else {
          if (!MakeRoom(p, p.body, *size)) return Refusal(503, "");
          p.chunkLeft = *size;
          p.stage = Stage::kChunkData;
        }
        break;
      }
      case Stage::kChunkData: {
        const std::size_t count = std::min(p.chunkLeft, in.size());
        p.body.append(in, 0, count);
        in.erase(0, count);
        p.chunkLeft -= count;
        if (p.chunkLeft > 0) return kComing;
        p.stage = Stage::kChunkEnd;
        break;
      }
      case Stage::kChunkEnd:
        if (in.empty() || in == "\r") return kComing;
        if (in.starts_with("\r\n")) {
          in.erase(0, 2);
        } else if (in.starts_with("\n")) {
          in.erase(0, 1);
        } else {
          return Refusal(400, "bad chunked body");
        }
        p.stage = Stage::kChunkSize;
        break;
      case Stage::kTrailer: {
        const std::size_t end = in.find('\n');
        if (end == std::string::npos) {
          return in.size() > kMaxHeadLineBytes + 1 ? Refusal(400, "header line too long") : kComing;
        }
        const bool last = WithoutCr(std::string_view(in).substr(0, end)).empty();
        p.trailerBytes += end + 1;
        in.erase(0, end + 1);
        if (last) return kWhole;  // the fields after the body are not kept
        if (p.trailerBytes > kMaxHeadBytes) return Refusal(400, "request head too long");
        break;
      }
      default:
        return kComing;
    }
  }
}

// Reads the whole head, `p.received` up to `headEnd`, into the head the worker gets, and
// sets up the body that it announces.
Progress StartBody(Pending& p, std::size_t headEnd) {
  std::string_view lines(p.received.data(), headEnd);
  bool chunked = false;
  bool expectContinue = false;
  bool form = false;
  std::optional<std::size_t> length;
  std::string head;
  for (bool first = true; !lines.empty(); first = false) {
    const std::size_t end = lines.find('\n');
    const std::string_view line = WithoutCr(lines.substr(0, end));
    lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
    if (line.empty()) break;
    const std::size_t colon = first ? std::string_view::npos : line.find(':');
    if (colon != std::string_view::npos) {
      const std::string_view name = Trimmed(line.substr(0, colon));
      const std::string_view value = Trimmed(line.substr(colon + 1));
      if (EqualsNoCase(name, "Transfer-Encoding")) {
        if (!EqualsNoCase(value, "chunked") && !EqualsNoCase(value, "identity"))
          return Refusal(400, "transfer coding not supported");
        chunked = chunked || EqualsNoCase(value, "chunked");
        continue;
      }
      if (EqualsNoCase(name, "Content-Length")) {
        const std::optional<std::size_t> given = DecimalLength(value);
        if (!given || (length && *length != *given)) return Refusal(400, "bad content length");
        length = given;
        continue;
      }
      if (EqualsNoCase(name, "Expect") && EqualsNoCase(value, "100-continue")) {
        expectContinue = true;
        continue;
      }
      if (EqualsNoCase(name, "Content-Type")) {
        const std::string_view type = Trimmed(value.substr(0, value.find(';')));
        form = EqualsNoCase(type, "application/x-www-form-urlencoded");
      }
    }
    // Any other line, one without a colon too, is the front's to read.
    head.append(line);
    head.append("\r\n");
  }
  if (chunked && length) return Refusal(400, "both a content length and a chunked body");
  p.bodyLimit = form ? kMaxFormBodyBytes : kMaxBodyBytes;
  if (length && *length > p.bodyLimit)
    return Refusal(413, form ? "form body too large" : "body too large");

  // The body's bytes that came with the head stay; the rest of the head goes.
  std::string rest = p.received.substr(headEnd);
  Release(p.received);
  p.head = std::move(head);
  Recount(p);
  p.hasBody = chunked || length.has_value();
  p.expectContinue = expectContinue;
  if (chunked) {
    p.stage = Stage::kChunkSize;
    if (!MakeRoom(p, p.received, rest.size())) return Refusal(503, "");
    p.received = std::move(rest);
    Recount(p);
    return ReadChunks(p);
  } else if (length && *length > 0) {
    p.stage = Stage::kBody;
    p.bodyLength = *length;
    if (!MakeRoom(p, p.body, *length)) return Refusal(503, "");
    p.body.append(rest, 0, std::min(rest.size(), *length));
  } else {
    return kWhole;
  }
  return kComing;
}

// The refusal of a head line that is too long, the line being read in `p`.
Progress LineTooLong(const Pending& p) {
  return p.lineStart == 0 ? Refusal(414, "request line too long")
                          : Refusal(400, "header line too long");
}

// Reads the head lines that have come; starts the body once the empty line is there.
Progress ReadHead(Pending& p) {
  for (;;) {
    const std::size_t end = p.received.find('\n', p.lineStart);
    if (end == std::string::npos) break;
    const std::string_view line =
        WithoutCr(std::string_view(p.received).substr(p.lineStart, end - p.lineStart));
    if (line.size() > kMaxHeadLineBytes) return LineTooLong(p);
    p.lineStart = end + 1;
    if (p.lineStart > kMaxHeadBytes) return Refusal(400, "request head too long");
    if (line.empty()) return StartBody(p, p.lineStart);
  }
  if (p.received.size() >= kMaxHeadBytes) return Refusal(400, "request head too long");
  if (p.received.size() - p.lineStart > kMaxHeadLineBytes + 1) return LineTooLong(p);
  return kComing;
}

// Takes `bytes`, newly come on the connection of `p`, into its request.
Progress Feed(Pending& p, std::string_view bytes) {
  switch (p.stage) {
    case Stage::kHead:
      if (!MakeRoom(p, p.received, bytes.size())) return Refusal(503, "");
      p.received.append(bytes);
      return ReadHead(p);
    case Stage::kBody:
      // The room for the whole body was taken with the head; bytes past it are not read.
      p.body.append(bytes.substr(0, std::min(bytes.size(), p.bodyLength - p.body.size())));
      return kComing;
    case Stage::kRefused:
      return kComing;
    default:
      if (!MakeRoom(p, p.received, bytes.size())) return Refusal(503, "");
      p.received.append(bytes);
      return ReadChunks(p);
  }
}

// Whether all of the body has come.
bool BodyComplete(const Pending& p) {
  return p.stage == Stage::kBody && p.body.size() == p.bodyLength;
}

// The reply to a refused request: the status line and one line saying why.
std::string RefusalReply(int status, const char* reason) {
  const char* title = status == 400   ? "Bad Request"
                      : status == 413 ? "Payload Too Large"
                      : status == 414 ? "URI Too Long"
                      : status == 503 ? "Service Unavailable"
                                      : "";
  const std::string body =
      status == 503
          ? "too many requests waiting: the service holds at most " +
                std::to_string(kMaxWaitingBytes / (1024 * 1024)) + " MiB of them at once\n"
      : status == 413
          ? std::string(reason) + ": at most " +
                std::to_string(std::string_view(reason).starts_with("form") ? kMaxFormBodyBytes
                                                                            : kMaxBodyBytes) +
                " bytes\n"
          : std::string(reason) + "\n";
  return "HTTP/1.1 " + std::to_string(status) + " " + title +
         "\r\nConnection: close\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Answers the request of `p` with `reply` and reads its connection to the end, briefly,
// keeping nothing.
void Refuse(Pending& p, const std::string& reply, Clock::time_point now) {
  SendOnce(p.socket, reply);
  ShutdownWrite(p.socket);
  Release(p.received);
  Release(p.head);
  Release(p.body);
  Recount(p);
  p.stage = Stage::kRefused;
  p.deadline = now + kLinger;
  p.quietUntil = p.deadline;
}

// The request of `p`, whole, in the form the fronts read; the bound it holds goes with it.
GatheredRequest Gathered(Pending& p) {
  Release(p.received);
  if (p.hasBody) p.head += "Content-Length: " + std::to_string(p.body.size()) + "\r\n";
  p.head += "\r\n";
  Recount(p);
  const std::size_t held = p.held;
  p.held = 0;
  GatheredRequest request{p.socket, std::move(p.head), std::move(p.body), nullptr};
  try {
    request.hold = WaitingHold(nullptr, [held](void*) { GiveWaiting(held); });
  } catch (const std::bad_alloc&) {
    GiveWaiting(held);  // not counted, then: the request is answered all the same
  }
  return request;
}

// Rounds up so that the poll does not end just short of `when`: 199.7 ms is cut to 199 and gives
// 200. Less than one whole millisecond gives 0, a poll that returns at once.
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
          p.quietUntil = p.stage == Stage::kRefused ? p.quietUntil : now + SilenceTime();
          const bool waitedForContinue = p.stage == Stage::kHead;
          const Progress progress = Feed(p, std::string_view(chunk, static_cast<std::size_t>(got)));
          if (progress.status != 0) {
            Refuse(p, RefusalReply(progress.status, progress.reason), now);
          } else if (progress.whole || BodyComplete(p)) {
            take(Gathered(p));
            continue;
          } else if (waitedForContinue && p.stage != Stage::kHead && p.expectContinue) {
            SendOnce(p.socket, "HTTP/1.1 100 Continue\r\n\r\n");
          }
        } else if (got == 0 || !WouldBlock()) {
          closed = true;  // the client went away before its request was whole
        }
      }
      if (!closed && now >= std::min(p.deadline, p.quietUntil)) {
        if (p.stage == Stage::kRefused || (p.stage == Stage::kHead && p.received.empty())) {
          closed = true;
        } else {
          Refuse(p, TimeoutReply(), now);
        }
      }
      if (closed) {
        Release(p.received);
        Release(p.head);
        Release(p.body);
        Recount(p);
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
        Pending accepted;
        accepted.socket = client;
        accepted.deadline = now + RequestTime();
        accepted.quietUntil = now + SilenceTime();
        pending.push_back(std::move(accepted));
      }
    }
  }
  for (Pending& p : pending) {
    Release(p.received);
    Release(p.head);
    Release(p.body);
    Recount(p);
    CloseSocket(p.socket);
  }
}

void RequestWorkers::Add(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
    // The new task is already counted: with one free worker, a first task starts no thread, but a
    // second one queued before that worker wakes does (2 > 1).
    if (tasks_.size() > free_ && threads_.size() < kMaxWorkers) {
      try {
        threads_.emplace_back([this] { Work(); });
        // Counted before the thread runs, so that the next Add does not start another thread for
        // the same task.
        ++free_;
      } catch (const std::system_error&) {
        // No thread to be had: the task waits for a worker that is running.
      }
    }
  }
  wake_.notify_one();
}

// The join happens without the mutex, which the workers need in order to finish. A second call
// finds no threads left, so the destructor may follow an explicit call.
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
    // An empty queue here means that the stop was asked for; queued tasks are therefore run before
    // a worker leaves.
    if (tasks_.empty()) return;
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    --free_;
    // Tasks run unlocked, otherwise they would run one at a time and block Add.
    lock.unlock();
    task();
    // Destroys what the task captured before the mutex is taken again.
    task = nullptr;
    lock.lock();
    ++free_;
  }
}
