#include "platform/worker_wait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

struct WorkerThreadState {
  std::mutex mutex;
  std::condition_variable endedSignal;
  bool ended = false;
  QEventLoop* waiter = nullptr;  // the loop waiting for this worker, when one is running
  std::thread thread;
};

namespace {

// Count of unfinished workers. Kept for the life of the process, since an abandoned
// worker may still finish while the process ends.
struct LiveCount {
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;
};

LiveCount& Live() {
  static LiveCount* live = new LiveCount();
  return *live;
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

}  // namespace

WorkerThread StartWorkerThread(std::function<void()> work) {
  auto state = std::make_shared<WorkerThreadState>();
  {
    std::lock_guard<std::mutex> lock(Live().mutex);
    ++Live().count;
  }
  try {
    state->thread = std::thread([state, work = std::move(work)]() mutable {
      work();
      work = nullptr;  // the work's own data goes before the worker counts as ended
      MarkEnded(*state);
      std::lock_guard<std::mutex> lock(Live().mutex);
      --Live().count;
      Live().changed.notify_all();
    });
  } catch (const std::system_error&) {
    std::lock_guard<std::mutex> lock(Live().mutex);
    --Live().count;
    Live().changed.notify_all();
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
  if (!worker) return;
  bool ended;
  {
    std::lock_guard<std::mutex> lock(worker->mutex);
    ended = worker->ended;
  }
  if (worker->thread.joinable()) {
    if (ended)
      worker->thread.join();
    else
      worker->thread.detach();
  }
  worker.reset();
}

int LiveWorkerThreads() {
  std::lock_guard<std::mutex> lock(Live().mutex);
  return Live().count;
}

bool WaitForAllWorkerThreads(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(Live().mutex);
  return Live().changed.wait_for(lock, limit, [] { return Live().count == 0; });
}
