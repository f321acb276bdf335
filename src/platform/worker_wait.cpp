#include "platform/worker_wait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

struct WorkerThreadState {
  std::mutex mutex;
  std::condition_variable endedSignal;
  bool ended = false;
  QEventLoop* waiter = nullptr;  // the loop waiting for this worker, when one is running
};

namespace {

using namespace std::chrono_literals;

// How long a thread whose work has ended stays parked for the next work.
constexpr auto kParkedLifetime = 10s;

// Count of unfinished works, and the threads parked for the next one. Kept for the life
// of the process, since an abandoned worker may still finish while the process ends.
struct Workers {
  std::mutex mutex;
  std::condition_variable changed;  // a work ended
  std::condition_variable wake;     // a work is queued for a parked thread
  int unfinished = 0;
  int parked = 0;
  std::deque<std::function<void()>> queued;
};

Workers& Pool() {
  static Workers* workers = new Workers();
  return *workers;
}

void MarkEnded(WorkerThreadState& state) {
  std::lock_guard<std::mutex> lock(state.mutex);
  state.ended = true;
  if (state.waiter) {
    // Posted, never called directly: the loop belongs to the waiting thread. The waiter
    // pointer is cleared under this mutex before the loop goes away, and a loop's pending
    // posted events go with it.
    QCoreApplication::postEvent(state.waiter, new QEvent(QEvent::Quit));
  }
  state.endedSignal.notify_all();
}

// A worker thread: runs its first work, then waits parked for further works, one at a
// time, and ends when none came for a while. Starting a thread costs more than a whole
// loopback request; a parked one takes the next work at once.
void RunWorkerThread(std::function<void()> work) {
  Workers& pool = Pool();
  for (;;) {
    work();
    work = nullptr;
    std::unique_lock<std::mutex> lock(pool.mutex);
    ++pool.parked;
    bool given = pool.wake.wait_for(lock, kParkedLifetime, [&] { return !pool.queued.empty(); });
    --pool.parked;
    if (!given) return;
    work = std::move(pool.queued.front());
    pool.queued.pop_front();
  }
}

}  // namespace

WorkerThread StartWorkerThread(std::function<void()> work) {
  auto state = std::make_shared<WorkerThreadState>();
  std::function<void()> run = [state, work = std::move(work)]() mutable {
    work();
    work = nullptr;  // the work's own data goes before the work counts as ended
    {
      // Counted before the waiter learns of it, so that a caller whose wait has ended
      // never still sees its own work as unfinished.
      Workers& pool = Pool();
      std::lock_guard<std::mutex> lock(pool.mutex);
      --pool.unfinished;
      pool.changed.notify_all();
    }
    MarkEnded(*state);
  };
  Workers& pool = Pool();
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    ++pool.unfinished;
    // Every queued work has a parked thread of its own, so a work never waits for another.
    if (pool.parked > static_cast<int>(pool.queued.size())) {
      pool.queued.push_back(std::move(run));
      pool.wake.notify_one();
      return state;
    }
  }
  try {
    std::thread(RunWorkerThread, std::move(run)).detach();
  } catch (const std::system_error&) {
    std::lock_guard<std::mutex> lock(pool.mutex);
    --pool.unfinished;
    pool.changed.notify_all();
    return nullptr;
  }
  return state;
}

WorkerWait WaitForWorkerThread(const WorkerThread& worker,
                               std::chrono::steady_clock::time_point deadline) {
  if (!worker) return WorkerWait::kFailed;
  WorkerThreadState& state = *worker;

  if (!QCoreApplication::instance()) {
    std::unique_lock<std::mutex> lock(state.mutex);
    state.endedSignal.wait_until(lock, deadline, [&] { return state.ended; });
    return state.ended ? WorkerWait::kEnded : WorkerWait::kTimedOut;
  }

  QEventLoop loop;
  QTimer deadlineTimer;
  deadlineTimer.setSingleShot(true);
  deadlineTimer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&deadlineTimer, &QTimer::timeout, &loop, &QEventLoop::quit);
  WorkerWait outcome = WorkerWait::kTimedOut;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(state.mutex);
      if (state.ended) {
        outcome = WorkerWait::kEnded;
        break;
      }
      state.waiter = &loop;
    }
    auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    int result = 0;
    if (left.count() > 0) {
      deadlineTimer.start(static_cast<int>(std::min<long long>(left.count(), 1 << 30)));
      result = loop.exec();
      deadlineTimer.stop();
    }
    {
      std::lock_guard<std::mutex> lock(state.mutex);
      state.waiter = nullptr;
      if (state.ended) {
        outcome = WorkerWait::kEnded;
        break;
      }
    }
    if (result != 0) {
      outcome = WorkerWait::kFailed;
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      outcome = WorkerWait::kTimedOut;
      break;
    }
    // Woken for another reason (the application asked every loop to end): wait on.
  }
  return outcome;
}

void ReleaseWorkerThread(WorkerThread& worker) {
  worker.reset();
}

int LiveWorkerThreads() {
  std::lock_guard<std::mutex> lock(Pool().mutex);
  return Pool().unfinished;
}

bool WaitForAllWorkerThreads(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(Pool().mutex);
  return Pool().changed.wait_for(lock, limit, [] { return Pool().unfinished == 0; });
}
