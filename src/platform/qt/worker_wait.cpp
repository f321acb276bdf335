#include "platform/worker_wait.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimerEvent>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/common/worker_count.h"

struct WorkerThreadState {
  std::mutex mutex;
  std::condition_variable endedSignal;
  bool ended = false;
  // The wait for it was given up (AbandonWorkerWait); set and read on the waiting thread.
  bool abandoned = false;
  // While an event-loop wait for this worker runs: the waiting thread's event dispatcher
  // (see ThreadWaits). Cleared under the mutex when the wait ends.
  QAbstractEventDispatcher* waiter = nullptr;
};

namespace {

using namespace std::chrono_literals;

// How long a thread whose work has ended stays parked for the next work.
constexpr auto kParkedLifetime = 10s;

// The threads parked for the next work. Kept for the life of the process, since an
// abandoned worker may still finish while the process ends.
struct Workers {
  std::mutex mutex;
  std::condition_variable wake;  // a work is queued for a parked thread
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
  // The dispatcher outlives the wait that set it, and wakeUp() may be called from any
  // thread.
  if (state.waiter != nullptr) state.waiter->wakeUp();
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

// The nested loop of one wait. It ends when its worker has ended (see ThreadWaits) or on
// its deadline timer: a timer of the loop object itself rather than a QTimer with a
// connected slot, since a wait is set up for every request.
class WaitLoop : public QEventLoop {
 public:
  explicit WaitLoop(WorkerThreadState& state) : state_(state) {}

  void QuitIfEnded() {
    std::lock_guard<std::mutex> lock(state_.mutex);
    if (state_.ended || state_.abandoned) quit();
  }
  void StartDeadline(std::chrono::milliseconds left) {
    deadlineTimer_ = startTimer(left, Qt::PreciseTimer);
  }
  void StopDeadline() {
    if (deadlineTimer_) killTimer(deadlineTimer_);
    deadlineTimer_ = 0;
  }

 protected:
  void timerEvent(QTimerEvent* event) override {
    if (event->timerId() != deadlineTimer_) return QEventLoop::timerEvent(event);
    StopDeadline();
    quit();
  }

 private:
  WorkerThreadState& state_;
  int deadlineTimer_ = 0;
};

// The event-loop waits under way on one thread, innermost last. A worker that ends only
// wakes the waiting thread's event dispatcher; every time that dispatcher wakes, the
// thread quits each loop whose worker has ended, an outer one included (it returns once
// the inner ones have). A worker thus never touches the waiting thread's Qt objects or
// event queue, and its end costs no allocation. An end that comes before the loop runs
// is not lost: the wake-up stays pending until the dispatcher next looks.
class ThreadWaits {
 public:
  ThreadWaits() = default;
  ThreadWaits(const ThreadWaits&) = delete;
  ThreadWaits& operator=(const ThreadWaits&) = delete;

  // The thread's current event dispatcher (a new application object brings a new one),
  // watched for its wake-ups; null when the thread has none.
  QAbstractEventDispatcher* Prepare() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher != nullptr && dispatcher_ != dispatcher) {
      QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, dispatcher,
                       [this] { WakeEnded(); });
      dispatcher_ = dispatcher;
    }
    return dispatcher;
  }
  // Ends every wait under way, and every later one, until Resume.
  void Cancel() {
    cancelled_ = true;
    for (WaitLoop* loop : loops_) loop->quit();
  }
  void Resume() { cancelled_ = false; }
  // Ends each wait whose worker has ended or whose wait was given up.
  void WakeEnded() {
    for (WaitLoop* loop : loops_) loop->QuitIfEnded();
  }
  bool Cancelled() const { return cancelled_; }

  // Makes `loop` one of the waits under way for as long as it lives.
  class Entry {
   public:
    Entry(ThreadWaits& waits, WaitLoop* loop) : waits_(waits) { waits_.loops_.push_back(loop); }
    ~Entry() { waits_.loops_.pop_back(); }
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

   private:
    ThreadWaits& waits_;
  };

 private:
  QPointer<QAbstractEventDispatcher> dispatcher_;
  std::vector<WaitLoop*> loops_;
  bool cancelled_ = false;
};

ThreadWaits& WaitsOfThisThread() {
  thread_local ThreadWaits waits;
  return waits;
}

}  // namespace

WorkerThread StartWorkerThread(std::function<void()> work) {
  auto state = std::make_shared<WorkerThreadState>();
  std::function<void()> run = [state, work = std::move(work)]() mutable {
    work();
    work = nullptr;  // the work's own data goes before the work counts as ended
    CountWorkEnded();
    MarkEnded(*state);
  };
  CountWorkStarted();
  Workers& pool = Pool();
  bool queued = false;
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    // Every queued work has a parked thread of its own, so a work never waits for another.
    if (pool.parked > static_cast<int>(pool.queued.size())) {
      pool.queued.push_back(std::move(run));
      queued = true;
    }
  }
  if (queued) {
    // Woken after the lock is let go, so that the parked thread does not wake only to
    // wait for the mutex.
    pool.wake.notify_one();
    return state;
  }
  try {
    std::thread(RunWorkerThread, std::move(run)).detach();
  } catch (const std::system_error&) {
    CountWorkEnded();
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

  WaitLoop loop(state);
  ThreadWaits& waits = WaitsOfThisThread();
  QAbstractEventDispatcher* dispatcher = waits.Prepare();
  if (dispatcher == nullptr) return WorkerWait::kFailed;
  ThreadWaits::Entry entry(waits, &loop);
  WorkerWait outcome = WorkerWait::kTimedOut;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(state.mutex);
      if (state.abandoned) {
        outcome = WorkerWait::kAbandoned;
        break;
      }
      if (state.ended) {
        outcome = WorkerWait::kEnded;
        break;
      }
      if (waits.Cancelled()) {
        outcome = WorkerWait::kCancelled;
        break;
      }
      state.waiter = dispatcher;
    }
    auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    int result = 0;
    if (left.count() > 0) {
      loop.StartDeadline(std::min(left, std::chrono::milliseconds(1 << 30)));
      result = loop.exec();
      loop.StopDeadline();
    }
    {
      std::lock_guard<std::mutex> lock(state.mutex);
      state.waiter = nullptr;
      if (state.abandoned) {
        outcome = WorkerWait::kAbandoned;
        break;
      }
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
    // Woken for another reason: the application asked every loop to end (wait on), or
    // the waits were cancelled (the next round returns).
  }
  return outcome;
}

void CancelWorkerWaits() {
  WaitsOfThisThread().Cancel();
}

void AbandonWorkerWait(const WorkerThread& worker) {
  if (!worker) return;
  {
    std::lock_guard<std::mutex> lock(worker->mutex);
    worker->abandoned = true;
  }
  WaitsOfThisThread().WakeEnded();
}

void ResumeWorkerWaits() {
  WaitsOfThisThread().Resume();
}

bool WorkerWaitsCancelled() {
  return WaitsOfThisThread().Cancelled();
}
