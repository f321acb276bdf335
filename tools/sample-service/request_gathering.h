// How both HTTP fronts take in their connections: one thread accepts them and reads each
// request, of every connection at once, until it is whole; only then does a worker take
// it up, to answer it. A slow or idle client thus holds no worker, and any number of them
// leave the others answered at once; what they may hold in memory together is bounded.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#endif

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
using ServiceSocket = SOCKET;
#else
using ServiceSocket = int;
#endif

// The reply to a request that did not come whole in time (once something of it came).
const std::string& TimeoutReply();

// What a request holds of service_limits::kMaxWaitingBytes, given back when the last
// copy of it goes (a copy travels with the task that answers the request).
using WaitingHold = std::shared_ptr<void>;

// One connection whose request has come whole, in the one form that both fronts read:
// the head with its line ends as CR LF, without Transfer-Encoding, Expect and
// Content-Length, and with a Content-Length of the body when there was one; the body
// decoded. Nothing more is to be read from the socket.
struct GatheredRequest {
  ServiceSocket socket;
  std::string head;  // up to and with the empty line
  std::string body;
  WaitingHold hold;
};

// Accepts the connections of `listener` (bound and listening) and reads their requests
// until `stopped()` is true, which it asks at least every 200 ms. Each whole request goes
// to `take`, on this thread; the socket is then the taker's to close. This thread also
// answers, at once, each request that the service refuses as it comes: a head or header
// line too long or not to be read (400), a body too large (413), a request past the
// memory that all may hold (503), one that does not come whole within
// service_limits::RequestTime() or falls silent for service_limits::SilenceTime() (408 when
// something had come). Such a connection is then read to its end for a short while,
// keeping nothing, so that the client gets the reply before the connection closes. At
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
