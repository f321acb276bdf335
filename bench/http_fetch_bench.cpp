// HttpFetch of a 16 KiB body from a loopback server, beside bare libcurl requests of the
// same URL made in the same process: on the calling thread, and on a new thread that the
// caller joins. Then, in rounds of their own, two rows that tell where HttpFetch's time
// goes: its worker's request run on the calling thread against the bare request there (the
// request code alone), and HttpFetch against a bare request handed to a worker thread and
// waited for as HttpFetch does (the handoff alone). Every request, HttpFetch's and the
// baselines', goes over a connection of its own (the server closes each one after its
// answer, and counts them). Then the largest gap between two ticks of a 200 ms timer on the
// calling thread while a reply takes 3 seconds. Last, the memory of the process while a
// service sets 80 new cookies of 3 KB on every reply.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "net/fetch_handoff.h"
#include "net/http_fetch.h"
#include "platform/worker_wait.h"
#include "support/report.h"
#include "support/tick_gap.h"

namespace {

using Clock = std::chrono::steady_clock;

// A loopback server answering every request with `body` after `delay`, or with what
// `respond` makes for each request, one connection at a time.
class BodyServer {
 public:
  using Respond = std::function<std::string()>;  // a whole response

  BodyServer(std::string body, std::chrono::milliseconds delay)
      : BodyServer(Respond(), std::move(body), delay) {}
  explicit BodyServer(Respond respond) : BodyServer(std::move(respond), "", {}) {}
  BodyServer(Respond respond, std::string body, std::chrono::milliseconds delay)
      : respond_(std::move(respond)), body_(std::move(body)), delay_(delay) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 64);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~BodyServer() {
    stopping_ = true;
    thread_.join();
    ::close(listener_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/body"; }
  int connections() const { return connections_; }

 private:
  void Serve() {
    const std::string fixed = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                              std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n" +
                              body_;
    std::string made;
    while (!stopping_) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      ++connections_;
      std::string request;
      char buffer[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd c{client, POLLIN, 0};
        if (::poll(&c, 1, 2000) <= 0) break;
        ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
      }
      if (delay_.count() > 0) std::this_thread::sleep_for(delay_);
      if (respond_) made = respond_();
      const std::string& response = respond_ ? made : fixed;
      std::size_t sent = 0;
      while (sent < response.size()) {
        ssize_t n = ::send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      ::shutdown(client, SHUT_WR);
      pollfd c{client, POLLIN, 0};
      while (::poll(&c, 1, 200) > 0 && ::recv(client, buffer, sizeof buffer, 0) > 0) {
      }
      ::close(client);
    }
  }

  Respond respond_;
  std::string body_;
  std::chrono::milliseconds delay_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::thread thread_;
};

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// One bare libcurl GET of `url` on a new connection, as the baselines: with a handle of its
// own, or with `warm`, a handle kept from earlier requests and reset (HttpFetch's workers
// keep one handle per thread the same way).
std::size_t BareRequest(const std::string& url, CURL* warm = nullptr) {
  std::string body;
  CURL* easy = warm ? warm : curl_easy_init();
  if (warm) curl_easy_reset(warm);
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Collect);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  curl_easy_perform(easy);
  if (!warm) curl_easy_cleanup(easy);
  return body.size();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double MicrosecondsOf(const std::function<void()>& work) {
  auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void CompareWithBareRequests() {
  BodyServer server(std::string(16 * 1024, 'q'), std::chrono::milliseconds(0));
  const std::string url = server.url();
  const int warmUp = 50, rounds = 1000;
  CURL* warm = curl_easy_init();
  std::vector<double> fetch, bare, bareThread, bareWarm, bareWarmThread;
  std::size_t bytes = 0;
  int requests = 0;
  // The five kinds of request, interleaved round by round, so that drift of the machine
  // touches all of them alike.
  auto round = [&](bool measured) {
    auto run = [&](std::vector<double>& into, const std::function<void()>& work) {
      double us = MicrosecondsOf(work);
      if (measured) into.push_back(us);
      ++requests;
    };
    run(fetch, [&] { bytes += HttpFetch(url, {.method = Text("GET")}).body.size(); });
    run(bare, [&] { bytes += BareRequest(url); });
    run(bareThread, [&] {
      std::thread worker([&] { bytes += BareRequest(url); });
      worker.join();
    });
    run(bareWarm, [&] { bytes += BareRequest(url, warm); });
    run(bareWarmThread, [&] {
      std::thread worker([&] { bytes += BareRequest(url, warm); });
      worker.join();
    });
  };
  for (int i = 0; i < warmUp; ++i) round(false);
  for (int i = 0; i < rounds; ++i) round(true);
  curl_easy_cleanup(warm);
  if (bytes != static_cast<std::size_t>(requests) * 16 * 1024)
    std::fprintf(stderr, "warning: some requests came back short\n");
  if (server.connections() != requests)
    std::fprintf(stderr, "warning: %d connections for %d requests\n", server.connections(),
                 requests);
  const double f = Median(fetch);
  ReportFigure("http_fetch_16k_vs_bare_request", f, "bare libcurl, calling thread", Median(bare),
               "<= 1.5x", "us");
  ReportFigure("http_fetch_16k_vs_bare_request_on_thread", f, "bare libcurl, joined thread",
               Median(bareThread), "<= 1.2x", "us");
  // The same two against a bare request on a kept, reset handle: the strongest bare form,
  // shown for information.
  ReportFigure("http_fetch_16k_vs_warm_handle_request", f, "bare libcurl, kept handle",
               Median(bareWarm), "info", "us");
  ReportFigure("http_fetch_16k_vs_warm_handle_request_on_thread", f,
               "bare libcurl, kept handle, joined thread", Median(bareWarmThread), "info", "us");
}

// HttpFetch, the bare request, the bare request on a worker thread with HttpFetch's wait,
// and HttpFetch's worker on the calling thread, interleaved as above. Each kind that uses a
// worker thread follows one that does not, so that neither finds the thread fresher.
void WhereTheTimeGoes() {
  BodyServer server(std::string(16 * 1024, 'q'), std::chrono::milliseconds(0));
  const std::string url = server.url();
  const int warmUp = 50, rounds = 1000;
  std::vector<double> fetch, bare, barePooled, inlineWorker;
  std::size_t bytes = 0;
  int requests = 0;
  auto round = [&](bool measured) {
    auto run = [&](std::vector<double>& into, const std::function<void()>& work) {
      double us = MicrosecondsOf(work);
      if (measured) into.push_back(us);
      ++requests;
    };
    run(fetch, [&] { bytes += HttpFetch(url, {.method = Text("GET")}).body.size(); });
    run(bare, [&] { bytes += BareRequest(url); });
    run(barePooled, [&] {
      WorkerThread worker = StartWorkerThread([&] { bytes += BareRequest(url); });
      WaitForWorkerThread(worker, Clock::now() + std::chrono::seconds(10));
      ReleaseWorkerThread(worker);
    });
    run(inlineWorker, [&] {
      FetchHandoff record;
      FetchRequest request;
      request.url = url;
      request.method = "GET";
      WriteFetchRequest(record, request);
      HttpWorker(&record);
      bytes += ReadFetchReply(record).body.size();
    });
  };
  for (int i = 0; i < warmUp; ++i) round(false);
  for (int i = 0; i < rounds; ++i) round(true);
  if (bytes != static_cast<std::size_t>(requests) * 16 * 1024)
    std::fprintf(stderr, "warning: some requests came back short\n");
  ReportFigure("http_worker_16k_on_calling_thread_vs_bare_request", Median(inlineWorker),
               "bare libcurl, calling thread", Median(bare), "info", "us");
  ReportFigure("http_fetch_16k_vs_bare_request_on_worker_thread", Median(fetch),
               "bare libcurl, worker thread and wait", Median(barePooled), "info", "us");
}

void TimerGapDuringSlowReply() {
  BodyServer server("slow", std::chrono::milliseconds(3000));
  TickGapMeter gaps(200);
  ByteSet body = HttpFetch(server.url(), {.method = Text("GET"), .timeoutSeconds = 10}).body;
  const qint64 largestGap = gaps.Largest();
  if (body.size() != 4) std::fprintf(stderr, "warning: the slow reply did not come back\n");
  ReportFigure("timer_gap_during_3s_reply", static_cast<double>(largestGap), "timer interval",
               200.0, "<= 250 ms", "ms");
}

// Every reply sets 80 cookies of 3 KB whose names were never seen before. The growth of
// the resident set over queries 21 to 200, beside its growth over the first 20 (while the
// store fills up): a store without bounds grows by the same amount on every query.
void MemoryUnderACookieFlood() {
  int replies = 0;
  BodyServer server([&replies] {
    std::string response =
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n"
        "Connection: close\r\n";
    const std::string value(3000, 'c');
    for (int i = 0; i < 80; ++i)
      response += "Set-Cookie: r" + std::to_string(replies) + "n" + std::to_string(i) + "=" +
                  value + "; Path=/\r\n";
    ++replies;
    return response + "\r\nok";
  });
  const std::string url = server.url();
  int answered = 0;
  auto queries = [&](int count) {
    for (int i = 0; i < count; ++i)
      answered += HttpFetch(url, {.method = Text("GET"), .timeoutSeconds = 10}).body.size() == 2;
  };
  const double start = ResidentKiB();
  queries(20);
  const double filled = ResidentKiB();
  queries(180);
  const double end = ResidentKiB();
  if (answered != 200)
    std::fprintf(stderr, "warning: %d of 200 flood replies came back\n", answered);
  ReportFigure("rss_growth_queries_21_to_200_of_a_cookie_flood", end - filled,
               "growth over queries 1 to 20", filled - start, "<= 1x", "KiB");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  curl_global_init(CURL_GLOBAL_DEFAULT);
  CompareWithBareRequests();
  WhereTheTimeGoes();
  TimerGapDuringSlowReply();
  MemoryUnderACookieFlood();
  return 0;
}
