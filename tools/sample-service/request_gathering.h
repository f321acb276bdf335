// How both HTTP fronts take in their connections: one thread accepts them and reads each
// request, of every connection at once, until it is whole; only then does a worker take
// it up, to answer it. A slow or idle client thus holds no worker, and any number of them
// leave the others answered at once.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#endif

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#ifdef _WIN32
using ServiceSocket = SOCKET;
#else
using ServiceSocket = int;
#endif

// Whether `received`, the bytes of a connection so far, is all that the service waits for
// before a worker takes the request up: the head up to its empty line and the body that
// its Content-Length announces. A head that grows past service_limits::kMaxHeadBytes, and
// one that announces what the front itself checks or reads (a body coding, a length that
// is no number or is too large, a wait for "100 Continue"), counts as whole too.
bool RequestGathered(std::string_view received);

// The reply to a request that did not come whole in time (once something of it came).
const std::string& TimeoutReply();

// One connection whose request has come (or as much of it as RequestGathered waits for).
struct GatheredRequest {
  ServiceSocket socket;
  std::string received;
  std::chrono::steady_clock::time_point deadline;  // the end of the request's time
};

// Accepts the connections of `listener` (bound and listening) and reads their requests
// until `stopped()` is true, which it asks at least every 200 ms. Each whole request goes
// to `take`, on this thread; the socket is then the taker's to close. A connection whose
// request does not come whole within service_limits::RequestTime(), or that falls silent
// for service_limits::SilenceTime(), is closed, with a 408 reply when something had come. At
// the stop the connections still being read are closed.
void GatherRequests(ServiceSocket listener, const std::function<bool()>& stopped,
                    const std::function<void(GatheredRequest)>& take);

// Workers for the gathered requests: a thread for each task that finds every worker busy,
// up to service_limits::kMaxWorkers; the threads stay for later tasks. Finish lets them
// end the tasks they have, and those still waiting, and joins them.
class RequestWorkers {
 public:
  RequestWorkers() = default;
  RequestWorkers(const RequestWorkers&) = delete;
  RequestWorkers& operator=(const RequestWorkers&) = delete;
  ~RequestWorkers() { Finish(); }

  void Add(std::function<void()> task);
  void Finish();

 private:
  void Work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::thread> threads_;
  std::size_t free_ = 0;  // workers waiting for a task, or started and about to
  bool stopping_ = false;
};
