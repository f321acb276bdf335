// The count of unfinished works, and the calls of the worker contract that need nothing
// but it.
#include <condition_variable>
#include <mutex>

#include "platform/common/worker_count.h"
#include "platform/worker_wait.h"

namespace {

// Kept for the life of the process, since an abandoned worker may still finish while the
// process ends.
struct Works {
  std::mutex mutex;
  std::condition_variable changed;  // a work ended
  int unfinished = 0;
};

Works& Count() {
  static Works* works = new Works();
  return *works;
}

}  // namespace

void CountWorkStarted() {
  std::lock_guard<std::mutex> lock(Count().mutex);
  ++Count().unfinished;
}

void CountWorkEnded() {
  Works& works = Count();
  std::lock_guard<std::mutex> lock(works.mutex);
  --works.unfinished;
  works.changed.notify_all();
}

void ReleaseWorkerThread(WorkerThread& worker) {
  worker.reset();
}

int LiveWorkerThreads() {
  std::lock_guard<std::mutex> lock(Count().mutex);
  return Count().unfinished;
}

bool WaitForAllWorkerThreads(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(Count().mutex);
  return Count().changed.wait_for(lock, limit, [] { return Count().unfinished == 0; });
}
